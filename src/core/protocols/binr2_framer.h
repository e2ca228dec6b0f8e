// Binr2Framer: finds BINR2 frames (sync word, length, payload, CRC) in a byte stream and
// resynchronises after a failed check. It knows nothing of message contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

    // While no frame is under way, the leading bytes of `data` that cannot start one: each would
    // fail on its own (FeedByte -1), so a caller may count them as that many rejected bytes
    // and go on after them. 0 while a frame is under way or when data[0] may start one.
    size_t NoiseRun(const uint8_t* data, size_t n) const {
        if (Count != 0 || n == 0 || data[0] == kSync[0]) return 0;
        const void* next = std::memchr(data, kSync[0], n);
        return next != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(next) - data) : n;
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
