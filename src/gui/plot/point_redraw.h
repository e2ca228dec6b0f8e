// PointRedraw: the plot's point base with its redraw thread. A redraw request pauses a file
// being played, so that no points arrive while the stored ones are drawn again, and the end of
// the pass restarts it in the mode it had.
#pragma once

#include <functional>
#include <memory>

#include "core/app/action_state.h"
#include "core/plot/point_base.h"
#include "core/plot/redraw_playback.h"
#include "gui/plot/point_cycle.h"

namespace veltrano {

class Veltrano;

class PointRedraw {
public:
    // What a pass needs of the main window: its action state and three transport buttons,
    // pressed as the program itself.
    struct PlaybackControls {
        std::function<ActionState()> State;
        std::function<void()> PauseButtonClick;
        std::function<void()> PlayButtonClick;
        std::function<void()> RewindButtonClick;
    };

    // Both callbacks run on the GUI thread: the drawing of stored points, and the update and
    // composition after the last point of a pass.
    PointRedraw(const PointBase& points, PlaybackControls playback,
                std::function<void(const PlotPoint* points, int count)> drawStoredPoints,
                std::function<void()> finishRedraw);
    // Stops and joins the thread, if one was started.
    ~PointRedraw();

    const PointBase& Points;

    // Nothing while the point base is off. Otherwise pauses a playback and starts a pass; the
    // thread is created by the first request.
    void RequestRedraw();
    bool PassRunning() const { return Cycle && Cycle->PassRunning(); }
    ResumeAction PendingResume() const { return Resume; }

private:
    void ResumePlayback();

    PlaybackControls Playback;
    std::function<void(const PlotPoint*, int)> DrawStoredPoints;
    std::function<void()> FinishRedraw;
    ResumeAction Resume = ResumeAction::None;
    std::unique_ptr<TPointCycle> Cycle;
};

} // namespace veltrano
