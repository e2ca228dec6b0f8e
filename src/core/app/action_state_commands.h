// The byte sequences sent to the receiver when a recording starts and when it ends.
#pragma once

#include <string>
#include <vector>

#include "core/app/protocol_kind.h"
#include "core/protocols/frame_builder.h"

namespace veltrano {

// One step: wait WaitBeforeMs (blocking), then send Frame; an empty Frame only waits.
struct CommandStep {
    int WaitBeforeMs = 0;
    Bytes Frame;
    // For an NMEA command, its text ("$POVER"): the window shows it in the send line as it
    // does every command it sends. Frame holds the framed command all the same.
    std::string NmeaText = {};
};

// State of the "DBG data" box that the sequences depend on.
struct RawDataBox {
    bool Enabled = false;
    bool Checked = false;
};

std::vector<CommandStep> StartRecordingCommands(ProtocolKind protocol, RawDataBox rawData,
                                                bool binrCrc);
std::vector<CommandStep> EndRecordingCommands(ProtocolKind protocol, RawDataBox rawData,
                                              bool binrCrc);

} // namespace veltrano
