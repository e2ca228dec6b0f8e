// TStatusForm: the "Used points" window: NMEA solutions counted by type, the type boxes that
// decide what the statistic panel takes in, and the mean base line length.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <optional>

#include "app/frame_form.h"
#include "panels/used_points.h"

namespace veltrano {

class TStatusForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TStatusForm(Veltrano& owner);

    // Counts a solution that passed the statistic panel's filters and shows the counts.
    void CountPoint(int type);
    bool TypeIncluded(int type) const { return Used.TypeIncluded(type); }
    // A BSS sentence: its base line length, none when the sentence carries no distance (the
    // satellites panel hands on only sentences that do), and the fix quality of the last GGA.
    void AddBaseLine(std::optional<double> distance, int quality);

    // Places the window at the scatter plot window's left and bottom edges.
    void FormShow();
    // Zeroes the counters and the base line mean; the labels keep their texts.
    void Button_ClearClick();

    // The counters, for the statistic panel, which counts through them and then calls
    // ShowCounts.
    UsedPoints& Points() { return Used; }
    const UsedPoints& Points() const { return Used; }
    void ShowCounts();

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

    UsedPoints Used;
    std::array<Row, 5> Rows{};
};

} // namespace veltrano
