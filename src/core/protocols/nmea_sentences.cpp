// Formatting of the NMEA sentences generated from binary messages.
#include "core/protocols/nmea_sentences.h"
#include "core/geo/units.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr_decoder.h"
#include "core/text/number_text.h"

namespace veltrano {

namespace {

// One sentence built in place, then appended whole: the texts written per record stay clear
// of printf and of a string's growth checks per field. Room: the longest sentence holds five
// numbers of at most kMaxNumberText characters (GGA), or 56 satellite numbers (GSA).
class Line {
public:
    // The head must begin with '$', because AppendTo starts its checksum at the second byte.
    // FixText passes an empty head because it never calls AppendTo.
    explicit Line(const char* head) { Text(head); }
    // Nothing tests the length here or in Text, Fixed or Int, so each sentence must fit within
    // Buffer's 4096 bytes.
    Line& operator<<(char c) {
        *End++ = c;
        return *this;
    }
    // Copies exactly text.size() bytes and does not stop at a zero byte, so the view must hold
    // only the text meant for the line.
    Line& Text(std::string_view text) {
        std::memcpy(End, text.data(), text.size());
        End += text.size();
        return *this;
    }
    // A width of 0 writes the number at its natural length. A positive width also passes true as
    // the last argument of WriteFixed.
    Line& Fixed(double value, int precision, int width = 0) {
        End = WriteFixed(End, value, precision, width, width > 0);
        return *this;
    }
    Line& Int(int64_t value, int width = 0) {
        End = WriteInt(End, value, width, width > 0);
        return *this;
    }
    size_t Size() const { return static_cast<size_t>(End - Buffer); }
    std::string_view View() const { return {Buffer, Size()}; }
    // Writes "hhmmss.sss". For example, (9, 5, 7.25) gives "090507.250", with the seconds six wide
    // and three decimals, as the FixText comment spells out.
    Line& Clock(int hours, int minutes, double seconds) {
        return Int(hours, 2).Int(minutes, 2).Fixed(seconds, 3, 6);
    }
    // Closes the sentence after its '*' (checksum of what lies between '$' and '*', CR LF)
    // and appends it to `out`.
    void AppendTo(std::string& out) {
        // Needs the last byte written to be '*'. The loop XORs the bytes after '$' and stops
        // before that last byte, so for "$AB*" the sum is 'A' ^ 'B'.
        uint8_t sum = 0;
        for (const char* c = Buffer + 1; c + 1 < End; ++c)
            sum ^= static_cast<uint8_t>(*c);
        // The high nibble is written first in upper case, so a sum of 0x4F appends "4F", then CR
        // and LF.
        static constexpr char kHex[] = "0123456789ABCDEF";
        *this << kHex[sum >> 4] << kHex[sum & 0xF] << '\r' << '\n';
        // The appended range includes the checksum and CR LF written just above.
        out.append(Buffer, End);
    }

private:
    char Buffer[4096];
    char* End = Buffer;
};

// Degrees x 100 plus minutes, as NMEA writes an angle (unsigned: the hemisphere letter carries
// the sign). Minutes that would print as 60.00000 at five decimals carry into the degrees.
double DegreesMinutes(double degrees) {
    // trunc keeps the sign in the whole degrees. The fraction times 0.6 becomes minutes / 100, and
    // fabs drops the sign. For example, -37.25 gives |-37 - 0.15| * 100 = 3715.
    const double whole = std::trunc(degrees);
    const double value = std::fabs(whole + (degrees - whole) * 0.6) * 100.0;
    // Minutes of 59.999995 or more would print as 60.00000, so they become the next whole degree.
    // For example, 10.99999999 gives 1100 rather than 1059.9999994.
    return value - std::fabs(whole) * 100.0 >= 59.999995 ? (std::fabs(whole) + 1.0) * 100.0 : value;
}

// LatDm and LonDm are always non-negative, as DegreesMinutes returns them. NorthSouth and EastWest
// carry the sign.
struct Angles {
    double LatDm, LonDm;
    char NorthSouth, EastWest;
};

struct Motion {
    double Knots, Course;
};

// Takes float inputs, so callers narrow their velocities first. The speed is the horizontal
// magnitude scaled by the two unit constants.
Motion MotionFrom(float vNorth, float vEast) {
    const double vn = vNorth;
    const double ve = vEast;
    Motion m{};
    m.Knots = std::sqrt(vn * vn + ve * ve) * kKmhPerMs * kKnotsPerKmh;
    // With both components zero, Course stays 0 from m{} rather than taking atan2's result.
    if (vn != 0.0 || ve != 0.0) {
        // atan2(east, north) measures clockwise from north. For example, vn = 0 and ve = -1 give
        // -90, which becomes 270 below.
        m.Course = std::atan2(ve, vn) * kRadToDeg;
        if (m.Course < 0) m.Course += 360.0;
    }
    return m;
}

// Bits 0x01 and 0x08 together give '2', and 0x01 alone gives '1'. For example, 0x08 alone gives
// '0'.
char Quality(uint32_t status) {
    if ((status & 0x09) == 0x09) return '2';
    return (status & 0x01) ? '1' : '0';
}

char RmcMode(uint32_t status) {
    if ((status & 0x09) == 0x09) return 'D';
    return (status & 0x01) ? 'A' : 'N';
}

// Bit 0x02 wins over 0x01, so status 0x03 gives 2. Status 0x01 gives 3, and a status with neither
// bit gives 1.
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
    // Reduced to one day. For example, 3723500 ms gives 1 h, 2 min and 3.500 s. A negative
    // remainder wraps into the day below.
    int64_t ms = BinrRoundedTimeOfWeekMs(pvt.TimeOfWeek) % kDayMs;
    if (ms < 0) ms += kDayMs;
    return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
            static_cast<double>(ms % 60000) / 1000.0};
}

