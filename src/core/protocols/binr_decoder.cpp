// BINR frame decoding (DLE stuffing, optional CRC trailer) and the message store.
#include "core/protocols/binr_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/geo/gps_time.h"
#include "core/protocols/little_endian.h"

namespace veltrano {

namespace {
// Milliseconds in one week, 7 × 86400 × 1000.
constexpr int64_t kWeekMs = 604800000;
} // namespace

int64_t BinrRoundedTimeOfWeekMs(double timeOfWeekMs) {
    // The 1e15 bound keeps the rounded value well inside int64 before the cast. For example, 999.5
    // rounds to 1000.
    if (!std::isfinite(timeOfWeekMs) || std::fabs(timeOfWeekMs) > 1e15) return 0;
    return static_cast<int64_t>(std::trunc(timeOfWeekMs + 0.5));
}

BinrDecoder::BinrDecoder() {
    // Reset holds the defaults, so construction and Reset start from the same state.
    Reset();
}

// Only the framer, the date and the interval go back to defaults; the message records keep their
// last contents.
void BinrDecoder::Reset() {
    Framer.Reset();
    DateYear = 1980;
    DateMonth = 1;
    DateDay = 6;
    Interval = 1000;
}

void BinrDecoder::StorePvt(const uint8_t* body) {
    // The previous time is rounded before the record is overwritten, so Interval is the step
    // between two consecutive PVT messages.
    const int64_t previous = BinrRoundedTimeOfWeekMs(PvtRecord.TimeOfWeek);
    BinrPvt& p = PvtRecord;
    p.Latitude = le::F64(body + 0);
    p.Longitude = le::F64(body + 8);
    p.Height = le::F64(body + 16);
    p.RmsError = le::F32(body + 24);
    p.TimeOfWeek = le::F80(body + 28);
    p.Week = le::I16(body + 38);
    p.VelNorth = le::F64(body + 40);
    p.VelEast = le::F64(body + 48);
    p.VelUp = le::F64(body + 56);
    p.Status = body[68];

    const int64_t now = BinrRoundedTimeOfWeekMs(p.TimeOfWeek);
    int64_t interval = now - previous;
    // A step that crosses the week boundary comes out negative and is wrapped. Previous 604799500
    // and now 500 give -604799000, and adding kWeekMs yields 1000.
    if (interval < 0) interval += kWeekMs;
    // The step is kept within 0..1000 ms, so a gap longer than a second still reads as 1000.
    Interval = static_cast<int32_t>(std::clamp<int64_t>(interval, 0, 1000));

    // The date follows the same rounded millisecond count as the time written to NMEA files,
    // so both change together at midnight.
    const CalendarDate date = GpsWeekToDate(
        static_cast<int32_t>(std::clamp<int64_t>(now / 1000, -2000000000, 2000000000)), p.Week);
    // The rounded seconds are clamped into int32 range before GpsWeekToDate, and the resulting
    // date replaces the stored one.
    DateYear = date.Year;
    DateMonth = date.Month;
    DateDay = date.Day;
}

int BinrDecoder::StoreMessage(const uint8_t* frame, size_t length) {
    // An empty frame has no ID and is rejected. Every other frame returns its ID unless its body
    // length is wrong.
    if (length == 0) return -1;
    const uint8_t id = frame[0];
    const uint8_t* body = frame + 1;
    const size_t n = length - 1;
    switch (id) {
    case kBinrPvtMessage:
        // Fixed-size bodies must match exactly. On a mismatch the record is left as it was and -1
        // is returned.
        if (n != 69) return -1;
        StorePvt(body);
        break;
    case kBinrHeadingMessage:
        if (n != 35) return -1;
        // Body bytes 0..25 are not read.
        HeadingRecord.Heading = le::F32(body + 26);
        HeadingRecord.Pitch = le::F32(body + 30);
        HeadingRecord.HeadingStatus = body[34];
        break;
    case kBinrDopMessage:
        if (n != 10) return -1;
        DopRecord.GpsUsed = body[0];
        DopRecord.GlonassUsed = body[1];
        DopRecord.Hdop = le::F32(body + 2);
        DopRecord.Vdop = le::F32(body + 6);
        break;
    case kBinrVersionMessage: {
        if (n != 76) return -1;
        std::memcpy(VersionRecord.Body.data(), body, 76);
        // Body keeps all 76 bytes. The text starts at body byte 1 and ends at its first zero or
        // after 75 bytes; fill(0) first clears any longer previous text.
        const size_t textLength = strnlen(reinterpret_cast<const char*>(body + 1), 75);
        VersionRecord.VersionText.fill(0);
        std::memcpy(VersionRecord.VersionText.data(), body + 1, textLength);
        break;
    }
    case kBinrPvtStatusMessage: {
        // A 16-byte head is followed by 5-byte entries. With n = 26 there are two entries; n = 20
        // is rejected. Byte 2 of the head is not read.
        if (n < 16 || (n - 16) % 5 != 0) return -1;
        BinrPvtStatus& s = PvtStatusRecord;
        s.PvtFlags = body[0];
        s.SystemFlags = body[1];
        s.MaskFlags = body[3];
        s.GpsUsedMask = le::U32(body + 4);
        s.GlonassUsedMask = le::U32(body + 8);
        s.GalileoUsedMask = le::U32(body + 12);
        // Only 64 entries fit; the rest of a longer list is dropped.
        const size_t count = std::min<size_t>((n - 16) / 5, kBinrMaxEntries);
        s.Count = static_cast<uint8_t>(count);
        for (size_t i = 0; i < count; ++i) {
            s.BadSatId[i] = body[16 + 5 * i];
            s.BadSatValue[i] = le::U32(body + 17 + 5 * i);
        }
        break;
    }
    case kBinrSatellitesMessage: {
        // Each satellite takes 7 bytes. An empty body is accepted and sets Count to 0.
        if (n % 7 != 0) return -1;
        const size_t count = std::min<size_t>(n / 7, kBinrMaxEntries);
        SatellitesRecord.Count = static_cast<uint8_t>(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* r = body + 7 * i;
            BinrSatellite& s = SatellitesRecord.Items[i];
            s.System = r[0];
            s.Number = r[1];
            // Byte 3 is read as signed, so 0xF6 gives -10. Byte 2 is skipped.
            s.Elevation = static_cast<int8_t>(r[3]);
            s.Azimuth = le::U16(r + 4);
            s.Snr = r[6];
        }
        break;
    }
    // IDs with no record still return their ID, so the caller can read them through LastFrame.
    default:
        break;
    }
    return id;
}

} // namespace veltrano
