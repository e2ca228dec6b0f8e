// Binr2Framer: finds BINR2 frames (sync word, length, payload, CRC) in a byte stream and
// resynchronises after a failed check. It knows nothing of message contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace veltrano {

class Binr2Framer {
public:
    static constexpr size_t kBufferSize = 8200;
    static constexpr uint8_t kSync[4] = {0xA5, 0x5A, 0xB5, 0x5B};
    static constexpr int kFrameComplete = 1;

    void Reset() {
        Count = 0;
        FrameLength = 0;
    }

    // Next stream byte: 0 nothing complete, kFrameComplete when a valid frame ended (then
    // Payload() holds it), -1 when the byte made the buffer fail a check.
    int FeedByte(uint8_t b) {
        // Hot path: a payload byte that neither starts nor ends anything.
        if (Count >= 7 && Count + 1 < FrameLength) {
            Buffer[Count++] = Octet{b};
            return 0;
        }
        return FeedSlow(b);
    }

    // The payload (message ID first) of the frame just completed; valid until the next byte.
    std::span<const uint8_t> Payload() const {
        return {reinterpret_cast<const uint8_t*>(Buffer), PayloadLength};
    }

private:
    enum class Check { Ok, Failed, Complete };
    // A byte type of its own: stores into the buffer cannot alias the counters, so they can
    // stay in registers in a caller's loop.
    enum class Octet : uint8_t {};

    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(Buffer); }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(Buffer); }

    int FeedSlow(uint8_t b);
    Check CheckPosition(size_t i);

    Octet Buffer[kBufferSize] = {};
    size_t Count = 0;
    size_t FrameLength = 0; // L + 8 once the length field is known, else 0
    size_t PayloadLength = 0;
};

} // namespace veltrano
