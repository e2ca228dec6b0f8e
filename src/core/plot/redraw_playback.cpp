// The pause and resume rules of a redraw pass.
#include "core/plot/redraw_playback.h"

namespace veltrano {

// Only a running playback (Play or Ff) is paused and its mode recorded; a request arriving while
// already paused keeps `current`, so the mode saved by the first pass is not lost.
RedrawPause PausePlaybackForRedraw(ActionState state, ResumeAction current) {
    switch (state) {
    case ActionState::Play:
        return {PlaybackPress::Pause, ResumeAction::Play};
    case ActionState::Ff:
        return {PlaybackPress::Pause, ResumeAction::FastPlay};
    case ActionState::Pause:
        return {PlaybackPress::None, current};
    default:
        return {PlaybackPress::None, ResumeAction::None};
    }
}

PlaybackPress ResumePlayback(ActionState state, ResumeAction resume) {
    // Any state but Pause means the user has changed the playback since the pass began, so nothing
    // is pressed.
    if (state != ActionState::Pause) return PlaybackPress::None;
    switch (resume) {
    case ResumeAction::Play:
        return PlaybackPress::Play;
    case ResumeAction::FastPlay:
        return PlaybackPress::FastPlay;
    case ResumeAction::None:
        break;
    }
    return PlaybackPress::None;
}

} // namespace veltrano