ClockTime Binr2Clock(const Binr2Time& t) {
    // For example, 12 s and 345 ms give 12.345.
    return {t.Hour, t.Minute, t.Second + t.Millisecond * 0.001};
}

Angles BinrAngles(const BinrPvt& p) {
    return {DegreesMinutes(p.Latitude * kRadToDeg), DegreesMinutes(p.Longitude * kRadToDeg),
            p.Latitude >= 0 ? 'N' : 'S', p.Longitude >= 0 ? 'E' : 'W'};
}

Angles Binr2Angles(const Binr2Pvt& p) {
    // Latitude and Longitude are in units of 1e-7 degrees, refined by Fine in units of 1e-9. The
    // hemisphere letters come from the coarse values' signs only.
    const double lat = p.Latitude * 1e-7 + p.Fine[0] * 1e-9;
    const double lon = p.Longitude * 1e-7 + p.Fine[1] * 1e-9;
    return {DegreesMinutes(lat), DegreesMinutes(lon), p.Latitude >= 0 ? 'N' : 'S',
            p.Longitude >= 0 ? 'E' : 'W'};
}

// The time and position of a solution as GGA and RMC both write them, rendered once:
// "hhmmss.sss" ("%02d%02d%06.3lf") and "llll.lllll,N,yyyyy.yyyyy,E" ("%010.5lf,%c,%011.5lf,%c").
class FixText {
public:
    // Clock and LatLon are cut from one buffer at ClockEnd. LatLon therefore starts at the
    // latitude digits, without a leading comma.
    FixText(const ClockTime& t, const Angles& a) : Texts("") {
        Texts.Clock(t.Hours, t.Minutes, t.Seconds);
        ClockEnd = Texts.Size();
        Texts.Fixed(a.LatDm, 5, 10) << ',' << a.NorthSouth << ',';
        Texts.Fixed(a.LonDm, 5, 11) << ',' << a.EastWest;
    }
    std::string_view Clock() const { return Texts.View().substr(0, ClockEnd); }
    std::string_view LatLon() const { return Texts.View().substr(ClockEnd); }

private:
    Line Texts;
    size_t ClockEnd = 0;
};

// A null geoid leaves the separation field empty, giving ",M,,M,,*". The two fields after it are
// always empty.
void AppendGga(std::string& out, const FixText& fix, char quality, int used, double hdop,
               double altitude, const double* geoid) {
    Line line("$GPGGA,");
    line.Text(fix.Clock()) << ',';
    line.Text(fix.LatLon()) << ',' << quality << ',';
    line.Int(used) << ',';
    line.Fixed(hdop, 1) << ',';
    line.Fixed(altitude, 1).Text(",M,");
    if (geoid != nullptr) line.Fixed(*geoid, 1);
    line.Text(",M,,*").AppendTo(out);
}

void AppendRmc(std::string& out, const FixText& fix, uint32_t status, const Motion& m,
               bool dateKnown, int day, int month, int year) {
    Line line("$GPRMC,");
    // The status letter follows bit 0x01 alone: 'A' when it is set, otherwise 'V'.
    line.Text(fix.Clock()) << ',' << ((status & 0x01) ? 'A' : 'V') << ',';
    line.Text(fix.LatLon()) << ',';
    line.Fixed(m.Knots, 1, 5) << ',';
    line.Fixed(m.Course, 1, 5) << ',';
    // Writes ddmmyy, so year 2024 gives "24". When the date is not known, the field stays empty.
    if (dateKnown) line.Int(day, 2).Int(month, 2).Int(year % 100, 2);
    // Leaves two fields empty before the mode letter from RmcMode.
    line.Text(",,,") << RmcMode(status) << '*';
    line.AppendTo(out);
}

