// BINR2 frame scanning with resynchronisation, and the message store.
#include "core/protocols/binr2_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/protocols/little_endian.h"

namespace veltrano {

namespace {

// Milliseconds in a week, used to undo the time-of-week rollover.
constexpr int64_t kWeekMs = 604800000;

// A body cut to `room` bytes; bytes past the end of a shorter body read as zero.
template <size_t Room> std::array<uint8_t, Room> Padded(const uint8_t* body, size_t n) {
    // Zero-initialised, so fields beyond a short body read as zero; at most Room bytes are copied
    // from a longer one.
    std::array<uint8_t, Room> out{};
    std::memcpy(out.data(), body, std::min(n, Room));
    return out;
}

// Copies a zero-terminated text of at most `room` bytes into `text` (one byte larger).
template <size_t N> void CopyText(std::array<char, N>& text, const uint8_t* from, size_t room) {
    text.fill(0);
    // strnlen stops at the first zero byte or after `room` bytes, and the fill leaves the last
    // byte zero, so the text is always terminated.
    std::memcpy(text.data(), from, strnlen(reinterpret_cast<const char*>(from), room));
}

} // namespace

Binr2Decoder::Binr2Decoder() {
    // Construction goes through Reset, so a new decoder starts in the same state as a reset one.
    Reset();
}

void Binr2Decoder::StorePvt(const uint8_t* body, size_t n) {
    const auto main = Padded<59>(body, n);
    const uint8_t* m = main.data();
    Binr2Pvt& p = PvtRecord;
    // Kept to derive Interval from the step in time of week.
    const int32_t previous = p.TimeOfWeek;
    p.TimeOfWeek = le::I32(m + 0);
    p.Latitude = le::I32(m + 15);
    p.Longitude = le::I32(m + 19);
    p.Height = le::I32(m + 23);
    p.GeoidSeparation = le::I16(m + 27);
    p.RmsLat = le::U16(m + 29);
    p.RmsLon = le::U16(m + 31);
    p.VelNorth = le::I32(m + 35);
    p.VelEast = le::I32(m + 39);
    p.VelUp = le::I32(m + 43);
    p.Hdop = m[47];
    p.Vdop = m[48];
    p.Status = le::U32(m + 50);
    p.GpsUsed = m[54];
    p.GlonassUsed = m[55];
    p.GalileoUsed = m[56];
    p.BeidouUsed = m[58];

    // Across a week rollover, previous 604799500 and new 500 give -604799000 + kWeekMs = 1000; the
    // result is clamped to 0 ... 1000 ms.
    int64_t interval = static_cast<int64_t>(p.TimeOfWeek) - previous;
    if (interval < 0) interval += kWeekMs;
    Interval = static_cast<int32_t>(std::clamp<int64_t>(interval, 0, 1000));

    // After the 59 main bytes come a flag byte, nine fine bytes if bit 0 is set, then LE16 DiffAge
    // if bit 1 is set (at offset 1 or 10); Padded<12> covers both.
    if (n > 59) {
        const auto ext = Padded<12>(body + 59, n - 59);
        p.ExtFlags = ext[0];
        size_t at = 1;
        if (p.ExtFlags & 0x01) {
            for (size_t k = 0; k < p.Fine.size(); ++k)
                p.Fine[k] = static_cast<int8_t>(ext[at + k]);
            at += 9;
        }
        if (p.ExtFlags & 0x02) p.DiffAge = le::U16(ext.data() + at);
    } else {
        p.ExtFlags = 0;
        p.Fine.fill(0); // DiffAge keeps its value
    }
}

void Binr2Decoder::StoreSatMasks(const uint8_t* body, size_t n) {
    // Room for the optional time, the two flag bytes and every mask.
    const auto all = Padded<4 + 2 + 4 * 4 + 2 * 8 + 2 * 4>(body, n);
    const uint8_t* p = all.data();
    if (n >= 4) {
        // The first four bytes count as a leading time only when they lie within 10 s of the last
        // PVT's time of week; otherwise the body starts with the flag bytes.
        const int64_t difference = static_cast<int64_t>(le::I32(p)) - PvtRecord.TimeOfWeek;
        if (difference > -10000 && difference < 10000) p += 4;
    }
    Binr2SatMasks& s = SatMasksRecord;
    s.UsedFlags = *p++;
    s.BadFlags = *p++;
    auto take32 = [&p](uint32_t& mask) {
        mask = le::U32(p);
        p += 4;
    };
    auto take64 = [&take32](std::array<uint32_t, 2>& mask) {
        take32(mask[0]);
        take32(mask[1]);
    };
    // Each mask is read only when its flag bit is set, in this fixed order; masks that are absent
    // keep their previous values. Galileo masks are two 32-bit words.
    if (s.UsedFlags & 0x01) take32(s.GlonassUsedMask);
    if (s.BadFlags & 0x01) take32(s.GlonassBadMask);
    if (s.UsedFlags & 0x02) take32(s.GpsUsedMask);
    if (s.BadFlags & 0x02) take32(s.GpsBadMask);
    if (s.UsedFlags & 0x08) take64(s.GalileoUsedMask);
    if (s.BadFlags & 0x08) take64(s.GalileoBadMask);
    if (s.UsedFlags & 0x10) take32(s.BeidouUsedMask);
    if (s.BadFlags & 0x10) take32(s.BeidouBadMask);
}

void Binr2Decoder::StoreSatellites(const uint8_t* body, size_t n) {
    Binr2Satellites& list = SatellitesRecord;
    list.Count = 0;
    bool lastKept = false; // further signals belong to the primary record just kept
    // The body is a series of 9-byte records; a short last record is zero-padded.
    for (size_t offset = 0; offset < n; offset += 9) {
        const auto r = Padded<9>(body + offset, n - offset);
        // Non-zero low three bits mark a primary record; a record with them zero carries three
        // (type, LE16 SNR) groups for the primary just before it.
        if ((r[0] & 0x07) != 0) {
            // Once 64 are stored, later primaries and their continuation records are dropped,
            // because lastKept is false.
            lastKept = list.Count < kBinr2MaxSatellites; // only 64 entries fit
            if (!lastKept) continue;
            Binr2Satellite& s = list.Items[list.Count++];
            s = Binr2Satellite{};
            s.SignalType = r[0];
            s.Number = r[1];
            s.Elevation = le::U16(r.data() + 3);
            s.Azimuth = le::U16(r.data() + 5);
            s.Snr = le::U16(r.data() + 7);
        } else if (lastKept) {
            Binr2Satellite& s = list.Items[list.Count - 1];
            for (size_t g = 0; g < 3; ++g) {
                s.Further[g].SignalType = r[3 * g];
                s.Further[g].Snr = le::U16(r.data() + 3 * g + 1);
            }
            // The first further signal takes the primary's low three bits.
            s.Further[0].SignalType |= s.SignalType & 0x07;
        }
    }
}

int Binr2Decoder::StorePayload(const uint8_t* payload, size_t length) {
    // An empty payload stores nothing and returns 0, the same as an id of 0.
    if (length == 0) return 0;
    const uint8_t id = payload[0];
    const uint8_t* body = payload + 1;
    const size_t n = length - 1;
    switch (id) {
    case kBinr2ReplyMessage: {
        const auto r = Padded<2>(body, n);
        ReplyRecord.ReplyCode = r[0];
        ReplyRecord.Spare = r[1];
        break;
    }
    case kBinr2PvtMessage:
        StorePvt(body, n);
        break;
    case kBinr2SatMasksMessage:
        StoreSatMasks(body, n);
        break;
    case kBinr2SatellitesMessage:
        StoreSatellites(body, n);
        break;
    case kBinr2TimeMessage: {
        const auto r = Padded<10>(body, n);
        TimeRecord.TimeValid = r[0];
        TimeRecord.Year = le::U16(r.data() + 1);
        TimeRecord.Month = r[3];
        TimeRecord.Day = r[4];
        TimeRecord.Hour = r[5];
        TimeRecord.Minute = r[6];
        TimeRecord.Second = r[7];
        TimeRecord.Millisecond = le::U16(r.data() + 8);
        break;
    }
    case kBinr2VersionMessage: {
        const auto r = Padded<64>(body, n);
        // Body byte 0 is skipped; the four texts follow at fixed widths 6, 3, 3 and 51, filling
        // the 64 bytes.
        CopyText(VersionRecord.DeviceName, r.data() + 1, 6);
        CopyText(VersionRecord.VersionMajor, r.data() + 7, 3);
        CopyText(VersionRecord.VersionMinor, r.data() + 10, 3);
        CopyText(VersionRecord.BuildText, r.data() + 13, 51);
        break;
    }
    default:
        break;
    }
    // The id is returned even when unknown (nothing stored), so the caller can tell which record
    // changed.
    return id;
}

} // namespace veltrano
