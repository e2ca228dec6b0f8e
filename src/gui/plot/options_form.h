// TOptionsForm: the "OPTIONS" panel, the editor of the point base's capacity, shown modally
// over the scatter plot.
#pragma once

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

    // The edit shows MaxPoints with six digits.
    void FormShow();
    // MaxPoints becomes the number in the edit, then the panel closes.
    void onButtonClick();
    // Closes without a change.
    void offButtonClick();

    // Capacity of the point base at its next allocation (Play, Record, the plot's Clear); a
    // change leaves the current ring as it is. Kept between runs.
    int32_t MaxPoints;

    QLabel* Label1 = nullptr;
    QLineEdit* PointsEdit = nullptr;
    QToolButton* onButton = nullptr;
    QToolButton* offButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace veltrano