void AppendGsa(std::string& out, uint32_t gpsMask, uint32_t glonassMask, uint32_t status,
               double hdop, double vdop) {
    Line line("$GPGSA,A,");
    line.Int(FixMode(status)) << ',';
    int listed = 0;
    // GPS bit k lists number k + 1. GLONASS bit k, in the loop below, lists k + 65.
    for (int k = 0; k < 32; ++k) {
        if (gpsMask & (1u << k)) {
            line.Int(k + 1) << ',';
            ++listed;
        }
    }
    for (int k = 0; k < 24; ++k) {
        if (glonassMask & (1u << k)) {
            line.Int(k + 65) << ',';
            ++listed;
        }
    }
    // With fewer than 24 numbers, empty fields pad the list to 24 satellite fields. A list longer
    // than 24 is written whole.
    for (; listed < 24; ++listed)
        line << ',';
    // Leaves the field before HDOP empty, because every satellite field already ends in its own
    // comma.
    line << ',';
    line.Fixed(hdop, 1) << ',';
    line.Fixed(vdop, 1) << '*';
    line.AppendTo(out);
}

// Writes "$PORZD,", then A or V from bit 0x01, then the error at one decimal.
void AppendRms(std::string& out, uint32_t status, double rms) {
    Line line("$PORZD,");
    line << ((status & 0x01) ? 'A' : 'V') << ',';
    line.Fixed(rms, 1) << '*';
    line.AppendTo(out);
}

struct GsvEntry {
    int Number, Elevation, Azimuth, Snr;
};

template <typename Entries, typename ToEntry>
void AppendGsv(std::string& out, int count, const Entries& items, ToEntry toEntry) {
    // Four satellites per sentence, rounded up. For example, 9 satellites give 3 sentences, the
    // last holding one entry. A count of 0 writes nothing.
    const int sentences = (count + 3) / 4;
    for (int i = 1; i <= sentences; ++i) {
        Line line("$GPGSV,");
        line.Int(sentences) << ',';
        line.Int(i) << ',';
        line.Int(count);
        for (int k = 4 * (i - 1); k < 4 * i && k < count; ++k) {
            const GsvEntry e = toEntry(items[static_cast<size_t>(k)]);
            line << ',';
            // Widths: number 2, elevation 2, azimuth 3, S/N 2. Every system's list goes under the
            // same "$GPGSV" head.
            line.Int(e.Number, 2) << ',';
            line.Int(e.Elevation, 2) << ',';
            line.Int(e.Azimuth, 3) << ',';
            line.Int(e.Snr, 2);
        }
        line << '*';
        line.AppendTo(out);
    }
}

FixText BinrFix(const BinrPvt& p) {
    return {BinrClock(p), BinrAngles(p)};
}

void BinrGga(std::string& out, const BinrDecoder& d, const FixText& fix) {
    // The used count is the sum of the GPS and GLONASS counts from the DOP store. No geoid
    // separation is written.
    AppendGga(out, fix, Quality(d.Pvt().Status), d.Dop().GpsUsed + d.Dop().GlonassUsed,
              d.Dop().Hdop, d.Pvt().Height, nullptr);
}

void BinrRmc(std::string& out, const BinrDecoder& d, const FixText& fix) {
    const BinrPvt& p = d.Pvt();
    // The date is written only when Week is non-negative. The velocities are narrowed to float for
    // MotionFrom.
    AppendRmc(out, fix, p.Status,
              MotionFrom(static_cast<float>(p.VelNorth), static_cast<float>(p.VelEast)),
              p.Week >= 0, d.Day(), d.Month(), d.Year());
}

FixText Binr2Fix(const Binr2Decoder& d) {
    return {Binr2Clock(d.Time()), Binr2Angles(d.Pvt())};
}

void Binr2Gga(std::string& out, const Binr2Decoder& d, const FixText& fix) {
    const Binr2Pvt& p = d.Pvt();
    // Height and GeoidSeparation are in hundredths and Fine[2] in ten-thousandths. For example,
    // 15000, 2000 and 37 give 130.0037.
    const double altitude = (p.Height - p.GeoidSeparation) * 0.01 + p.Fine[2] * 1e-4;
    const double geoid = p.GeoidSeparation * 0.01;
    // Hdop is stored in tenths, so 12 becomes 1.2.
    AppendGga(out, fix, Quality(p.Status), p.GpsUsed + p.GlonassUsed, p.Hdop * 0.1, altitude,
              &geoid);
}

