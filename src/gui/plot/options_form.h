// TOptionsForm: the "OPTIONS" panel, the editor of the point base's capacity and of whether
// the ALERTS window opens by itself, shown modally over the scatter plot.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cstdint>

#include "gui/app/frame_form.h"

namespace veltrano {

class TOptionsForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TOptionsForm(Veltrano& owner);

    void ApplySettings(const Settings& settings) override;
    void StoreSettings(Settings& settings) const override;

    // The edit shows the point limit (the settings' MaxPoints) with six digits.
    void FormShow();
    // The point limit becomes the number in the edit and the ALERTS choice the box's, then the
    // panel closes.
    void onButtonClick();
    // Closes without a change.
    void offButtonClick();

    QLabel* Label1 = nullptr;
    QLineEdit* PointsEdit = nullptr;
    QCheckBox* AlertsOpenCheckBox = nullptr;
    QToolButton* onButton = nullptr;
    QToolButton* offButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace veltrano
