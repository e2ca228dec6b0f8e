// BinrFramer: finds DLE-framed BINR frames in a byte stream: un-stuffing, the optional CRC
// trailer, the size limit. It knows nothing of message contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace veltrano {

class BinrFramer {
public:
    static constexpr size_t kFrameSize = 8192; // a frame holds at most 8191 bytes, ID included
    static constexpr int kFrameComplete = 1;

    void Reset() {
        Length = 0;
        CrcLength = 0;
        Crc = 0;
        DlePending = false;
        InFrame = false;
        CrcStage = 0;
        Plain = false;
    }

    // Next stream byte: 0 nothing complete, kFrameComplete when DLE ETX ended a frame (then
    // Frame() holds it), -1 when a frame failed (CRC mismatch, overflow).
    int FeedByte(uint8_t b) {
        // Hot path: a plain body byte inside a frame. The CRC is only needed when a trailer
        // comes, so it is computed then, in bulk.
        if (Plain && b != kDle && Length + 1 < kFrameSize) {
            Buffer[Length++] = Octet{b};
            return 0;
        }
        const int result = FeedSlow(b);
        Plain = InFrame && !DlePending && CrcStage == 0;
        return result;
    }

    // The message ID and the un-stuffed body of the frame just completed.
    std::span<const uint8_t> Frame() const {
        return {reinterpret_cast<const uint8_t*>(Buffer), Length};
    }

private:
    static constexpr uint8_t kDle = 0x10;
    // A byte type of its own: stores into the buffer cannot alias the counters, so they can
    // stay in registers in a caller's loop.
    enum class Octet : uint8_t {};

    int FeedSlow(uint8_t b);
    int AppendData(uint8_t b);
    uint16_t FrameCrc();

    Octet Buffer[kFrameSize] = {};
    size_t Length = 0;
    size_t CrcLength = 0; // bytes of the buffer that Crc covers
    uint16_t Crc = 0;     // CRC of the frame as sent (every 0x10 counted twice), up to CrcLength
    uint16_t ReceivedCrc = 0;
    bool DlePending = false;
    bool InFrame = false;
    bool Plain = false; // in a frame, no DLE pending, no trailer in progress
    uint8_t CrcStage = 0;
};

} // namespace veltrano