void Binr2Rmc(std::string& out, const Binr2Decoder& d, const FixText& fix) {
    const Binr2Pvt& p = d.Pvt();
    const Binr2Time& t = d.Time();
    AppendRmc(
        out, fix, p.Status,
        MotionFrom(static_cast<float>(p.VelNorth * 0.01), static_cast<float>(p.VelEast * 0.01)),
        t.TimeValid != 0, t.Day, t.Month, t.Year);
}

} // namespace

void AppendGgaSentence(std::string& out, const GgaFields& f) {
    // The fields are already in degrees, so they go straight into DegreesMinutes. The sign of each
    // picks its hemisphere letter.
    const FixText fix({f.Hours, f.Minutes, f.Seconds},
                      {DegreesMinutes(f.LatitudeDeg), DegreesMinutes(f.LongitudeDeg),
                       f.LatitudeDeg >= 0 ? 'N' : 'S', f.LongitudeDeg >= 0 ? 'E' : 'W'});
    AppendGga(out, fix, f.Quality, f.Used, f.Hdop, f.Altitude, f.Geoid ? &*f.Geoid : nullptr);
}

void AppendBinrGga(std::string& out, const BinrDecoder& d) {
    BinrGga(out, d, BinrFix(d.Pvt()));
}

void AppendBinrRmc(std::string& out, const BinrDecoder& d) {
    BinrRmc(out, d, BinrFix(d.Pvt()));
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
    // System 2 adds 64 (5 becomes 69), 4 subtracts 87, and 8 adds 150. Any other system keeps its
    // number.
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
    // Takes at most five bytes and stops at the first zero byte.
    const std::string_view text(v.VersionText.data(), strnlen(v.VersionText.data(), 5));
    Line line("$ALVER,ZRK,");
    line.Text(text) << ',';
    // A zero byte here would end the line early; it is left out.
    for (const size_t i : {7, 8, 10, 11})
        if (v.Body[i] != 0) line << static_cast<char>(v.Body[i]);
    line << '*';
    line.AppendTo(out);
}

void AppendBinr2Gga(std::string& out, const Binr2Decoder& d) {
    Binr2Gga(out, d, Binr2Fix(d));
}

void AppendBinr2Rmc(std::string& out, const Binr2Decoder& d) {
    Binr2Rmc(out, d, Binr2Fix(d));
}

void AppendBinr2Gsa(std::string& out, const Binr2Decoder& d) {
    const Binr2SatMasks& m = d.SatMasks();
    const Binr2Pvt& p = d.Pvt();
    // Each mask counts only when its flag in UsedFlags is set: 0x02 for GPS and 0x01 for GLONASS.
    // Otherwise that system lists nothing.
    AppendGsa(out, (m.UsedFlags & 0x02) ? m.GpsUsedMask : 0,
              (m.UsedFlags & 0x01) ? m.GlonassUsedMask : 0, p.Status, p.Hdop * 0.1, p.Vdop * 0.1);
}

void AppendBinr2Rms(std::string& out, const Binr2Decoder& d) {
    // RmsLat and RmsLon are in tenths. Their root-sum-square is taken in float, so 30 and 40 give
    // 3, 4 and then 5.0.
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
        // The division is integer division, so it truncates. For example, an azimuth of 455
        // becomes 45.
        return GsvEntry{number, s.Elevation / 10, s.Azimuth / 10, s.Snr / 10};
    });
}

void AppendBinr2Version(std::string& out, const Binr2Decoder& d) {
    const Binr2Version& v = d.Version();
    Line line("$ALVER,ZRK,");
    // A view built from data() ends at the first zero byte, so these arrays must be
    // zero-terminated.
    line.Text(v.DeviceName.data()) << ',';
    line.Text(v.VersionMajor.data()).Text(v.VersionMinor.data()) << '*';
    line.AppendTo(out);
}

// The FixText is built once and shared by GGA and RMC. The output order is GGA, RMC, GSA, then
// RMS.
void AppendBinrSolution(std::string& out, const BinrDecoder& d) {
    const FixText fix = BinrFix(d.Pvt());
    BinrGga(out, d, fix);
    BinrRmc(out, d, fix);
    AppendBinrGsa(out, d);
    AppendBinrRms(out, d);
}

void AppendBinr2Solution(std::string& out, const Binr2Decoder& d) {
    const FixText fix = Binr2Fix(d);
    Binr2Gga(out, d, fix);
    Binr2Rmc(out, d, fix);
    AppendBinr2Gsa(out, d);
    AppendBinr2Rms(out, d);
}

} // namespace veltrano
