// Labels, titles, icons, control table and run texts of the action states.
#include "core/app/action_state.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace veltrano {

// FF and REC carry a leading blank that ApplicationTitle strips; the empty return after the switch
// covers values outside the enum.
std::string_view ActionLabelText(ActionState state) {
    switch (state) {
    case ActionState::Sync:
        return "SYNC";
    case ActionState::Open:
        return "OPEN";
    case ActionState::Play:
        return "PLAY";
    case ActionState::Ff:
        return "  FF";
    case ActionState::Pause:
        return "PAUSE";
    case ActionState::Stop:
        return "STOP";
    case ActionState::Rec:
        return " REC";
    }
    return "";
}

std::string ApplicationTitle(ActionState state, std::string_view portText) {
    std::string title = "VELTRANO - ";
    if (state == ActionState::Rec) {
        // With no blank in the port text, find gives npos and substr keeps the whole text.
        title += portText.substr(0, portText.find(' '));
    } else {
        std::string_view label = ActionLabelText(state);
        // find_first_not_of gives npos for an empty or all-blank label; min with size then removes
        // everything instead of overrunning. "  FF" loses 2 characters and leaves "FF".
        label.remove_prefix(std::min(label.find_first_not_of(' '), label.size()));
        title += label;
    }
    return title;
}

namespace {

// Each call takes the icon's next polyline slot and copies the points in order; the callers below
// pass at most two lines of at most six points, the sizes of both arrays.
void AddPolyline(ActionIcon& icon, std::initializer_list<IconPoint> points) {
    IconPolyline& line = icon.Polylines[icon.PolylineCount++];
    for (const IconPoint& p : points)
        line.Points[line.Count++] = p;
}

} // namespace

// Coordinates use integer division with a one-pixel margin; for w = h = 16, PLAY is the triangle
// (1,1), (1,14), (8,8).
ActionIcon ActionIconShape(ActionState state, int w, int h) {
    ActionIcon icon;
    switch (state) {
    case ActionState::Sync:
        AddPolyline(icon,
                    {{1, h - 1}, {1, 1}, {w / 2, 1}, {w / 2, h - 1}, {w - 1, h - 1}, {w - 1, 1}});
        break;
    case ActionState::Open:
        AddPolyline(icon, {{1, h / 2}, {w - 2, h / 2}, {w / 2, 1}, {1, h / 2}});
        AddPolyline(icon,
                    {{1, h - 1}, {w - 1, h - 1}, {w - 1, 3 * h / 4}, {1, 3 * h / 4}, {1, h - 1}});
        break;
    case ActionState::Play:
        AddPolyline(icon, {{1, 1}, {1, h - 2}, {w / 2, h / 2}, {1, 1}});
        break;
    case ActionState::Ff:
        AddPolyline(icon, {{1, 1}, {1, h - 2}, {w / 2, h / 2}, {1, 1}});
        // The second triangle starts one pixel right of the first one's tip at w/2.
        AddPolyline(icon, {{w / 2 + 1, 1}, {w / 2 + 1, h - 2}, {w - 1, h / 2}, {w / 2 + 1, 1}});
        break;
    case ActionState::Pause:
        // The bars span x = 1..w/3 and 2w/3+1..w-1; for w = 15 that is 1..5 and 11..14.
        AddPolyline(icon, {{1, 1}, {1, h - 2}, {w / 3, h - 2}, {w / 3, 1}, {1, 1}});
        AddPolyline(icon, {{2 * w / 3 + 1, 1},
                           {2 * w / 3 + 1, h - 2},
                           {w - 1, h - 2},
                           {w - 1, 1},
                           {2 * w / 3 + 1, 1}});
        break;
    case ActionState::Stop:
        AddPolyline(icon, {{1, 1}, {1, h - 2}, {w - 1, h - 2}, {w - 1, 1}, {1, 1}});
        break;
    case ActionState::Rec:
        icon.Red = true;
        icon.Ellipse = true;
        icon.EllipseFrom = {1, 1};
        icon.EllipseTo = {w - 1, h - 1};
        break;
    }
    return icon;
}

ControlEnables ControlsAfter(ActionState state, ProtocolKind protocol) {
    constexpr Enable X = Enable::Off;
    constexpr Enable O = Enable::On;
    constexpr Enable K = Enable::Keep;
    switch (state) {
    case ActionState::Sync:
        // Values follow the field order of ControlEnables: Synchro, Eject, Play, Rewind, Pause,
        // Stop, Record, ProtCombo, PortCombo, BaudCombo, RawData; SYNC leaves only Stop on.
        return {X, X, X, X, X, O, X, X, X, X, X};
    case ActionState::Play:
        return {X, X, X, O, O, O, X, X, X, X, X};
    case ActionState::Ff:
        return {X, X, O, X, O, O, X, X, X, X, X};
    case ActionState::Pause:
        return {X, X, O, O, X, O, X, X, X, X, X};
    case ActionState::Stop: {
        // A base station's RTCM 3 is only listened to: nothing to search, no debug data.
        const bool base = protocol == kProtocolRtcm3;
        // Synchro is off for RTCM 3 only; RawData is kept for NMEA, off for RTCM 3 and on for the
        // other protocols.
        return {
            base ? X : O, O, O, O, X, X, O, O, O, O, protocol == kProtocolNmea ? K : base ? X : O};
    }
    case ActionState::Rec:
        return {X, X, X, X, X, O, X, X, X, X, K};
    case ActionState::Open:
        // All fields keep their default Keep, so OPEN changes no control.
        return {};
    }
    return {};
}

std::string ReceivedSizeText(uint64_t bytes) {
    char text[48];
    // 1048575 bytes gives "1024.0 kB" after rounding; 1048576 gives "1.0 MB".
    if (bytes < (uint64_t{1} << 20)) {
        std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1024.0);
    } else if (bytes < (uint64_t{1} << 30)) {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
    } else {
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1073741824.0);
    }
    return text;
}

std::string PlaybackProgressText(uint64_t receivedBytes, int64_t fileLength) {
    // At 1023 bytes or fewer the divisor fileLength / 1024 would be 0.
    if (fileLength <= 1024) return "File reading... 100%";
    // Both sides count whole KiB: 5000 bytes played of 10240 gives 4 * 100 / 10 = 40%.
    const uint64_t percent =
        (receivedBytes / 1024) * 100 / (static_cast<uint64_t>(fileLength) / 1024);
    return "File reading... " + std::to_string(percent) + "%";
}

bool RecordReopenDue(uint64_t totalBytes) {
    // 131072 and 132095 bytes both give 128 KiB and so true; 132096 gives 129 and false; totals
    // below 1024 also give true.
    return (totalBytes / 1024) % 128 == 0;
}

} // namespace veltrano
