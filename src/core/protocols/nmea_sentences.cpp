// Formatting of the NMEA sentences generated from binary messages.
#include "core/protocols/nmea_sentences.h"
#include "core/geo/units.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/panels/panel_text.h"
#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr_decoder.h"

namespace veltrano {

namespace {

// Closes the sentence that starts at `start` (its '$') and ends in '*': checksum and CR LF.
void FinishSentence(std::string& out, size_t start) {
    uint8_t sum = 0;
    for (size_t i = start + 1; i + 1 < out.size(); ++i)
        sum ^= static_cast<uint8_t>(out[i]);
    out += FormatText("%02X\r\n", sum);
}

// Degrees x 100 plus minutes, as NMEA writes an angle (unsigned: the hemisphere letter carries
// the sign). Minutes that would print as 60.00000 at five decimals carry into the degrees.
double DegreesMinutes(double degrees) {
    const double whole = std::trunc(degrees);
    const double value = std::fabs(whole + (degrees - whole) * 0.6) * 100.0;
    return value - std::fabs(whole) * 100.0 >= 59.999995 ? (std::fabs(whole) + 1.0) * 100.0 : value;
}

struct Angles {
    double LatDm, LonDm;
    char NorthSouth, EastWest;
};

struct Motion {
    double Knots, Course;
};

Motion MotionFrom(float vNorth, float vEast) {
    const double vn = vNorth;
    const double ve = vEast;
    Motion m{};
    m.Knots = std::sqrt(vn * vn + ve * ve) * kKmhPerMs * kKnotsPerKmh;
    if (vn != 0.0 || ve != 0.0) {
        m.Course = std::atan2(ve, vn) * kRadToDeg;
        if (m.Course < 0) m.Course += 360.0;
    }
    return m;
}

char Quality(uint32_t status) {
    if ((status & 0x09) == 0x09) return '2';
    return (status & 0x01) ? '1' : '0';
}

char RmcMode(uint32_t status) {
    if ((status & 0x09) == 0x09) return 'D';
    return (status & 0x01) ? 'A' : 'N';
}

int FixMode(uint32_t status) {
    if (status & 0x02) return 2;
    return (status & 0x01) ? 3 : 1;
}

struct ClockTime {
    int Hours, Minutes;
    double Seconds;
};

// BINR: the time of week is rounded once to whole milliseconds, then split, so that a
// whole-millisecond time prints exactly and seconds never read 60.000.
ClockTime BinrClock(const BinrPvt& pvt) {
    constexpr int64_t kDayMs = 86400000;
    int64_t ms = BinrRoundedTimeOfWeekMs(pvt.TimeOfWeek) % kDayMs;
    if (ms < 0) ms += kDayMs;
    return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
            static_cast<double>(ms % 60000) / 1000.0};
}

ClockTime Binr2Clock(const Binr2Time& t) {
    return {t.Hour, t.Minute, t.Second + t.Millisecond * 0.001};
}

Angles BinrAngles(const BinrPvt& p) {
    return {DegreesMinutes(p.Latitude * kRadToDeg), DegreesMinutes(p.Longitude * kRadToDeg),
            p.Latitude >= 0 ? 'N' : 'S', p.Longitude >= 0 ? 'E' : 'W'};
}

Angles Binr2Angles(const Binr2Pvt& p) {
    const double lat = p.Latitude * 1e-7 + p.Fine[0] * 1e-9;
    const double lon = p.Longitude * 1e-7 + p.Fine[1] * 1e-9;
    return {DegreesMinutes(lat), DegreesMinutes(lon), p.Latitude >= 0 ? 'N' : 'S',
            p.Longitude >= 0 ? 'E' : 'W'};
}

void AppendGga(std::string& out, const ClockTime& t, const Angles& a, uint32_t status, int used,
               double hdop, double altitude, const double* geoid) {
    const size_t start = out.size();
    out += FormatText("$GPGGA,%02d%02d%06.3lf,%010.5lf,%c,%011.5lf,%c,%c,%d,%0.1f,%.1lf,M,",
                      t.Hours, t.Minutes, t.Seconds, a.LatDm, a.NorthSouth, a.LonDm, a.EastWest,
                      Quality(status), used, hdop, altitude);
    if (geoid != nullptr) out += FormatText("%.1f", *geoid);
    out += ",M,,*";
    FinishSentence(out, start);
}

void AppendRmc(std::string& out, const ClockTime& t, const Angles& a, uint32_t status,
               const Motion& m, bool dateKnown, int day, int month, int year) {
    char date[32] = "";
    if (dateKnown) std::snprintf(date, sizeof date, "%02d%02d%02d", day, month, year % 100);
    const size_t start = out.size();
    out += FormatText("$GPRMC,%02d%02d%06.3lf,%c,%010.5lf,%c,%011.5lf,%c,%05.1f,%05.1f,%s,,,%c*",
                      t.Hours, t.Minutes, t.Seconds, (status & 0x01) ? 'A' : 'V', a.LatDm,
                      a.NorthSouth, a.LonDm, a.EastWest, m.Knots, m.Course, date, RmcMode(status));
    FinishSentence(out, start);
}

void AppendGsa(std::string& out, uint32_t gpsMask, uint32_t glonassMask, uint32_t status,
               double hdop, double vdop) {
    std::string list;
    int listed = 0;
    for (int k = 0; k < 32; ++k) {
        if (gpsMask & (1u << k)) {
            list += FormatText("%d,", k + 1);
            ++listed;
        }
    }
    for (int k = 0; k < 24; ++k) {
        if (glonassMask & (1u << k)) {
            list += FormatText("%d,", k + 65);
            ++listed;
        }
    }
    for (; listed < 24; ++listed)
        list += ',';
    const size_t start = out.size();
    out += FormatText("$GPGSA,A,%d,%s,%0.1f,%0.1f*", FixMode(status), list.c_str(), hdop, vdop);
    FinishSentence(out, start);
}

void AppendRms(std::string& out, uint32_t status, double rms) {
    const size_t start = out.size();
    out += FormatText("$PORZD,%c,%.1f*", (status & 0x01) ? 'A' : 'V', rms);
    FinishSentence(out, start);
}

struct GsvEntry {
    int Number, Elevation, Azimuth, Snr;
};

template <typename Entries, typename ToEntry>
void AppendGsv(std::string& out, int count, const Entries& items, ToEntry toEntry) {
    const int sentences = (count + 3) / 4;
    for (int i = 1; i <= sentences; ++i) {
        const size_t start = out.size();
        out += FormatText("$GPGSV,%d,%d,%d", sentences, i, count);
        for (int k = 4 * (i - 1); k < 4 * i && k < count; ++k) {
            const GsvEntry e = toEntry(items[static_cast<size_t>(k)]);
            out += FormatText(",%02d,%02d,%03d,%02d", e.Number, e.Elevation, e.Azimuth, e.Snr);
        }
        out += '*';
        FinishSentence(out, start);
    }
}

} // namespace

