// NMEA sentences of one epoch: standard ones with the GN/GP/GL/GA/BD talkers and the
// receiver's proprietary ones (PO...), plus the '#' heading log.
#include "nmea_epoch_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/geo/units.h"
#include "core/panels/panel_text.h"
#include "sim_device.h"
#include "sim_options.h"
#include "sim_random.h"

namespace veltrano::sim {

namespace {

// "ddmm.mmmmmmm" (or dddmm...) of an angle, rounded once in whole 1e-7 minutes.
std::string Angle(double degrees, int degreeDigits) {
    // The sign is dropped here, and the caller adds the hemisphere letter. Example: 55.75° gives
    // total 33450000000; whole 55, minutes 450000000, printed "5545.0000000". Rounding the total
    // once lets a carry reach the degrees instead of printing 60 minutes.
    const int64_t total = std::llround(std::fabs(degrees) * 60.0 * 1e7);
    const int64_t whole = total / 600000000;
    const int64_t minutes = total % 600000000;
    return FormatText("%0*lld%02lld.%07lld", degreeDigits, static_cast<long long>(whole),
                      static_cast<long long>(minutes / 10000000),
                      static_cast<long long>(minutes % 10000000));
}

std::string TimeField(const SimEpoch& e) {
    // Hundredths of a second, truncated: Millisecond 259 prints ".25".
    return FormatText("%02d%02d%02d.%02d", e.Hour, e.Minute, e.Second, e.Millisecond / 10);
}

// Old, and any state not listed, map to 0, which is no fix.
int GgaQuality(FixState s) {
    switch (s) {
    case FixState::Fix3D:
        return 1;
    case FixState::Diff3D:
        return 2;
    case FixState::RtkFixed:
        return 4;
    case FixState::RtkFloat:
        return 5;
    case FixState::Old:
    default:
        return 0;
    }
}

// 'N' is the letter for Old and for any state not listed.
char ModeLetter(FixState s) {
    switch (s) {
    case FixState::Fix3D:
        return 'A';
    case FixState::Diff3D:
        return 'D';
    case FixState::RtkFixed:
        return 'R';
    case FixState::RtkFloat:
        return 'F';
    case FixState::Old:
    default:
        return 'N';
    }
}

// Satellite number as NMEA numbers it: GLONASS +64, Galileo +150, BeiDou +200, SBAS -87.
int NmeaNumber(const SimSatellite& s) {
    // Example: GLONASS 1 becomes 65 and SBAS 120 becomes 33.
    switch (s.System) {
    case GnssSystem::Glonass:
        return s.Number + 64;
    case GnssSystem::Galileo:
        return s.Number + 150;
    case GnssSystem::Beidou:
        return s.Number + 200;
    case GnssSystem::Sbas:
        return s.Number - 87;
    case GnssSystem::Gps:
    default:
        return s.Number;
    }
}

struct Talker {
    const char* Name;
    GnssSystem System;
};
// The order of this table sets the order of the GSA and GSV groups in each epoch.
constexpr Talker kTalkers[] = {{"GP", GnssSystem::Gps},
                               {"GL", GnssSystem::Glonass},
                               {"GA", GnssSystem::Galileo},
                               {"BD", GnssSystem::Beidou}};

// Only the GSV groups use this. GSA matches systems exactly, so SBAS satellites appear in no GSA.
bool InTalker(const SimSatellite& s, GnssSystem system) {
    // SBAS satellites are reported with the GPS talker.
    return s.System == system || (system == GnssSystem::Gps && s.System == GnssSystem::Sbas);
}

// Satellite number n sets bit n−1, so used GPS 5 gives 0x10. Numbers outside 1..32 are left out.
uint32_t UsedMask(const SimEpoch& e, GnssSystem system, bool marked) {
    uint32_t mask = 0;
    for (const SimSatellite& s : e.Satellites) {
        if (s.System != system || !s.Used || s.Number < 1 || s.Number > 32) continue;
        // A marked mask keeps only satellites with an L2 SNR above zero, and only while the state
        // ranks at or above RtkFloat in FixState's order.
        if (marked && (s.SnrL2 <= 0 || e.State < FixState::RtkFloat)) continue;
        mask |= 1u << (s.Number - 1);
    }
    return mask;
}

uint32_t Crc32(const std::string& text) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : text) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The fields that several sentences of one epoch share.
struct EpochFields {
    std::string Time;
    bool Valid = false;
    std::string Lat; // "ddmm.mmmmmmm,N", or "," without a solution
    std::string Lon;
    int Used = 0;
    std::string Age; // differential age and station, or ","
};

EpochFields FieldsOf(const SimEpoch& e) {
    EpochFields f;
    f.Time = TimeField(e);
    f.Valid = e.Valid();
    // Without a solution the field is a single ",", which still leaves the two empty fields, value
    // and hemisphere, so the sentence keeps its field count.
    f.Lat = f.Valid ? Angle(e.Latitude, 2) + (e.Latitude < 0 ? ",S" : ",N") : ",";
    f.Lon = f.Valid ? Angle(e.Longitude, 3) + (e.Longitude < 0 ? ",W" : ",E") : ",";
    for (const SimSatellite& s : e.Satellites)
        f.Used += s.Used ? 1 : 0;
    // Differential age with one decimal, then a fixed station field.
    f.Age = e.Differential() ? FormatText("%.1f,0001", e.DiffAge) : ",";
    return f;
}

Bytes Sentence(const std::string& body) {
    return NmeaEpochEncoder::Sentence(body);
}

// GGA, RMC and, when asked for, GNS.
void AppendFix(const SimEpoch& e, const EpochFields& f, bool gns, std::vector<Bytes>& frames) {
    const bool valid = f.Valid;
    // The altitude field is Height minus the geoid separation, followed by the separation: Height
    // 150 with separation 20 gives "130.000,M,20.000,M".
    const std::string altitude =
        valid ? FormatText("%.3f,M,%.3f,M", e.Height - e.GeoidSeparation, e.GeoidSeparation)
              : ",M,,M";
    frames.push_back(Sentence(FormatText("GNGGA,%s,%s,%s,%d,%02d,%.1f,%s,%s", f.Time.c_str(),
                                         f.Lat.c_str(), f.Lon.c_str(), GgaQuality(e.State), f.Used,
                                         valid ? e.Hdop : 99.9, altitude.c_str(), f.Age.c_str())));

    // The course is measured clockwise from north: east-only motion gives 90°, and west-only gives
    // −90, which becomes 270.
    const double speed = std::hypot(e.VelNorth, e.VelEast);
    double course = std::atan2(e.VelEast, e.VelNorth) * 180.0 / kPi;
    if (course < 0) course += 360.0;
    frames.push_back(
        Sentence(FormatText("GNRMC,%s,%c,%s,%s,%.3f,%.2f,%02d%02d%02d,,,%c", f.Time.c_str(),
                            valid ? 'A' : 'V', f.Lat.c_str(), f.Lon.c_str(), speed / 0.514444,
                            course, e.Day, e.Month, e.Year % 100, ModeLetter(e.State))));
    if (gns) {
        // Without the age and station fields, as the model has always sent it.
        const std::string mode(4, ModeLetter(e.State));
        frames.push_back(Sentence(FormatText(
            "GNGNS,%s,%s,%s,%s,%02d,%.1f,%s", f.Time.c_str(), f.Lat.c_str(), f.Lon.c_str(),
            mode.c_str(), f.Used, valid ? e.Hdop : 99.9,
            valid ? FormatText("%.3f,%.3f", e.Height - e.GeoidSeparation, e.GeoidSeparation).c_str()
                  : ",")));
    }
}

// One GSA per system in view: its used satellites, at most twelve.
void AppendGsa(const SimEpoch& e, const EpochFields& f, std::vector<Bytes>& frames) {
    const bool valid = f.Valid;
    // A system with no satellite in view gets no GSA. One in view with none used gets a GSA with
    // twelve empty fields.
    for (const Talker& talker : kTalkers) {
        std::string list;
        int count = 0;
        bool inView = false;
        for (const SimSatellite& s : e.Satellites) {
            if (s.System != talker.System) continue;
            inView = true;
            // Used satellites beyond the twelfth are left out of the list but still mark the
            // system as in view.
            if (!s.Used || count == 12) continue;
            list += FormatText("%02d,", NmeaNumber(s));
            ++count;
        }
        if (!inView) continue;
        // Pads to exactly twelve fields: three used satellites give three numbers followed by nine
        // empty fields.
        for (; count < 12; ++count)
            list += ",";
        // Mode 3 with a solution, 1 without; the DOPs become 99.9 without one.
        frames.push_back(Sentence(FormatText("%sGSA,A,%d,%s%.1f,%.1f,%.1f", talker.Name,
                                             valid ? 3 : 1, list.c_str(), valid ? e.Pdop : 99.9,
                                             valid ? e.Hdop : 99.9, valid ? e.Vdop : 99.9)));
    }
}

// RZD (the solution's RMS) and BSS (the corrections).
void AppendQuality(const SimEpoch& e, std::vector<Bytes>& frames) {
    // The two horizontal RMS values are combined: 0.3 and 0.4 give 0.5.
    const double rms = std::hypot(e.RmsLat, e.RmsLon);
    frames.push_back(Sentence(FormatText("PORZD,%c,%.1f", e.Valid() ? 'A' : 'V', rms)));
    // The baseline appears only in RTK states, and the age only when the solution is differential;
    // otherwise those fields stay empty.
    const bool rtk = e.State >= FixState::RtkFloat;
    frames.push_back(Sentence(FormatText(
        "POBSS,%u,%u,%u,%s,%s", e.CorrectionsAll, e.CorrectionsBad,
        e.CorrectionsAll - e.CorrectionsBad, rtk ? FormatText("%.3f", e.BaseLine).c_str() : "",
        e.Differential() ? FormatText("%.1f", e.DiffAge).c_str() : "")));
}

// The GSV groups of each talker, four satellites a sentence.
void AppendGsv(const SimEpoch& e, std::vector<Bytes>& frames) {
    for (const Talker& talker : kTalkers) {
        std::vector<const SimSatellite*> list;
        for (const SimSatellite& s : e.Satellites)
            if (InTalker(s, talker.System)) list.push_back(&s);
        if (list.empty()) continue;
        // Sentences per talker round up: nine satellites give three sentences holding 4, 4 and 1.
        const size_t total = (list.size() + 3) / 4;
        for (size_t m = 0; m < total; ++m) {
            std::string body =
                FormatText("%sGSV,%zu,%zu,%02zu", talker.Name, total, m + 1, list.size());
            for (size_t i = 4 * m; i < list.size() && i < 4 * m + 4; ++i) {
                const SimSatellite& s = *list[i];
                body += FormatText(",%02d,%02d,%03d,%02d", NmeaNumber(s),
                                   static_cast<int>(std::lround(s.Elevation)),
                                   static_cast<int>(std::lround(s.Azimuth)) % 360,
                                   static_cast<int>(std::lround(s.SnrL1)));
            }
            frames.push_back(Sentence(body));
        }
    }
}

// The '#' heading log with its CRC-32.
Bytes HeadingaLine(const SimEpoch& e, bool valid) {
    // The state is tested first, so RTK types win; otherwise validity chooses between SINGLE and
    // NONE.
    const char* type = e.State == FixState::RtkFixed   ? "NARROW_INT"
                       : e.State == FixState::RtkFloat ? "NARROW_FLOAT"
                       : valid                         ? "SINGLE"
                                                       : "NONE";
    // The header carries the GPS week and the time of week in seconds; the other header fields are
    // fixed text.
    const std::string log =
        FormatText("HEADINGA,COM1,0,55.0,FINESTEERING,%d,%.3f,02000000,0000,1234;"
                   "%s,%s,1.502,%.3f,%.3f,0.0,0.120,0.250,\"0001\",20,18,18,0,0,0,0,0",
                   e.GpsWeek, static_cast<double>(e.TimeOfWeekMs) * 1e-3,
                   valid ? "SOL_COMPUTED" : "INSUFFICIENT_OBS", type, e.Heading, e.Pitch);
    // The CRC covers only the text between '#' and '*', written as eight lower-case hex digits.
    const std::string line = "#" + log + FormatText("*%08x\r\n", Crc32(log));
    return Bytes(line.begin(), line.end());
}

// The sentences sent only when asked for.
void AppendExtras(const SimEpoch& e, const EpochFields& f, uint16_t extras,
                  std::vector<Bytes>& frames) {
    const char state = ModeLetter(e.State);
    // The jitter is (HashUnit − 0.5) × 40 ns of the epoch index alone, so a rerun gives the same
    // marks.
    if ((extras & kExtraTme) && e.WholeSecond) {
        // A time mark once a second with a few nanoseconds of jitter.
        const double jitter = (SimRandom::HashUnit(static_cast<uint64_t>(e.Index)) - 0.5) * 40e-9;
        // NOLINTNEXTLINE(bugprone-integer-division): the whole second of the mark
        const double tow = static_cast<double>(e.TimeOfWeekMs / 1000) + jitter;
        frames.push_back(Sentence(
            FormatText("POTME,%lld,%.9f", static_cast<long long>(e.ElapsedMs / 1000), tow)));
    }
    if ((extras & kExtraCst) && e.WholeSecond) {
        // Fixed text that differs only by whether the solution is differential; like POTME, it is
        // sent only on whole seconds.
        frames.push_back(Sentence(e.Differential() ? "POCST,3,-71,H,5,3" : "POCST,2,-77,H,2,0"));
    }
    if (extras & kExtraImu) {
        frames.push_back(Sentence(FormatText("POIMU,%.2f,%.2f,%.2f,%.3f,%.3f,%.3f", e.Roll, e.Pitch,
                                             e.Heading, 0.01 * e.Roll, 0.01 * e.Pitch, 9.807)));
    }
    if (extras & kExtraBls) {
        frames.push_back(
            Sentence(FormatText("POBLS,%s,1.502,%.3f,%.3f,0.031,%.2f,%.2f,%c", f.Time.c_str(),
                                1.5 * std::sin(e.Heading * 0.0174533),
                                1.5 * std::cos(e.Heading * 0.0174533), e.Heading, e.Pitch, state)));
    }
    if (extras & kExtraHdt) frames.push_back(Sentence(FormatText("GNHDT,%.2f,T", e.Heading)));
    if (extras & kExtraHeadinga) frames.push_back(HeadingaLine(e, f.Valid));
    if (extras & kExtraUsv) {
        // The GPS used mask and its marked subset, then the same pair for GLONASS, each as eight
        // upper-case hex digits.
        frames.push_back(Sentence(
            FormatText("POUSV,%08X%08X,%08X%08X", UsedMask(e, GnssSystem::Gps, false),
                       UsedMask(e, GnssSystem::Gps, true), UsedMask(e, GnssSystem::Glonass, false),
                       UsedMask(e, GnssSystem::Glonass, true))));
    }
    if (extras & kExtraDbg) {
        // Epoch index, used count, satellites in view and mode letter.
        frames.push_back(
            Sentence(FormatText("PODBG,%lld,%d,%zu,%c", static_cast<long long>(e.Index), f.Used,
                                e.Satellites.size(), state)));
    }
}

} // namespace

