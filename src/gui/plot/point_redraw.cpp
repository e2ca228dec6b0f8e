// Redraw requests and the playback they pause and resume.
#include "gui/plot/point_redraw.h"

#include <utility>

namespace veltrano {

namespace {

void Press(const std::function<void()>& button) {
    if (button) button();
}

} // namespace

PointRedraw::PointRedraw(const PointBase& points, PlaybackControls playback,
                         std::function<void(const PlotPoint* points, int count)> drawStoredPoints,
                         std::function<void()> finishRedraw)
    : Points(points), Playback(std::move(playback)), DrawStoredPoints(std::move(drawStoredPoints)),
      FinishRedraw(std::move(finishRedraw)) {}

PointRedraw::~PointRedraw() = default;

void PointRedraw::RequestRedraw() {
    // With no capacity there are no stored points to draw again, so the playback is not paused and
    // the thread is not created.
    if (Points.Capacity() == 0) return;
    // Without a state source the playback counts as stopped.
    const ActionState state = Playback.State ? Playback.State() : ActionState::Stop;
    // The resume still pending from an earlier request is handed in, and the returned one replaces
    // it. The single Resume field holds the mode that the end of the pass restores.
    const RedrawPause pause = PausePlaybackForRedraw(state, Resume);
    Resume = pause.Resume;
    if (pause.Press == PlaybackPress::Pause) Press(Playback.PauseButtonClick);
    if (!Cycle) {
        // Made once and kept. Its callbacks capture this, so Cycle is declared last among the
        // members and is therefore destroyed before the members those callbacks use.
        Cycle = std::make_unique<TPointCycle>(
            Points, TPointCycle::Callbacks{[this](const PlotPoint* points, int count) {
                                               if (DrawStoredPoints)
                                                   DrawStoredPoints(points, count);
                                           },
                                           [this] {
                                               if (FinishRedraw) FinishRedraw();
                                           },
                                           [this] { ResumePlayback(); }});
    }
    Cycle->RequestRedraw();
}

void PointRedraw::ResumePlayback() {
    const ActionState state = Playback.State ? Playback.State() : ActionState::Stop;
    const PlaybackPress press = veltrano::ResumePlayback(state, Resume);
    // Cleared before any button is pressed, so a handler that asks PendingResume already sees
    // None.
    Resume = ResumeAction::None;
    if (press == PlaybackPress::Play) Press(Playback.PlayButtonClick);
    // FastPlay is restored by pressing the rewind button.
    if (press == PlaybackPress::FastPlay) Press(Playback.RewindButtonClick);
}

} // namespace veltrano