void AppendBinrGga(std::string& out, const BinrDecoder& d) {
    const BinrPvt& p = d.Pvt();
    AppendGga(out, BinrClock(p), BinrAngles(p), p.Status, d.Dop().GpsUsed + d.Dop().GlonassUsed,
              d.Dop().Hdop, p.Height, nullptr);
}

void AppendBinrRmc(std::string& out, const BinrDecoder& d) {
    const BinrPvt& p = d.Pvt();
    AppendRmc(out, BinrClock(p), BinrAngles(p), p.Status,
              MotionFrom(static_cast<float>(p.VelNorth), static_cast<float>(p.VelEast)),
              p.Week >= 0, d.Day(), d.Month(), d.Year());
}

void AppendBinrGsa(std::string& out, const BinrDecoder& d) {
    AppendGsa(out, d.PvtStatus().GpsUsedMask, d.PvtStatus().GlonassUsedMask, d.Pvt().Status,
              d.Dop().Hdop, d.Dop().Vdop);
}

void AppendBinrRms(std::string& out, const BinrDecoder& d) {
    AppendRms(out, d.Pvt().Status, d.Pvt().RmsError);
}

void AppendBinrGsv(std::string& out, const BinrDecoder& d) {
    const BinrSatellites& list = d.Satellites();
    AppendGsv(out, list.Count, list.Items, [](const BinrSatellite& s) {
        int number = s.Number;
        if (s.System == 2)
            number += 64;
        else if (s.System == 4)
            number -= 87;
        else if (s.System == 8)
            number += 150;
        return GsvEntry{number, s.Elevation, s.Azimuth, s.Snr};
    });
}

