// Changing the protocol: the command that moves the receiver from one protocol to another, and
// what the windows show and use for each protocol.
#pragma once

#include <optional>

#include "core/app/protocol_kind.h"
#include "core/protocols/frame_builder.h"

namespace veltrano {

// Per-protocol looks and settings of the main window, the satellites panel and the control
// panel's free-form send line.
struct ProtocolLooks {
    const char* DefaultFileName = "";
    int SynchroIntervalMs = 0;
    bool NmeaPopupMenu = false;       // the protocol box offers Auto, GGA, RMC, GNS
    bool RawDataEnabled = false;      // "DBG data"
    bool SatellitesInfoShown = false; // the satellites panel's "not available" status label
    const char* BeginSendText = "";
    const char* EndSendText = "";
    bool SendEnabled = false;
    bool OddParity = false; // of the serial port
};

// The row of NMEA, BINR, BINR2 or RTCM 3; std::nullopt for any other index.
std::optional<ProtocolLooks> LooksOf(int protocol);

// The command for one of the six switches between two different protocols, framed as it goes
// out: the two "$PORZA" texts with CR LF and a zero byte, BINR message 0B, BINR2 payload 02.
// std::nullopt for any other pair (the same protocol, or an index outside the three).
std::optional<Bytes> ProtocolSwitchCommand(int from, int to, bool binrCrc);

// BINR message 0C, which turns the receiver's debug data on or off.
Bytes DebugDataCommand(bool on, bool binrCrc);

} // namespace veltrano
