// The configuration commands of the control panel's buttons for NMEA, BINR and BINR2.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/app/protocol_kind.h"
#include "core/control/control_values.h"
#include "core/control/receiver_command.h"

namespace veltrano {

enum class ControlButton {
    Restart,
    SatSystem,
    Elevation,
    MaxRms,
    Filter,
    PvtRate,
    PvtSet,
    Diff,
};

// What `button` sends in `protocol` with the panel's `values`, framed; None without a refusal
// when the button has no command in that protocol (or the protocol index is none of the three).
ReceiverCommand BuildControlCommand(ControlButton button, const ControlValues& values,
                                    ProtocolKind protocol, bool binrCrc = true);

// The dynamic filter's text as a number ("2.5", " .5", "2." and the like); std::nullopt when
// it holds no digits or is not a number.
std::optional<double> FilterValue(std::string_view text);

} // namespace veltrano
