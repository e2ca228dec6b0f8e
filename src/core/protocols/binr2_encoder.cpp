// Encoding of BINR2 payloads, little-endian integers.
#include "core/protocols/binr2_encoder.h"

#include <algorithm>
#include <cstring>

#include "core/protocols/little_endian.h"

namespace veltrano {

namespace {
// Copies at most `room` characters and stops at the first zero, writing no terminator of its own;
// the zero-filled payload supplies the padding and terminator.
void PutText(uint8_t* to, const char* text, size_t room) {
    std::memcpy(to, text, strnlen(text, room));
}
} // namespace

Bytes EncodeBinr2Reply(const Binr2Reply& r) {
    // Three bytes: the ID, then both fields as they stand.
    return {0x80, r.ReplyCode, r.Spare};
}

Bytes EncodeBinr2Pvt(const Binr2Pvt& p) {
    // Offsets below are relative to m, the first body byte; the unwritten body bytes 4..14,
    // 33..34, 49 and 57 stay zero.
    Bytes b(1 + 59, 0);
    b[0] = 0x90;
    uint8_t* m = &b[1];
    // Signed fields are cast to unsigned so their two's-complement bits go out unchanged; a
    // latitude of -1 writes FF FF FF FF.
    le::PutU32(m + 0, static_cast<uint32_t>(p.TimeOfWeek));
    le::PutU32(m + 15, static_cast<uint32_t>(p.Latitude));
    le::PutU32(m + 19, static_cast<uint32_t>(p.Longitude));
    le::PutU32(m + 23, static_cast<uint32_t>(p.Height));
    le::PutU16(m + 27, static_cast<uint16_t>(p.GeoidSeparation));
    le::PutU16(m + 29, p.RmsLat);
    le::PutU16(m + 31, p.RmsLon);
    le::PutU32(m + 35, static_cast<uint32_t>(p.VelNorth));
    le::PutU32(m + 39, static_cast<uint32_t>(p.VelEast));
    le::PutU32(m + 43, static_cast<uint32_t>(p.VelUp));
    m[47] = p.Hdop;
    m[48] = p.Vdop;
    le::PutU32(m + 50, p.Status);
    m[54] = p.GpsUsed;
    m[55] = p.GlonassUsed;
    m[56] = p.GalileoUsed;
    m[58] = p.BeidouUsed;
    // Any non-zero ExtFlags appends the flag byte, even when neither bit 0 nor bit 1 is set. With
    // ExtFlags 3 the payload grows from 60 to 72 bytes: 60 + 1 + 9 + 2.
    if (p.ExtFlags != 0) {
        b.push_back(p.ExtFlags);
        if (p.ExtFlags & 0x01)
            for (const int8_t f : p.Fine)
                b.push_back(static_cast<uint8_t>(f));
        if (p.ExtFlags & 0x02) {
            // DiffAge goes low byte first, like the other little-endian fields.
            b.push_back(static_cast<uint8_t>(p.DiffAge & 0xFF));
            b.push_back(static_cast<uint8_t>(p.DiffAge >> 8));
        }
    }
    return b;
}

Bytes EncodeBinr2SatMasks(const Binr2SatMasks& s, std::optional<int32_t> time) {
    Bytes b{0xA1};
    // Appends a little-endian 32-bit value. The payload size depends on the flags, so this appends
    // rather than writing at fixed offsets.
    auto put32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    if (time) put32(static_cast<uint32_t>(*time));
    b.push_back(s.UsedFlags);
    b.push_back(s.BadFlags);
    // Masks follow in a fixed order: GLONASS, GPS, Galileo (two words each), BeiDou; used comes
    // before bad. Bit 0x04 selects nothing. For example, UsedFlags 0x02, BadFlags 0 and no time
    // gives 1 + 2 + 4 = 7 bytes.
    if (s.UsedFlags & 0x01) put32(s.GlonassUsedMask);
    if (s.BadFlags & 0x01) put32(s.GlonassBadMask);
    if (s.UsedFlags & 0x02) put32(s.GpsUsedMask);
    if (s.BadFlags & 0x02) put32(s.GpsBadMask);
    if (s.UsedFlags & 0x08) {
        put32(s.GalileoUsedMask[0]);
        put32(s.GalileoUsedMask[1]);
    }
    if (s.BadFlags & 0x08) {
        put32(s.GalileoBadMask[0]);
        put32(s.GalileoBadMask[1]);
    }
    if (s.UsedFlags & 0x10) put32(s.BeidouUsedMask);
    if (s.BadFlags & 0x10) put32(s.BeidouBadMask);
    return b;
}

Bytes EncodeBinr2Satellites(const Binr2Satellites& list) {
    Bytes b{0xA0};
    for (size_t i = 0; i < list.Count; ++i) {
        const Binr2Satellite& s = list.Items[i];
        // The primary record has 9 bytes: type, number, a zero byte 2, then elevation, azimuth and
        // SNR as LE16 at 3, 5 and 7.
        uint8_t r[9] = {s.SignalType, s.Number, 0};
        le::PutU16(r + 3, s.Elevation);
        le::PutU16(r + 5, s.Azimuth);
        le::PutU16(r + 7, s.Snr);
        b.insert(b.end(), r, r + 9);
        // Only groups 0..2 are looked at and written; groups 3..5 never reach the wire.
        const bool further = std::any_of(s.Further.begin(), s.Further.begin() + 3,
                                         [](const Binr2Signal& g) { return g.SignalType != 0; });
        if (further) {
            uint8_t f[9] = {};
            // Each group takes 3 bytes, the type then its SNR, at offsets 0, 3 and 6. A group with
            // type 0 still writes its SNR.
            for (size_t g = 0; g < 3; ++g) {
                f[3 * g] = s.Further[g].SignalType;
                le::PutU16(f + 3 * g + 1, s.Further[g].Snr);
            }
            f[0] &= 0xF8; // a further-signals record has system bits 0
            b.insert(b.end(), f, f + 9);
        }
    }
    return b;
}

Bytes EncodeBinr2Time(const Binr2Time& t) {
    // Ten body bytes: validity, year LE16, month, day, hour, minute, second and milliseconds LE16
    // in b[9..10].
    Bytes b(1 + 10, 0);
    b[0] = 0xB5;
    b[1] = t.TimeValid;
    le::PutU16(&b[2], t.Year);
    b[4] = t.Month;
    b[5] = t.Day;
    b[6] = t.Hour;
    b[7] = t.Minute;
    b[8] = t.Second;
    le::PutU16(&b[9], t.Millisecond);
    return b;
}

Bytes EncodeBinr2Version(const Binr2Version& v) {
    // Body byte 0 (b[1]) stays zero. Each room is its array size minus one, so a text fills at
    // most its slot and the next field begins right after it.
    Bytes b(1 + 64, 0);
    b[0] = 0xC0;
    PutText(&b[2], v.DeviceName.data(), 6);
    PutText(&b[8], v.VersionMajor.data(), 3);
    PutText(&b[11], v.VersionMinor.data(), 3);
    PutText(&b[14], v.BuildText.data(), 50); // keep the body's last byte as the terminator
    return b;
}

} // namespace veltrano
