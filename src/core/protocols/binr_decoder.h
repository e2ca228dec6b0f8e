// BinrDecoder: the DLE-framed BINR stream decoder and the store of the last accepted message
// of each kind the program uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "binr_records.h"
#include "crc16.h"

namespace veltrano {

// Time of week in ms rounded once to a whole millisecond (half up); non-finite or absurd
// values give 0 so that callers never convert out of range.
int64_t BinrRoundedTimeOfWeekMs(double timeOfWeekMs);

class BinrDecoder {
public:
    static constexpr size_t kFrameSize = 8192; // a frame holds at most 8191 bytes, ID included

    BinrDecoder();

    // Clears the frame decoder, the date (1980-01-06) and IntervalMs (1000); keeps the store.
    void Reset();

    // Next stream byte: 0 nothing complete, the message ID of an accepted frame, -1 a frame
    // that failed (CRC, overflow, a body length the store rejects).
    int FeedByte(uint8_t b) {
        // Hot path: a plain body byte inside a frame.
        if (InFrame && !DlePending && CrcStage == 0 && b != kDle && Length + 1 < kFrameSize) {
            Crc = Crc16Update(Crc, b);
            Frame[Length++] = b;
            return 0;
        }
        return FeedSlow(b);
    }

    // Stores one un-stuffed frame (message ID first); returns the ID, or -1 for a wrong length.
    int StoreMessage(const uint8_t* frame, size_t length);

    const BinrPvt& Pvt() const { return PvtRecord; }
    const BinrHeading& Heading() const { return HeadingRecord; }
    const BinrDop& Dop() const { return DopRecord; }
    const BinrVersion& Version() const { return VersionRecord; }
    const BinrPvtStatus& PvtStatus() const { return PvtStatusRecord; }
    const BinrSatellites& Satellites() const { return SatellitesRecord; }

    uint16_t Year() const { return DateYear; }
    uint8_t Month() const { return DateMonth; }
    uint8_t Day() const { return DateDay; }
    int32_t IntervalMs() const { return Interval; }

private:
    static constexpr uint8_t kDle = 0x10;

    int FeedSlow(uint8_t b);
    int AppendData(uint8_t b);
    void StorePvt(const uint8_t* body);

    uint8_t Frame[kFrameSize] = {};
    size_t Length = 0;
    bool DlePending = false;
    bool InFrame = false;
    uint8_t CrcStage = 0;
    uint16_t Crc = 0;
    uint16_t ReceivedCrc = 0;

    uint16_t DateYear = 1980;
    uint8_t DateMonth = 1;
    uint8_t DateDay = 6;
    int32_t Interval = 1000;

    BinrPvt PvtRecord;
    BinrHeading HeadingRecord;
    BinrDop DopRecord;
    BinrVersion VersionRecord;
    BinrPvtStatus PvtStatusRecord;
    BinrSatellites SatellitesRecord;
};

} // namespace veltrano
