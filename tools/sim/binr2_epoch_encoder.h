// Binr2EpochEncoder: the BINR2 frames a receiver sends for one epoch, each a separate frame.
#pragma once

#include <cstdint>
#include <vector>

#include "core/protocols/frame_builder.h"
#include "sim_epoch.h"

namespace veltrano::sim {

class Binr2EpochEncoder {
public:
    // Which messages to send this epoch (the receiver's output table decides).
    struct Selection {
        bool Pvt = true;        // 0x90 with its extension
        bool Masks = true;      // 0xA1
        bool Satellites = true; // 0xA0
        bool Time = true;       // 0xB5, last: it closes the epoch
    };

    static void AppendEpoch(const SimEpoch& e, const Selection& what, std::vector<Bytes>& frames);
    static Bytes VersionFrame();                            // 0xC0
    static Bytes DebugFrame(const SimEpoch& e, uint8_t id); // raw data payloads F0, BB, CF
    static Bytes ReplyFrame(uint8_t code);                  // 0x80
    static Bytes Frame(const Bytes& payload);
};

} // namespace veltrano::sim
