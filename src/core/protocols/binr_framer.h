// BinrFramer: finds DLE-framed BINR frames in a byte stream: un-stuffing, the optional CRC
// trailer, the size limit. It knows nothing of message contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "crc16.h"

namespace veltrano {

class BinrFramer {
public:
    static constexpr size_t kFrameSize = 8192; // a frame holds at most 8191 bytes, ID included
    static constexpr int kFrameComplete = 1;

    void Reset() {
        Length = 0;
        DlePending = false;
        InFrame = false;
        CrcStage = 0;
        Crc = 0;
    }

    // Next stream byte: 0 nothing complete, kFrameComplete when DLE ETX ended a frame (then
    // Frame() holds it), -1 when a frame failed (CRC mismatch, overflow).
    int FeedByte(uint8_t b) {
        // Hot path: a plain body byte inside a frame.
        if (InFrame && !DlePending && CrcStage == 0 && b != kDle && Length + 1 < kFrameSize) {
            Crc = Crc16Update(Crc, b);
            Buffer[Length++] = b;
            return 0;
        }
        return FeedSlow(b);
    }

    // The message ID and the un-stuffed body of the frame just completed.
    std::span<const uint8_t> Frame() const { return {Buffer, Length}; }

private:
    static constexpr uint8_t kDle = 0x10;

    int FeedSlow(uint8_t b);
    int AppendData(uint8_t b);

    uint8_t Buffer[kFrameSize] = {};
    size_t Length = 0;
    bool DlePending = false;
    bool InFrame = false;
    uint8_t CrcStage = 0;
    uint16_t Crc = 0;
    uint16_t ReceivedCrc = 0;
};

} // namespace veltrano
