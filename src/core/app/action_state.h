// The main window's action states: their labels, titles and icons, which controls each state
// enables, and the texts and pacing rules of a run (size, progress, play delay).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/app/protocol_kind.h"

namespace veltrano {

enum class ActionState : int { Sync = 1, Open = 2, Play = 3, Ff = 4, Pause = 5, Stop = 6, Rec = 7 };

// "SYNC", "OPEN", "PLAY", "  FF", "PAUSE", "STOP", " REC".
std::string_view ActionLabelText(ActionState state);

// "VELTRANO - <state>"; in REC the port name, the text of the port selector before its first
// blank ("COM3 - USB" gives "VELTRANO - COM3").
std::string ApplicationTitle(ActionState state, std::string_view portText);

struct IconPoint {
    int X = 0;
    int Y = 0;
};

struct IconPolyline {
    int Count = 0;
    std::array<IconPoint, 6> Points{};
};

// What SetActionState draws on the black action bitmap: up to two polylines, or one ellipse
// outline in the box From..To. Red pen (and red label) in REC, lime otherwise; pen width 2.
struct ActionIcon {
    bool Red = false;
    bool Ellipse = false;
    IconPoint EllipseFrom;
    IconPoint EllipseTo;
    int PolylineCount = 0;
    std::array<IconPolyline, 2> Polylines{};
};

ActionIcon ActionIconShape(ActionState state, int width, int height);

enum class Enable : int8_t { Keep, Off, On };

// Enabled state of the main window's controls after a handler has put the window into a state.
struct ControlEnables {
    Enable Synchro = Enable::Keep;
    Enable Eject = Enable::Keep;
    Enable Play = Enable::Keep;
    Enable Rewind = Enable::Keep;
    Enable Pause = Enable::Keep;
    Enable Stop = Enable::Keep;
    Enable Record = Enable::Keep;
    Enable ProtCombo = Enable::Keep;
    Enable PortCombo = Enable::Keep;
    Enable BaudCombo = Enable::Keep;
    Enable RawData = Enable::Keep;
};

// OPEN changes nothing; STOP enables "DBG data" for the binary protocols only.
ControlEnables ControlsAfter(ActionState state, ProtocolKind protocol);

// "%.1f kB" below 2^20 bytes, "%.1f MB" below 2^30, "%.1f GB" above.
std::string ReceivedSizeText(uint64_t bytes);

// "File reading... N%" of the bytes played so far against the file length (64-bit, so files
// of 2 GiB and more work); files of at most 1024 bytes show 100%.
std::string PlaybackProgressText(uint64_t receivedBytes, int64_t fileLength);

// True when the record file is closed and reopened after a chunk: the total, after the chunk,
// lies in the first KiB of a 128 KiB block.
bool RecordReopenDue(uint64_t totalBytes);

} // namespace veltrano
