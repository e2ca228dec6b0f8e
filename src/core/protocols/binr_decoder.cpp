// BINR frame decoding (DLE stuffing, optional CRC trailer) and the message store.
#include "binr_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geo/gps_time.h"
#include "little_endian.h"

namespace veltrano {

namespace {
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kCrcMark = 0xFF;
constexpr int64_t kWeekMs = 604800000;
} // namespace

int64_t BinrRoundedTimeOfWeekMs(double timeOfWeekMs) {
    if (!std::isfinite(timeOfWeekMs) || std::fabs(timeOfWeekMs) > 1e15) return 0;
    return static_cast<int64_t>(std::trunc(timeOfWeekMs + 0.5));
}

BinrDecoder::BinrDecoder() { Reset(); }

void BinrDecoder::Reset() {
    Length = 0;
    DlePending = false;
    InFrame = false;
    CrcStage = 0;
    Crc = 0;
    DateYear = 1980;
    DateMonth = 1;
    DateDay = 6;
    Interval = 1000;
}

int BinrDecoder::FeedSlow(uint8_t b) {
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
                return StoreMessage(Frame, Length);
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

int BinrDecoder::AppendData(uint8_t b) {
    if (!InFrame) return 0;
    if (b == kDle) Crc = Crc16Update(Crc, kDle); // the doubled byte counts twice
    Crc = Crc16Update(Crc, b);
    Frame[Length++] = b;
    if (Length >= kFrameSize) {
        InFrame = false;
        DlePending = false;
        return -1;
    }
    return 0;
}

void BinrDecoder::StorePvt(const uint8_t* body) {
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
    if (interval < 0) interval += kWeekMs;
    Interval = static_cast<int32_t>(std::clamp<int64_t>(interval, 0, 1000));

    // The date follows the same rounded millisecond count as the time written to NMEA files,
    // so both change together at midnight.
    const CalendarDate date =
        GpsWeekToDate(static_cast<int32_t>(std::clamp<int64_t>(now / 1000, -2000000000,
                                                               2000000000)),
                      p.Week);
    DateYear = date.Year;
    DateMonth = date.Month;
    DateDay = date.Day;
}

int BinrDecoder::StoreMessage(const uint8_t* frame, size_t length) {
    if (length == 0) return -1;
    const uint8_t id = frame[0];
    const uint8_t* body = frame + 1;
    const size_t n = length - 1;
    switch (id) {
    case 0x88:
        if (n != 69) return -1;
        StorePvt(body);
        break;
    case 0x89:
        if (n != 35) return -1;
        HeadingRecord.Heading = le::F32(body + 26);
        HeadingRecord.Pitch = le::F32(body + 30);
        HeadingRecord.HeadingStatus = body[34];
        break;
    case 0x60:
        if (n != 10) return -1;
        DopRecord.GpsUsed = body[0];
        DopRecord.GlonassUsed = body[1];
        DopRecord.Hdop = le::F32(body + 2);
        DopRecord.Vdop = le::F32(body + 6);
        break;
    case 0x70: {
        if (n != 76) return -1;
        std::memcpy(VersionRecord.Body.data(), body, 76);
        const size_t textLength = strnlen(reinterpret_cast<const char*>(body + 1), 75);
        VersionRecord.VersionText.fill(0);
        std::memcpy(VersionRecord.VersionText.data(), body + 1, textLength);
        break;
    }
    case 0x93: {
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
    case 0x52: {
        if (n % 7 != 0) return -1;
        const size_t count = std::min<size_t>(n / 7, kBinrMaxEntries);
        SatellitesRecord.Count = static_cast<uint8_t>(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* r = body + 7 * i;
            BinrSatellite& s = SatellitesRecord.Items[i];
            s.System = r[0];
            s.Number = r[1];
            s.Elevation = static_cast<int8_t>(r[3]);
            s.Azimuth = le::U16(r + 4);
            s.Snr = r[6];
        }
        break;
    }
    default:
        break;
    }
    return id;
}

} // namespace veltrano
