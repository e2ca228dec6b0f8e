// BinrCommandReader: picks BINR command frames (ID and un-stuffed body) out of the bytes the
// program sends. The project's BinrDecoder keeps only the message kinds a receiver sends, so the
// commands, whose bodies the simulator needs, are framed here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrano::sim {

class BinrCommandReader {
public:
    enum Result { kNone, kFrame, kBadFrame };

    Result FeedByte(uint8_t b);
    void Reset();

    uint8_t Id() const { return Frame.empty() ? 0 : Frame[0]; }
    // The body of the last complete frame (after the ID).
    const uint8_t* Body() const { return Frame.data() + 1; }
    size_t BodySize() const { return Frame.empty() ? 0 : Frame.size() - 1; }

private:
    static constexpr size_t kMaxFrame = 1024; // commands are short; longer input is dropped

    std::vector<uint8_t> Frame;
    bool InFrame = false;
    bool DlePending = false;
    int CrcStage = 0; // 0 none, 1 low byte next, 2 high byte next
    uint16_t Crc = 0;
    uint16_t ReceivedCrc = 0;
};

} // namespace veltrano::sim
