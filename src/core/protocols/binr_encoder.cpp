// Encoding of BINR record bodies, little-endian, the time of week as 80-bit extended.
#include "core/protocols/binr_encoder.h"

#include <algorithm>

#include "core/protocols/little_endian.h"

namespace veltrano {

Bytes EncodeBinrPvt(const BinrPvt& p) {
    // Only the body is built, without the ID. Its offsets match what StorePvt reads, and bytes
    // 64..67 stay zero.
    Bytes b(69, 0);
    le::PutF64(&b[0], p.Latitude);
    le::PutF64(&b[8], p.Longitude);
    le::PutF64(&b[16], p.Height);
    le::PutF32(&b[24], p.RmsError);
    le::PutF80(&b[28], p.TimeOfWeek);
    // The cast keeps the week's bits; the decoder reads them back as signed 16-bit.
    le::PutU16(&b[38], static_cast<uint16_t>(p.Week));
    le::PutF64(&b[40], p.VelNorth);
    le::PutF64(&b[48], p.VelEast);
    le::PutF64(&b[56], p.VelUp);
    b[68] = p.Status;
    return b;
}

Bytes EncodeBinrHeading(const BinrHeading& h) {
    // Only the fields StoreMessage reads are set; bytes 0..25 stay zero.
    Bytes b(35, 0);
    le::PutF32(&b[26], h.Heading);
    le::PutF32(&b[30], h.Pitch);
    b[34] = h.HeadingStatus;
    return b;
}

Bytes EncodeBinrDop(const BinrDop& d) {
    Bytes b(10, 0);
    b[0] = d.GpsUsed;
    b[1] = d.GlonassUsed;
    le::PutF32(&b[2], d.Hdop);
    le::PutF32(&b[6], d.Vdop);
    return b;
}

Bytes EncodeBinrVersion(std::string_view text) {
    Bytes b(76, 0);
    // At most 74 characters go in from byte 1, so byte 75 always stays zero and the decoder's
    // 75-byte scan finds a terminator.
    std::copy_n(text.begin(), std::min<size_t>(text.size(), 74), b.begin() + 1);
    return b;
}

Bytes EncodeBinrPvtStatus(const BinrPvtStatus& s) {
    // Size follows Count: Count 3 gives 16 + 15 = 31 bytes. Byte 2 stays zero.
    Bytes b(16 + 5u * s.Count, 0);
    b[0] = s.PvtFlags;
    b[1] = s.SystemFlags;
    b[3] = s.MaskFlags;
    le::PutU32(&b[4], s.GpsUsedMask);
    le::PutU32(&b[8], s.GlonassUsedMask);
    le::PutU32(&b[12], s.GalileoUsedMask);
    for (size_t i = 0; i < s.Count; ++i) {
        b[16 + 5 * i] = s.BadSatId[i];
        le::PutU32(&b[17 + 5 * i], s.BadSatValue[i]);
    }
    return b;
}

Bytes EncodeBinrSatellites(const BinrSatellites& list) {
    Bytes b(size_t{7} * list.Count, 0);
    for (size_t i = 0; i < list.Count; ++i) {
        const BinrSatellite& s = list.Items[i];
        uint8_t* r = &b[7 * i];
        r[0] = s.System;
        r[1] = s.Number;
        // The cast to uint8_t keeps the sign bits, and the decoder's int8_t read restores a
        // negative elevation.
        r[3] = static_cast<uint8_t>(s.Elevation);
        le::PutU16(r + 4, s.Azimuth);
        r[6] = s.Snr;
    }
    return b;
}

} // namespace veltrano
