// Identifiers of the BINR2 commands the program sends (and the simulator answers): the first
// byte of a command's payload.
#pragma once

#include <array>
#include <cstdint>

namespace veltrano {

// Each names what the command asks of the receiver; payloads are noted where they vary.
enum Binr2CommandId : uint8_t {
    kBinr2SetOutputCommand = 0x01,     // message, mode (kBinr2OutputOff stops it), period LE16
    kBinr2SetPortCommand = 0x02,       // port, protocol code (0 keeps it), rate as LE32
    kBinr2SetNavigationCommand = 0x03, // selector LE32: 01 systems, 02 mask, 04 max RMS
    kBinr2SetSolutionCommand = 0x04,   // selector LE32: 01 filter, 04 rate, 10 options, 20 diff
    kBinr2RestartCommand = 0x06,       // 00 cold, 01 warm
};

// kBinr2SetOutputCommand with kBinr2AllMessages and kBinr2OutputOff silences the receiver.
inline constexpr uint8_t kBinr2AllMessages = 0x00;
inline constexpr uint8_t kBinr2OutputOff = 0xFF;

// The debug data messages, in the order the raw data box switches them on.
inline constexpr std::array<uint8_t, 3> kBinr2DebugMessages = {0xF0, 0xBB, 0xCF};

} // namespace veltrano
