// Small hand-built BINR and BINR2 recordings: a few epochs of every message the stores keep,
// with junk between frames and one damaged frame, so that tools see errors too.
#pragma once

#include <cmath>
#include <cstdio>

#include "core/geo/units.h"
#include "core/protocols/binr2_encoder.h"
#include "core/protocols/binr_encoder.h"

namespace veltrano::test {

// Frames follow one another in the order written here: a version frame, then per epoch DOP, PVT
// status, PVT and satellites frames, with one junk byte after each epoch and the damaged frame
// last.
inline Bytes HandBuiltBinr() {
    Bytes out = {0x00, 0x55, 0x10, 0x03}; // junk before the first frame
    AppendBinrFrame(out, kBinrVersionMessage, EncodeBinrVersion("ZRK24 01.23 build 45"), true);
    // Three epochs, 200 ms apart in time of week. Each epoch moves the position by 1e-6 degree in
    // latitude and -2e-6 degree in longitude, so the stores see three distinct points.
    for (int epoch = 0; epoch < 3; ++epoch) {
        const double t = 3 * 86400000.0 + 45296000.0 + 200.0 * epoch; // Wednesday 12:34:56.000
        BinrPvt p;
        p.Latitude = (55.75 + 1e-6 * epoch) * kDegToRad;
        p.Longitude = (37.6 - 2e-6 * epoch) * kDegToRad;
        p.Height = 150.0 + 0.1 * epoch;
        p.RmsError = 1.25f;
        p.TimeOfWeek = t;
        p.Week = 1000;
        p.VelNorth = 0.5;
        p.VelEast = 0.5;
        // Only epoch 2 adds bit 0x80 to the status, so the last epoch differs from the first two.
        p.Status = epoch == 2 ? 0x89 : 0x09;
        AppendBinrFrame(out, kBinrDopMessage, EncodeBinrDop({6, 4, 0.9f, 1.4f}), true);
        BinrPvtStatus s;
        s.GpsUsedMask = 0x0000A0F1u;
        s.GlonassUsedMask = 0x00000013u;
        s.Count = 1;
        s.BadSatId[0] = 12;
        AppendBinrFrame(out, kBinrPvtStatusMessage, EncodeBinrPvtStatus(s), true);
        // one frame without trailer
        AppendBinrFrame(out, kBinrPvtMessage, EncodeBinrPvt(p), epoch != 1);
        BinrSatellites list;
        list.Count = 6;
        // Items 0 to 3 get 1 in their first field and items 4 and 5 get 2. The second field runs
        // 1, 4, 7, 10, 13, 16 and the fourth runs 0 to 300 in steps of 60.
        for (int i = 0; i < 6; ++i)
            list.Items[i] = {static_cast<uint8_t>(i < 4 ? 1 : 2), static_cast<uint8_t>(i * 3 + 1),
                             static_cast<int8_t>(10 * i + 5), static_cast<uint16_t>(60 * i),
                             static_cast<uint8_t>(35 + i)};
        AppendBinrFrame(out, kBinrSatellitesMessage, EncodeBinrSatellites(list), true);
        out.push_back(0x42); // junk between epochs
    }
    // The frame is built in its own buffer so that index 4 counts from the start of this frame,
    // not from the start of the whole recording.
    Bytes damaged;
    AppendBinrFrame(damaged, kBinrDopMessage, EncodeBinrDop({1, 1, 1.0f, 1.0f}), true);
    damaged[4] ^= 0x01; // body changed after the CRC was computed
    out.insert(out.end(), damaged.begin(), damaged.end());
    return out;
}

inline Bytes HandBuiltBinr2() {
    Bytes out = {0x01, 0x02}; // junk: two errors
    Binr2Version v;
    // snprintf cuts each text to fit its fixed array and always ends it with a null byte.
    std::snprintf(v.DeviceName.data(), v.DeviceName.size(), "ZRK2");
    std::snprintf(v.VersionMajor.data(), v.VersionMajor.size(), "03");
    std::snprintf(v.VersionMinor.data(), v.VersionMinor.size(), "17");
    std::snprintf(v.BuildText.data(), v.BuildText.size(), "b512");
    AppendBinr2Frame(out, EncodeBinr2Version(v));
    // Three epochs, 100 ms apart. Each epoch writes PVT, satellite masks, satellites and time
    // frames, in that order.
    for (int epoch = 0; epoch < 3; ++epoch) {
        Binr2Pvt p;
        p.TimeOfWeek = 3 * 86400000 + 45296000 + 100 * epoch;
        p.Latitude = 557500000 + 10 * epoch;
        p.Longitude = 376000000 - 20 * epoch;
        p.Height = 16500;
        p.GeoidSeparation = 1500;
        p.RmsLat = 12;
        p.RmsLon = 16;
        p.VelNorth = 50;
        p.VelEast = -50;
        p.Hdop = 8;
        p.Vdop = 13;
        // Only epoch 0 has status 0x2009; epochs 1 and 2 share 0x80009.
        p.Status = epoch == 0 ? 0x2009u : 0x80009u;
        p.GpsUsed = 7;
        p.GlonassUsed = 5;
        p.ExtFlags = 0x03;
        p.Fine = {12, -34, 56, 1, 2, 0, 3, 4, 5};
        p.DiffAge = 25;
        AppendBinr2Frame(out, EncodeBinr2Pvt(p));
        Binr2SatMasks m;
        m.UsedFlags = 0x03;
        m.GpsUsedMask = 0x000000F3u;
        m.GlonassUsedMask = 0x00000106u;
        // The masks carry this epoch's time of week, which ties them to the PVT frame just
        // written.
        AppendBinr2Frame(out, EncodeBinr2SatMasks(m, p.TimeOfWeek));
        Binr2Satellites list;
        list.Count = 5;
        // Items 0 to 2 get signal type 2 and items 3 and 4 get type 1. Numbers run 1, 3, 5, 7, 9
        // and SNR runs 380 to 420. Only item 0 fills a Further entry.
        for (int i = 0; i < 5; ++i) {
            Binr2Satellite& s = list.Items[i];
            s.SignalType = static_cast<uint8_t>(i < 3 ? 2 : 1);
            s.Number = static_cast<uint8_t>(2 * i + 1);
            s.Elevation = static_cast<uint16_t>(100 * i + 55);
            s.Azimuth = static_cast<uint16_t>(700 * i + 5);
            s.Snr = static_cast<uint16_t>(380 + 10 * i);
            if (i == 0) s.Further[0] = {0x0A, 351};
        }
        AppendBinr2Frame(out, EncodeBinr2Satellites(list));
        // The last field steps 0, 100, 200, matching the 100 ms step of this stream's PVT time of
        // week.
        AppendBinr2Frame(out,
                         EncodeBinr2Time({1, 2018, 10, 24, 12, 34, static_cast<uint8_t>(56 - 18),
                                          static_cast<uint16_t>(100 * epoch)}));
    }
    return out;
}

} // namespace veltrano::test
