// BINR2 frame scanning with resynchronisation.
#include "core/protocols/binr2_framer.h"

#include <cstring>

#include "core/protocols/crc16.h"

namespace veltrano {

Binr2Framer::Check Binr2Framer::CheckPosition(size_t i) {
    const uint8_t* bytes = Bytes();
    const uint8_t b = bytes[i];
    if (i < 4) return b == kSync[i] ? Check::Ok : Check::Failed;
    if (i == 4) return Check::Ok;
    if (i == 5) {
        if (b > 0x1F) return Check::Failed;
        FrameLength = (static_cast<size_t>(b) << 8 | bytes[4]) + 8;
        return Check::Ok;
    }
    if (i == 6) return b != 0 ? Check::Ok : Check::Failed;
    if (i == FrameLength - 1) {
        const uint16_t received = static_cast<uint16_t>(b << 8 | bytes[i - 1]);
        const uint16_t computed = Crc16(bytes + 6, FrameLength - 8);
        return received == computed ? Check::Complete : Check::Failed;
    }
    return Check::Ok;
}

int Binr2Framer::FeedSlow(uint8_t b) {
    if (Count >= kBufferSize - 1) {
        Reset();
        return -1;
    }
    Buffer[Count++] = Octet{b};
    uint8_t* bytes = Bytes();
    int result = 0;
    for (size_t i = Count - 1; i < Count; ++i) {
        const Check check = CheckPosition(i);
        if (check == Check::Ok) continue;
        if (check == Check::Complete) {
            // Bytes after a completed frame (possible only during a re-check) are dropped.
            PayloadLength = FrameLength - 8;
            std::memmove(bytes, bytes + 6, PayloadLength);
            Reset();
            return kFrameComplete;
        }
        // Failed: keep what follows the next A5 from index 4 on, then re-check from the start.
        result = -1;
        const uint8_t* found =
            Count > 4 ? static_cast<const uint8_t*>(std::memchr(bytes + 4, kSync[0], Count - 4))
                      : nullptr;
        if (found != nullptr) {
            const size_t from = static_cast<size_t>(found - bytes);
            std::memmove(bytes, found, Count - from);
            Count -= from;
        } else {
            Count = 0;
        }
        FrameLength = 0;
        i = static_cast<size_t>(-1); // the loop's ++i restarts at position 0
    }
    return result;
}

} // namespace veltrano