Bytes NmeaEpochEncoder::Sentence(const std::string& body) {
    const std::string text = "$" + body;
    // NmeaChecksum gets the text with its '$'. The sum follows '*' as two upper-case hex digits,
    // and CR LF ends the line.
    const uint8_t sum = NmeaChecksum(text);
    const std::string line = text + FormatText("*%02X\r\n", sum);
    return Bytes(line.begin(), line.end());
}

// Major and minor version are printed with no separator between them.
Bytes NmeaEpochEncoder::VersionSentence() {
    return Sentence(FormatText("POVER,1,%s,%s%s,%s,%s", kDeviceName, kVersionMajor, kVersionMinor,
                               kBootName, kBootVersion));
}

// Sentence order is fix, GSA, quality, then GSV on whole seconds only, then the extras. FieldsOf
// runs once, so all sentences share the same time, position and used count.
void NmeaEpochEncoder::AppendEpoch(const SimEpoch& e, std::vector<Bytes>& frames) const {
    const EpochFields f = FieldsOf(e);
    AppendFix(e, f, Gns, frames);
    AppendGsa(e, f, frames);
    AppendQuality(e, frames);
    if (e.WholeSecond) AppendGsv(e, frames);
    AppendExtras(e, f, Extras, frames);
}

} // namespace veltrano::sim
