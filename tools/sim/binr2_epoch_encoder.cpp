// BINR2 frames of one epoch, built from the project's payload encoders.
#include "binr2_epoch_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/protocols/binr2_encoder.h"
#include "sim_device.h"

namespace veltrano::sim {

namespace {

// A value in fine units split into the main field (units of `ratio` fine units) and the
// remainder that goes into the extension's int8 byte.
struct Split {
    // Whole units of `ratio` fine units, rounded half away from zero.
    int64_t Main;
    // The remainder in fine units, from -50 to 50 when ratio is 100.
    int8_t Fine;
};
// Example: a latitude of 55.123456789 with fineUnit 1e-9 gives total 55123456789. Adding 50 and
// dividing by 100 gives Main 551234568, and Fine is 55123456789 - 55123456800 = -11.
Split SplitFine(double value, double fineUnit, int64_t ratio) {
    const int64_t total = std::llround(value / fineUnit);
    const int64_t main = (total >= 0 ? total + ratio / 2 : total - ratio / 2) / ratio;
    return {main, static_cast<int8_t>(total - main * ratio)};
}

// Each system bit is set as soon as any satellite of that system is listed, used or not. The
// fix-state bits come only from RtkFloat and RtkFixed.
uint32_t Status(const SimEpoch& e) {
    uint32_t s = 0;
    if (e.Valid()) s |= 0x01 | 0x10 | 0x8000; // obs, raim, rms
    if (e.Differential()) s |= 0x08;
    if (e.State == FixState::RtkFloat) s |= 1u << 18;
    if (e.State == FixState::RtkFixed) s |= 1u << 19;
    for (const SimSatellite& sat : e.Satellites) {
        switch (sat.System) {
        case GnssSystem::Gps:
            s |= 1u << 9;
            break;
        case GnssSystem::Glonass:
            s |= 1u << 10;
            break;
        case GnssSystem::Sbas:
            s |= 1u << 11;
            break;
        case GnssSystem::Galileo:
            s |= 1u << 12;
            break;
        case GnssSystem::Beidou:
            s |= 1u << 17;
            break;
        }
    }
    return s;
}

uint8_t SignalSystem(GnssSystem s) {
    switch (s) {
    case GnssSystem::Glonass:
        return 1;
    case GnssSystem::Gps:
        return 2;
    case GnssSystem::Sbas:
        return 3;
    case GnssSystem::Galileo:
        return 4;
    case GnssSystem::Beidou:
    default:
        return 5;
    }
}

// Copies at most N - 1 characters, so a longer text is cut and the array's last element is not
// written here.
template <size_t N> void SetText(std::array<char, N>& to, const char* text) {
    std::strncpy(to.data(), text, N - 1);
}

// The used satellites of each system.
void CountUsed(const SimEpoch& e, Binr2Pvt& p) {
    for (const SimSatellite& s : e.Satellites) {
        if (!s.Used) continue;
        if (s.System == GnssSystem::Gps) ++p.GpsUsed;
        if (s.System == GnssSystem::Glonass) ++p.GlonassUsed;
        if (s.System == GnssSystem::Galileo) ++p.GalileoUsed;
        if (s.System == GnssSystem::Beidou) ++p.BeidouUsed;
    }
}

// Each Split gives the coarse field its Main and the extension its Fine, so coarse and fine
// together carry the full fine resolution.
Binr2Pvt PvtOf(const SimEpoch& e) {
    Binr2Pvt p;
    p.TimeOfWeek = static_cast<int32_t>(e.TimeOfWeekMs);
    const Split lat = SplitFine(e.Latitude, 1e-9, 100);
    const Split lon = SplitFine(e.Longitude, 1e-9, 100);
    const Split height = SplitFine(e.Height, 1e-4, 100);
    const Split rmsLat = SplitFine(e.RmsLat, 1e-3, 100);
    const Split rmsLon = SplitFine(e.RmsLon, 1e-3, 100);
    const Split vn = SplitFine(e.VelNorth, 1e-4, 100);
    const Split ve = SplitFine(e.VelEast, 1e-4, 100);
    const Split vu = SplitFine(e.VelUp, 1e-4, 100);
    p.Latitude = static_cast<int32_t>(lat.Main);
    p.Longitude = static_cast<int32_t>(lon.Main);
    p.Height = static_cast<int32_t>(height.Main);
    p.GeoidSeparation = static_cast<int16_t>(std::lround(e.GeoidSeparation * 100));
    // The RMS fields are unsigned 16-bit, so negative values become 0 and larger ones 65535.
    p.RmsLat = static_cast<uint16_t>(std::clamp<int64_t>(rmsLat.Main, 0, 65535));
    p.RmsLon = static_cast<uint16_t>(std::clamp<int64_t>(rmsLon.Main, 0, 65535));
    p.VelNorth = static_cast<int32_t>(vn.Main);
    p.VelEast = static_cast<int32_t>(ve.Main);
    p.VelUp = static_cast<int32_t>(vu.Main);
    // Without a valid fix the DOPs go out as 25.5, which after the ×10 scaling is 255, the top of
    // the byte.
    const double hdop = e.Valid() ? e.Hdop : 25.5;
    const double vdop = e.Valid() ? e.Vdop : 25.5;
    p.Hdop = static_cast<uint8_t>(std::clamp<long>(std::lround(hdop * 10), 0, 255));
    p.Vdop = static_cast<uint8_t>(std::clamp<long>(std::lround(vdop * 10), 0, 255));
    p.Status = Status(e);
    CountUsed(e, p);
    p.ExtFlags = static_cast<uint8_t>(0x01 | (e.Differential() ? 0x02 : 0));
    // The sixth extension slot is always written as 0.
    p.Fine = {lat.Fine, lon.Fine, height.Fine, rmsLat.Fine, rmsLon.Fine,
              0,        vn.Fine,  ve.Fine,     vu.Fine};
    p.DiffAge = static_cast<uint16_t>(std::lround(e.DiffAge * 10));
    return p;
}

// Satellites numbered outside 1 to 32, and SBAS satellites, are left out of every mask. Number n
// sets bit n - 1, so GPS 5 sets 0x10.
Binr2SatMasks MasksOf(const SimEpoch& e) {
    Binr2SatMasks m;
    m.UsedFlags = m.BadFlags = 0x1B; // GLONASS, GPS, Galileo, BeiDou
    for (const SimSatellite& s : e.Satellites) {
        if (s.Number < 1 || s.Number > 32) continue;
        const uint32_t bit = 1u << (s.Number - 1);
        uint32_t* used = nullptr;
        uint32_t* bad = nullptr;
        switch (s.System) {
        case GnssSystem::Gps:
            used = &m.GpsUsedMask, bad = &m.GpsBadMask;
            break;
        case GnssSystem::Glonass:
            used = &m.GlonassUsedMask, bad = &m.GlonassBadMask;
            break;
        case GnssSystem::Galileo:
            // Only the first word of the Galileo masks is filled.
            used = &m.GalileoUsedMask[0], bad = &m.GalileoBadMask[0];
            break;
        case GnssSystem::Beidou:
            used = &m.BeidouUsedMask, bad = &m.BeidouBadMask;
            break;
        default:
            continue;
        }
        if (s.Used) *used |= bit;
        if (s.Rejected) *bad |= bit;
    }
    return m;
}

// Satellites past kBinr2MaxSatellites are dropped. Angles and S/N go out in tenths.
Binr2Satellites SatellitesOf(const SimEpoch& e) {
    Binr2Satellites list;
    for (const SimSatellite& s : e.Satellites) {
        if (list.Count == kBinr2MaxSatellites) break;
        Binr2Satellite& r = list.Items[list.Count++];
        r.SignalType = SignalSystem(s.System);
        r.Number = s.Number;
        r.Elevation = static_cast<uint16_t>(std::lround(s.Elevation * 10));
        // The modulo keeps an azimuth that rounds to 360.0 degrees in range: 359.96 gives 3600,
        // which becomes 0.
        r.Azimuth = static_cast<uint16_t>(std::lround(s.Azimuth * 10) % 3600);
        r.Snr = static_cast<uint16_t>(std::lround(s.SnrL1 * 10));
        if (s.SnrL2 > 0) {
            // The second signal keeps the system code with 0x08 added, so GLONASS 1 becomes 0x09.
            // It is written only when an L2 S/N is present.
            r.Further[0].SignalType = static_cast<uint8_t>(0x08 | r.SignalType);
            r.Further[0].Snr = static_cast<uint16_t>(std::lround(s.SnrL2 * 10));
        }
    }
    return list;
}

Binr2Time TimeOf(const SimEpoch& e) {
    Binr2Time t;
    // The time is always marked valid, whatever the fix state.
    t.TimeValid = 1;
    t.Year = static_cast<uint16_t>(e.Year);
    t.Month = static_cast<uint8_t>(e.Month);
    t.Day = static_cast<uint8_t>(e.Day);
    t.Hour = static_cast<uint8_t>(e.Hour);
    t.Minute = static_cast<uint8_t>(e.Minute);
    t.Second = static_cast<uint8_t>(e.Second);
    t.Millisecond = static_cast<uint16_t>(e.Millisecond);
    return t;
}

} // namespace

Bytes Binr2EpochEncoder::Frame(const Bytes& payload) {
    Bytes frame;
    AppendBinr2Frame(frame, payload);
    return frame;
}

Bytes Binr2EpochEncoder::VersionFrame() {
    Binr2Version v;
    SetText(v.DeviceName, kDeviceName);
    SetText(v.VersionMajor, kVersionMajor);
    SetText(v.VersionMinor, kVersionMinor);
    SetText(v.BuildText, kBuildText);
    return Frame(EncodeBinr2Version(v));
}

Bytes Binr2EpochEncoder::ReplyFrame(uint8_t code) {
    return Frame(EncodeBinr2Reply({code, 0}));
}

// After the ID come four little-endian bytes of the time of week and the full satellite count.
// Then number and rounded L1 S/N pairs follow until the payload reaches 40 bytes. That allows at
// most 17 pairs, so the count byte can exceed the pairs written.
Bytes Binr2EpochEncoder::DebugFrame(const SimEpoch& e, uint8_t id) {
    Bytes payload{id};
    for (int i = 0; i < 4; ++i)
        payload.push_back(static_cast<uint8_t>(e.TimeOfWeekMs >> (8 * i)));
    payload.push_back(static_cast<uint8_t>(e.Satellites.size()));
    for (const SimSatellite& s : e.Satellites) {
        if (payload.size() >= 40) break;
        payload.push_back(s.Number);
        payload.push_back(static_cast<uint8_t>(std::lround(s.SnrL1)));
    }
    return Frame(payload);
}

// Frames are appended in a fixed order: PVT, masks, satellites, then time. The satellite list goes
// out only on whole-second epochs, and the masks carry the epoch's time of week.
void Binr2EpochEncoder::AppendEpoch(const SimEpoch& e, const Selection& what,
                                    std::vector<Bytes>& frames) {
    if (what.Pvt) frames.push_back(Frame(EncodeBinr2Pvt(PvtOf(e))));
    if (what.Masks)
        frames.push_back(
            Frame(EncodeBinr2SatMasks(MasksOf(e), static_cast<int32_t>(e.TimeOfWeekMs))));
    if (what.Satellites && e.WholeSecond)
        frames.push_back(Frame(EncodeBinr2Satellites(SatellitesOf(e))));
    if (what.Time) frames.push_back(Frame(EncodeBinr2Time(TimeOf(e))));
}

} // namespace veltrano::sim
