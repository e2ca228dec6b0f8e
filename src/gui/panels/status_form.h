// TStatusForm: the "Used points" window: NMEA solutions counted by type, the type boxes that
// decide what the statistic panel takes in, and the mean base line length.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <array>

#include "gui/app/frame_form.h"

namespace veltrano {

class TStatusForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TStatusForm(Veltrano& owner);

    // The pipeline's counters and base line mean onto the labels.
    void ShowCounts();
    void ShowBaseLine();

    // Places the window at the scatter plot window's left and bottom edges.
    void FormShow();
    // Zeroes the counters and the base line mean; the labels keep their texts.
    void Button_ClearClick();

    QCheckBox* CheckBox_Status3D = nullptr;
    QCheckBox* CheckBox_Status3Ddiff = nullptr;
    QCheckBox* CheckBox_StatusFloat = nullptr;
    QCheckBox* CheckBox_StatusFix = nullptr;
    QCheckBox* CheckBox_StatusEstimated = nullptr;
    QLabel* Label_count3D = nullptr;
    QLabel* Label_count3Ddiff = nullptr;
    QLabel* Label_countFloat = nullptr;
    QLabel* Label_countFix = nullptr;
    QLabel* Label_countEstimated = nullptr;
    QLabel* Label_countAll = nullptr;
    QLabel* BaseLineLengthLabel = nullptr;
    QPushButton* Button_Clear = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QLabel* Counter;
        int Type;
    };

    std::array<Row, 5> Rows{};
};

} // namespace veltrano
