// What a redraw pass does to the playback of a recorded file: the request pauses it so that no
// points arrive while the stored ones are drawn again, and the end of the pass restarts it.
#pragma once

#include <cstdint>

#include "core/app/action_state.h"

namespace veltrano {

// The playback to restart after a pass.
enum class ResumeAction : int32_t { None = 0, Play = 1, FastPlay = 2 };

// A transport button of the main window to press, as the program itself (no sender).
enum class PlaybackPress { None, Pause, Play, FastPlay };

struct RedrawPause {
    PlaybackPress Press = PlaybackPress::None;
    ResumeAction Resume = ResumeAction::None;

    bool operator==(const RedrawPause&) const = default;
};

// PLAY and FF are paused and remembered; PAUSE keeps `current`, since an earlier request may
// have paused the playback for a pass still to end; any other state needs nothing resumed.
RedrawPause PausePlaybackForRedraw(ActionState state, ResumeAction current);

// Only a playback still paused is restarted, in the mode it had; one the user stopped meanwhile
// is left alone. The caller clears its ResumeAction afterwards in every case.
PlaybackPress ResumePlayback(ActionState state, ResumeAction resume);

} // namespace veltrano
