// BinrDecoder: the DLE-framed BINR stream decoder and the store of the last accepted message
// of each kind the program uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/protocols/binr_framer.h"
#include "core/protocols/binr_records.h"

namespace veltrano {

// Time of week in ms rounded once to a whole millisecond (half up); non-finite or absurd
// values give 0 so that callers never convert out of range.
int64_t BinrRoundedTimeOfWeekMs(double timeOfWeekMs);

class BinrDecoder {
public:
    BinrDecoder();

    // Clears the frame decoder, the date (1980-01-06) and IntervalMs (1000); keeps the store.
    void Reset();

    // Next stream byte: 0 nothing complete, the message ID of an accepted frame, -1 a frame
    // that failed (CRC, overflow, a body length the store rejects).
    int FeedByte(uint8_t b) {
        const int framed = Framer.FeedByte(b);
        if (framed != BinrFramer::kFrameComplete) return framed;
        const auto frame = Framer.Frame();
        return StoreMessage(frame.data(), frame.size());
    }

    // The last complete frame (ID first), whatever the store made of it; valid until the next
    // byte is fed.
    std::span<const uint8_t> LastFrame() const { return Framer.Frame(); }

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
    void StorePvt(const uint8_t* body);

    BinrFramer Framer;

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
