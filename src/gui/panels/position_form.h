// TPositionForm: the docked "POSITION" panel with the latest navigation solution.
#pragma once

#include <QLabel>
#include <QTimer>

#include "core/panels/position_texts.h"
#include "gui/app/frame_form.h"

namespace veltrano {

class TPositionForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TPositionForm(Veltrano& owner);

    // The pipeline's position texts onto the labels, now.
    void ShowPosition();
    // The pipeline took a solution or a diff age. Deferred (fast play): the labels follow when
    // the panel is next painted (ShowPending), at the latest after kPendingMs, so that texts
    // replaced before anyone sees them are never put on labels.
    void PositionChanged(bool deferred);
    void ShowPending();
    bool HasPending() const { return PendingTimer->isActive(); }

    static constexpr int kPendingMs = 20; // one display frame

    QLabel* LatLabel = nullptr;
    QLabel* LonLabel = nullptr;
    QLabel* AltLabel = nullptr;
    QLabel* rms2DLabel = nullptr;
    QLabel* HDOPLabel = nullptr;
    QLabel* VDOPLabel = nullptr;
    QLabel* SpeedLabel = nullptr;
    QLabel* CourseLabel = nullptr;
    QLabel* UTCLabel = nullptr;
    QLabel* DateLabel = nullptr;
    QLabel* StatusLabel = nullptr;
    QLabel* DiffAgeLabel = nullptr;

private:
    static void Put(QLabel* label, const LabelText& text);

    QTimer* PendingTimer = nullptr;
};

} // namespace veltrano
