// Identifiers of the BINR commands the program sends (and the simulator answers).
#pragma once

#include <cstdint>

namespace veltrano {

// Each names what the command asks of the receiver; bodies are noted where they vary.
enum BinrCommandId : uint8_t {
    kBinrRestartCommand = 0x01,          // 00 01 21 01 00, then 00 cold or 01 warm
    kBinrSetPortCommand = 0x0B,          // port, rate as LE32 (0 keeps it), protocol code
    kBinrSetDebugDataCommand = 0x0C,     // 01 on, 00 off; an NMEA receiver takes it too
    kBinrSetNavigationCommand = 0x0D,    // 02 systems, 03 elevation mask or 7F max RMS, 04 filter
    kBinrStopOutputCommand = 0x0E,       // every periodic message off
    kBinrRequestVersionCommand = 0x1B,   // answered by kBinrVersionMessage
    kBinrSetPvtOutputCommand = 0x21,     // 0x88 and 0x60
    kBinrSetHeadingOutputCommand = 0x24, // 0x89
    kBinrRequestPortStatusCommand = 0x26,
    kBinrSetSatellitesOutputCommand = 0x27, // 0x52
    kBinrSetStatusOutputCommand = 0x35,     // 0x93
    kBinrSetParameterCommand = 0xA0,        // a numbered setting and its value
    kBinrSetSolutionCommand = 0xD7,         // 02 rate, 07 options, 08 differential sources
};

} // namespace veltrano
