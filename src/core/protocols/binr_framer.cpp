// BINR framing: DLE stuffing, the optional CRC trailer and the frame size limit.
#include "binr_framer.h"

namespace veltrano {

namespace {
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kCrcMark = 0xFF;
} // namespace

int BinrFramer::FeedSlow(uint8_t b) {
    if (b == kDle && CrcStage == 0) {
        if (!DlePending) {
            DlePending = true;
            return 0;
        }
        DlePending = false; // a doubled DLE: one data byte
        return AppendData(b);
    }
    if (DlePending) {
        DlePending = false;
        if (InFrame) {
            if (b == kEtx) {
                InFrame = false;
                return kFrameComplete;
            }
            if (b == kCrcMark) {
                CrcStage = 1;
                return 0;
            }
            // Any other byte: the lone DLE before it is dropped, the byte is data.
        } else {
            if (b == kEtx || b == kCrcMark) return 0;
            InFrame = true;
            CrcStage = 0;
            Length = 0;
            Crc = 0;
            // b is the message ID, taken like a data byte.
        }
    }
    if (CrcStage == 1) {
        ReceivedCrc = b;
        CrcStage = 2;
        return 0;
    }
    if (CrcStage == 2) {
        ReceivedCrc = static_cast<uint16_t>(ReceivedCrc | (b << 8));
        CrcStage = 0;
        if (ReceivedCrc == Crc) return 0;
        InFrame = false;
        DlePending = false;
        return -1;
    }
    if (!InFrame) return 0;
    return AppendData(b);
}

int BinrFramer::AppendData(uint8_t b) {
    if (!InFrame) return 0;
    if (b == kDle) Crc = Crc16Update(Crc, kDle); // the doubled byte counts twice
    Crc = Crc16Update(Crc, b);
    Buffer[Length++] = b;
    if (Length >= kFrameSize) {
        InFrame = false;
        DlePending = false;
        return -1;
    }
    return 0;
}

} // namespace veltrano
