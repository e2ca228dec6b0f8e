// BINR frames of one epoch, built from the project's record encoders.
#include "binr_epoch_encoder.h"

#include <bit>
#include <cmath>
#include <string>

#include "core/geo/units.h"
#include "core/protocols/binr_encoder.h"
#include "core/protocols/little_endian.h"
#include "sim_device.h"

namespace veltrano::sim {

namespace {

uint8_t PvtStatus(FixState s) {
    switch (s) {
    case FixState::Fix3D:
        return 0x01;
    case FixState::Diff3D:
        return 0x09;
    case FixState::RtkFloat:
        return 0x49;
    case FixState::RtkFixed:
        return 0x89;
    case FixState::Old:
    default:
        return 0x00;
    }
}

// Unlike PvtStatus, every state other than RtkFixed, RtkFloat and Old, Diff3D included, gives
// 0x01.
uint8_t HeadingStatus(FixState s) {
    switch (s) {
    case FixState::RtkFixed:
        return 0xC9;
    case FixState::RtkFloat:
        return 0x49;
    case FixState::Old:
        return 0x00;
    default:
        return 0x01;
    }
}

// Only GPS and GLONASS satellites in use are counted. Without a valid fix both DOPs are 99.9.
BinrDop DopOf(const SimEpoch& e) {
    BinrDop dop;
    for (const SimSatellite& s : e.Satellites) {
        if (!s.Used) continue;
        if (s.System == GnssSystem::Gps) ++dop.GpsUsed;
        if (s.System == GnssSystem::Glonass) ++dop.GlonassUsed;
    }
    dop.Hdop = static_cast<float>(e.Valid() ? e.Hdop : 99.9);
    dop.Vdop = static_cast<float>(e.Valid() ? e.Vdop : 99.9);
    return dop;
}

// The satellite's system in the system flags and, when used, in its system's used mask.
void MarkSystem(BinrPvtStatus& st, const SimSatellite& s) {
    // A number outside 1 to 32 gives bit 0, so the satellite only marks its system. BeiDou marks
    // nothing.
    const uint32_t bit = (s.Number >= 1 && s.Number <= 32) ? 1u << (s.Number - 1) : 0;
    switch (s.System) {
    case GnssSystem::Gps:
        st.SystemFlags |= 0x02;
        if (s.Used) st.GpsUsedMask |= bit;
        break;
    case GnssSystem::Glonass:
        st.SystemFlags |= 0x04;
        if (s.Used) st.GlonassUsedMask |= bit;
        break;
    case GnssSystem::Galileo:
        st.SystemFlags |= 0x10;
        if (s.Used) st.GalileoUsedMask |= bit;
        break;
    case GnssSystem::Sbas:
        st.SystemFlags |= 0x08;
        break;
    default:
        break;
    }
}

// A rejected GPS, GLONASS or Galileo satellite joins the bad list while it has room.
void AddRejected(BinrPvtStatus& st, const SimSatellite& s) {
    // The list keeps the first kBinrMaxEntries rejected satellites in epoch order; later ones are
    // not recorded.
    if (!s.Rejected || st.Count >= kBinrMaxEntries || s.System == GnssSystem::Beidou ||
        s.System == GnssSystem::Sbas)
        return;
    // The ID is offset by system: GPS 7 gives 7, GLONASS 7 gives 71, and Galileo 7 gives 167.
    const int base = s.System == GnssSystem::Gps ? 0 : s.System == GnssSystem::Glonass ? 64 : 160;
    st.BadSatId[st.Count] = static_cast<uint8_t>(base + s.Number);
    // The value field carries the raw bits of the L1 S/N as a 32-bit float.
    st.BadSatValue[st.Count] = std::bit_cast<uint32_t>(static_cast<float>(s.SnrL1));
    ++st.Count;
}

BinrPvtStatus StatusOf(const SimEpoch& e) {
    BinrPvtStatus st;
    const bool valid = e.Valid();
    // 0x11 is set only with a valid fix and 0x08 only when differential; both can be set together.
    st.PvtFlags = static_cast<uint8_t>((valid ? 0x11 : 0) | (e.Differential() ? 0x08 : 0));
    st.MaskFlags = 0x40; // the Galileo mask is filled
    for (const SimSatellite& s : e.Satellites) {
        MarkSystem(st, s);
        AddRejected(st, s);
    }
    if (valid) st.SystemFlags |= 0x80;
    return st;
}

BinrSatellites SatellitesOf(const SimEpoch& e) {
    BinrSatellites list;
    for (const SimSatellite& s : e.Satellites) {
        // BeiDou satellites are skipped, and once the list is full all later satellites are
        // skipped too.
        if (s.System == GnssSystem::Beidou || list.Count == kBinrMaxEntries) continue;
        BinrSatellite& r = list.Items[list.Count++];
        // GPS maps to 1, GLONASS to 2 and SBAS to 4; Galileo, the only other system reaching here,
        // maps to 8.
        r.System = s.System == GnssSystem::Gps       ? 1
                   : s.System == GnssSystem::Glonass ? 2
                   : s.System == GnssSystem::Sbas    ? 4
                                                     : 8;
        r.Number = s.Number;
        // Whole degrees here, unlike BINR2's tenths. An azimuth of 359.6 rounds to 360, and the
        // modulo makes it 0.
        r.Elevation = static_cast<int8_t>(std::lround(s.Elevation));
        r.Azimuth = static_cast<uint16_t>(std::lround(s.Azimuth) % 360);
        r.Snr = static_cast<uint8_t>(std::lround(s.SnrL1));
    }
    return list;
}

BinrHeading HeadingOf(const SimEpoch& e) {
    BinrHeading h;
    h.Heading = static_cast<float>(e.Heading * kDegToRad);
    h.Pitch = static_cast<float>(e.Pitch * kDegToRad);
    h.HeadingStatus = HeadingStatus(e.State);
    return h;
}

// Latitude and longitude go out in radians, and the time of week is the millisecond count as a
// double.
BinrPvt PvtOf(const SimEpoch& e) {
    BinrPvt p;
    p.Latitude = e.Latitude * kDegToRad;
    p.Longitude = e.Longitude * kDegToRad;
    p.Height = e.Height;
    // One figure from both horizontal RMS values: 3 m and 4 m give 5 m.
    p.RmsError = static_cast<float>(std::hypot(e.RmsLat, e.RmsLon));
    p.TimeOfWeek = static_cast<double>(e.TimeOfWeekMs);
    // Week 2300 goes out as 252.
    p.Week = static_cast<int16_t>(e.GpsWeek % 1024); // the week goes out modulo 1024
    p.VelNorth = e.VelNorth;
    p.VelEast = e.VelEast;
    p.VelUp = e.VelUp;
    p.Status = PvtStatus(e.State);
    return p;
}

} // namespace

Bytes BinrEpochEncoder::Frame(uint8_t id, const Bytes& body) {
    Bytes frame;
    AppendBinrFrame(frame, id, body, true);
    return frame;
}

// The text has the form "NAME MAJOR.MINOR BUILD", built from the device constants.
Bytes BinrEpochEncoder::VersionFrame() {
    const std::string text =
        std::string(kDeviceName) + " " + kVersionMajor + "." + kVersionMinor + " " + kBuildText;
    return Frame(kBinrVersionMessage, EncodeBinrVersion(text));
}

// The 16-byte body holds the time of week at 0, the epoch index at 4, the satellite count at 8 and
// HDOP as a float at 12. Bytes 10 and 11 stay 0.
Bytes BinrEpochEncoder::DebugFrame(const SimEpoch& e) {
    Bytes body(16, 0);
    le::PutU32(&body[0], static_cast<uint32_t>(e.TimeOfWeekMs));
    le::PutU32(&body[4], static_cast<uint32_t>(e.Index));
    body[8] = static_cast<uint8_t>(e.Satellites.size());
    body[9] = 0x10; // raw data often holds DLE bytes: they must arrive stuffed
    le::PutF32(&body[12], static_cast<float>(e.Hdop));
    return Frame(0xF4, body);
}

// PVT output produces two frames, DOP first and PVT last. Status, satellites (whole seconds only)
// and heading go between them.
void BinrEpochEncoder::AppendEpoch(const SimEpoch& e, uint8_t outputs, std::vector<Bytes>& frames) {
    if (outputs & kBinrOutPvt) frames.push_back(Frame(kBinrDopMessage, EncodeBinrDop(DopOf(e))));
    if (outputs & kBinrOutStatus)
        frames.push_back(Frame(kBinrPvtStatusMessage, EncodeBinrPvtStatus(StatusOf(e))));
    if ((outputs & kBinrOutSatellites) && e.WholeSecond)
        frames.push_back(Frame(kBinrSatellitesMessage, EncodeBinrSatellites(SatellitesOf(e))));
    if (outputs & kBinrOutHeading)
        frames.push_back(Frame(kBinrHeadingMessage, EncodeBinrHeading(HeadingOf(e))));
    if (outputs & kBinrOutPvt) frames.push_back(Frame(kBinrPvtMessage, EncodeBinrPvt(PvtOf(e))));
}

} // namespace veltrano::sim
