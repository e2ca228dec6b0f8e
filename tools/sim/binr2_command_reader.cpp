// Sync word, length and CRC of incoming BINR2 commands; on a failure the scan restarts at the
// next sync byte already received.
#include "binr2_command_reader.h"

#include <algorithm>

#include "protocols/crc16.h"

namespace veltrano::sim {

namespace {
constexpr uint8_t kSync[4] = {0xA5, 0x5A, 0xB5, 0x5B};
}

// The buffer's prefix is checked again on every byte, so a wrong sync byte, a bad length or a zero
// message ID fails as soon as it arrives. A frame is 4 sync bytes, a little-endian length, the
// payload and a little-endian CRC of the payload, which is length + 8 bytes in all.
Binr2CommandReader::Result Binr2CommandReader::FeedByte(uint8_t b) {
    Buffer.push_back(b);
    Result result = kNone;
    for (;;) {
        const size_t n = Buffer.size();
        bool failed = false;
        for (size_t i = 0; i < n && i < 4 && !failed; ++i) failed = Buffer[i] != kSync[i];
        size_t length = 0;
        if (!failed && n >= 6) {
            // Low byte first: 0x03 0x00 gives length 3, and that frame is complete at 11 bytes.
            length = Buffer[4] | (Buffer[5] << 8);
            failed = length == 0 || length > kMaxPayload;
        }
        if (!failed && n >= 7) failed = Buffer[6] == 0;
        if (!failed) {
            if (n < 6 || n < length + 8) return result;
            const uint16_t crc = Crc16(Buffer.data() + 6, length);
            const uint16_t received = static_cast<uint16_t>(Buffer[6 + length] |
                                                            (Buffer[7 + length] << 8));
            if (crc == received) {
                Last.assign(Buffer.begin() + 6, Buffer.begin() + 6 + static_cast<long>(length));
                Buffer.clear();
                return kFrame;
            }
        }
        result = kBadFrame;
        // Searching from index 1 drops at least one byte on each pass, so the loop always ends.
        const auto next = std::find(Buffer.begin() + 1, Buffer.end(), kSync[0]);
        Buffer.erase(Buffer.begin(), next);
        if (Buffer.empty()) return result;
    }
}

} // namespace veltrano::sim
