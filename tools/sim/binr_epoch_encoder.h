// BinrEpochEncoder: the BINR frames a receiver sends for one epoch, each a separate frame.
#pragma once

#include <cstdint>
#include <vector>

#include "core/protocols/frame_builder.h"
#include "sim_epoch.h"

namespace veltrano::sim {

// Which of the periodic BINR messages are switched on.
enum BinrOutputBits : uint8_t {
    kBinrOutPvt = 0x01,        // 0x88 with 0x60
    kBinrOutSatellites = 0x02, // 0x52
    kBinrOutStatus = 0x04,     // 0x93
    kBinrOutHeading = 0x08,    // 0x89
    kBinrOutAll = 0x0F,
};

class BinrEpochEncoder {
public:
    // 0x60, 0x93, 0x52 (once a second), 0x89, then 0x88, which ends the epoch.
    static void AppendEpoch(const SimEpoch& e, uint8_t outputs, std::vector<Bytes>& frames);
    static Bytes VersionFrame();                       // 0x70
    static Bytes DebugFrame(const SimEpoch& e);        // raw data block, ID 0xF4
    static Bytes Frame(uint8_t id, const Bytes& body); // with the CRC trailer
};

} // namespace veltrano::sim
