// DLE un-stuffing and the optional CRC trailer of incoming BINR commands.
#include "binr_command_reader.h"

#include "protocols/crc16.h"

namespace veltrano::sim {

namespace {
constexpr uint8_t kDle = 0x10;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kCrcMark = 0xFF;
} // namespace

void BinrCommandReader::Reset() {
    Frame.clear();
    InFrame = DlePending = false;
    CrcStage = 0;
    Crc = 0;
}

BinrCommandReader::Result BinrCommandReader::FeedByte(uint8_t b) {
    if (CrcStage == 1) {
        ReceivedCrc = b;
        CrcStage = 2;
        return kNone;
    }
    if (CrcStage == 2) {
        ReceivedCrc = static_cast<uint16_t>(ReceivedCrc | (b << 8));
        CrcStage = 0;
        if (ReceivedCrc == Crc) return kNone;
        InFrame = DlePending = false;
        return kBadFrame;
    }
    if (b == kDle && !DlePending) {
        DlePending = true;
        return kNone;
    }
    if (DlePending) {
        DlePending = false;
        if (b != kDle) {
            if (InFrame) {
                if (b == kEtx) {
                    InFrame = false;
                    return kFrame;
                }
                if (b == kCrcMark) {
                    CrcStage = 1;
                    return kNone;
                }
                // A lone DLE inside a frame is dropped; b is data.
            } else {
                if (b == kEtx || b == kCrcMark) return kNone;
                InFrame = true;
                Frame.clear();
                Crc = 0;
            }
        } else if (InFrame) {
            Crc = Crc16Update(Crc, kDle); // a doubled DLE counts twice in the CRC
        }
    }
    if (!InFrame) return kNone;
    Crc = Crc16Update(Crc, b);
    Frame.push_back(b);
    if (Frame.size() >= kMaxFrame) {
        InFrame = false;
        return kBadFrame;
    }
    return kNone;
}

} // namespace veltrano::sim