void AppendBinrVersion(std::string& out, const BinrDecoder& d) {
    const BinrVersion& v = d.Version();
    const std::string_view text(v.VersionText.data(), strnlen(v.VersionText.data(), 5));
    const size_t start = out.size();
    out += FormatText("$ALVER,ZRK,%.*s,", static_cast<int>(text.size()), text.data());
    // A zero byte here would end the line early; it is left out.
    for (const size_t i : {7, 8, 10, 11})
        if (v.Body[i] != 0) out += static_cast<char>(v.Body[i]);
    out += '*';
    FinishSentence(out, start);
}

void AppendBinr2Gga(std::string& out, const Binr2Decoder& d) {
    const Binr2Pvt& p = d.Pvt();
    const double altitude = (p.Height - p.GeoidSeparation) * 0.01 + p.Fine[2] * 1e-4;
    const double geoid = p.GeoidSeparation * 0.01;
    AppendGga(out, Binr2Clock(d.Time()), Binr2Angles(p), p.Status, p.GpsUsed + p.GlonassUsed,
              p.Hdop * 0.1, altitude, &geoid);
}

void AppendBinr2Rmc(std::string& out, const Binr2Decoder& d) {
    const Binr2Pvt& p = d.Pvt();
    const Binr2Time& t = d.Time();
    AppendRmc(
        out, Binr2Clock(t), Binr2Angles(p), p.Status,
        MotionFrom(static_cast<float>(p.VelNorth * 0.01), static_cast<float>(p.VelEast * 0.01)),
        t.TimeValid != 0, t.Day, t.Month, t.Year);
}

void AppendBinr2Gsa(std::string& out, const Binr2Decoder& d) {
    const Binr2SatMasks& m = d.SatMasks();
    const Binr2Pvt& p = d.Pvt();
    AppendGsa(out, (m.UsedFlags & 0x02) ? m.GpsUsedMask : 0,
              (m.UsedFlags & 0x01) ? m.GlonassUsedMask : 0, p.Status, p.Hdop * 0.1, p.Vdop * 0.1);
}

void AppendBinr2Rms(std::string& out, const Binr2Decoder& d) {
    const float lat = static_cast<float>(d.Pvt().RmsLat * 0.1);
    const float lon = static_cast<float>(d.Pvt().RmsLon * 0.1);
    AppendRms(out, d.Pvt().Status, std::sqrt(lat * lat + lon * lon));
}

void AppendBinr2Gsv(std::string& out, const Binr2Decoder& d) {
    const Binr2Satellites& list = d.Satellites();
    AppendGsv(out, list.Count, list.Items, [](const Binr2Satellite& s) {
        int number = s.Number;
        if (s.SignalType == 1 || s.SignalType == 6)
            number += 64;
        else if (s.SignalType == 3)
            number -= 87;
        else if (s.SignalType == 4)
            number += 150;
        return GsvEntry{number, s.Elevation / 10, s.Azimuth / 10, s.Snr / 10};
    });
}

void AppendBinr2Version(std::string& out, const Binr2Decoder& d) {
    const Binr2Version& v = d.Version();
    const size_t start = out.size();
    out += FormatText("$ALVER,ZRK,%s,%s%s*", v.DeviceName.data(), v.VersionMajor.data(),
                      v.VersionMinor.data());
    FinishSentence(out, start);
}

} // namespace veltrano
