// BINR framing: DLE stuffing, the optional CRC trailer and the frame size limit.
#include "core/protocols/binr_framer.h"

#include <cstring>

#include "core/protocols/crc16.h"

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
            CrcLength = 0;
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
        if (ReceivedCrc == FrameCrc()) return 0;
        InFrame = false;
        DlePending = false;
        return -1;
    }
    if (!InFrame) return 0;
    return AppendData(b);
}

uint16_t BinrFramer::FrameCrc() {
    // Runs of plain bytes go eight at a time; a 0x10 was sent doubled and counts twice.
    const auto* bytes = reinterpret_cast<const uint8_t*>(Buffer);
    while (CrcLength < Length) {
        const auto* dle =
            static_cast<const uint8_t*>(std::memchr(bytes + CrcLength, kDle, Length - CrcLength));
        const size_t end = dle != nullptr ? static_cast<size_t>(dle - bytes) : Length;
        Crc = Crc16(bytes + CrcLength, end - CrcLength, Crc);
        CrcLength = end;
        if (dle != nullptr) {
            Crc = Crc16Update(Crc16Update(Crc, kDle), kDle);
            ++CrcLength;
        }
    }
    return Crc;
}

int BinrFramer::AppendData(uint8_t b) {
    if (!InFrame) return 0;
    Buffer[Length++] = Octet{b};
    if (Length >= kFrameSize) {
        InFrame = false;
        DlePending = false;
        return -1;
    }
    return 0;
}

} // namespace veltrano
