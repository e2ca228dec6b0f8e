// Binr2CommandReader: picks BINR2 command payloads out of the bytes the program sends (the
// project's Binr2Decoder does not keep the payloads of commands).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrano::sim {

class Binr2CommandReader {
public:
    enum Result { kNone, kFrame, kBadFrame };

    Result FeedByte(uint8_t b);
    void Reset() { Buffer.clear(); }

    // The payload of the last complete frame, message ID first.
    const std::vector<uint8_t>& Payload() const { return Last; }

private:
    static constexpr size_t kMaxPayload = 1024; // commands are short

    std::vector<uint8_t> Buffer;
    std::vector<uint8_t> Last;
};

} // namespace veltrano::sim
