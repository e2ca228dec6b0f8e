// Texts and colours of the position panel for BINR, BINR2 and NMEA solutions.
#include "core/panels/position_texts.h"
#include "core/geo/units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/geo/coordinate_format.h"
#include "core/geo/gps_time.h"
#include "core/geo/nmea_fields.h"
#include "core/panels/float_dop.h"
#include "core/panels/nmea_solution.h"
#include "core/text/number_text.h"

namespace veltrano {

namespace {

constexpr double kRmsLimit = 999.9;      // m
constexpr double kDopLimit = 99.9;       // BINR, and the HDOP of GGA and GNS
constexpr double kGsaDopLimit = 999.0;   // GSA carries larger DOP values
constexpr unsigned kBinr2DopLimit = 100; // raw byte, 0.1 units
constexpr char kNoDate[] = "---.---.---";
constexpr char kNoAge[] = "---";

LabelText Shown(std::string text, TextColour colour = TextColour::Black) {
    return LabelText{std::move(text), colour, true};
}

// "%.1f" or "%.3f" up to the limit; above it (and for NaN, which is no displayable value
// either) the asterisks.
LabelText Limited(double value, double limit, int precision, const char* over) {
    if (value <= limit) return Shown(FixedText(value, precision));
    return Shown(over);
}

LabelText DopText(double value, double limit) {
    return Limited(value, limit, 1, "****");
}

// BINR's 32-bit DOPs meet the limit at their own precision: 99.9f still shows.
LabelText FloatDopText(float value) {
    if (FloatDopWithin(value, kDopLimit)) return Shown(FixedText(value, 1));
    return Shown("****");
}

// The limit applies to the raw byte: 100 (10.0) still shows.
LabelText Binr2DopText(uint8_t raw) {
    if (raw <= kBinr2DopLimit) return Shown(FixedText(raw * 0.1, 1));
    return Shown("****");
}

LabelText RmsText(double metres) {
    return Limited(metres, kRmsLimit, 3, "******");
}

LabelText SpeedText(double kmh) {
    return Shown(FixedText(kmh, 1, 5, true) + " km/h");
}

LabelText CourseText(double degrees) {
    return Shown(FixedText(degrees, 1, 5, true) + " \xC2\xB0");
}

void SetSpeedAndCourse(PositionTexts& t, float velNorth, float velEast) {
    const double n = velNorth;
    const double e = velEast;
    const double speed = std::sqrt(n * n + e * e); // m/s
    double course = 0.0;
    if (n != 0.0 || e != 0.0) {
        course = std::atan2(e, n) * kRadToDeg;
        if (course < 0.0) course += 360.0;
    }
    t.Speed = SpeedText(speed * kKmhPerMs);
    t.Course = CourseText(course);
}

void SetOld(PositionTexts& t) {
    t.Status = Shown("OLD", TextColour::Red);
    t.Alarm = true;
}

// The status checks BINR and BINR2 share: without a fix the status is OLD, with corrections
// being applied CORR, and either ends the texts (nullopt); otherwise "2D" or "3D" to go on with.
std::optional<std::string> BinaryFixDimension(PositionTexts& t, uint32_t s) {
    if (!(s & 0x01)) {
        SetOld(t);
        return std::nullopt;
    }
    if (s & 0x20) {
        t.Status = Shown("CORR");
        return std::nullopt;
    }
    return (s & 0x02) ? "2D" : "3D";
}

// "dd.mm.yy" of a date.
std::string DateText(int day, int month, int year) {
    std::string text;
    AppendInt(text, day, 2, true);
    text += '.';
    AppendInt(text, month, 2, true);
    text += '.';
    AppendInt(text, year % 100, 2, true);
    return text;
}

// The integer a field's number stands for, truncated as atoi would; NaN and values beyond int
// give -1 or the nearest int so that no conversion is undefined.
int FieldInteger(std::string_view field) {
    const double value = std::trunc(NmeaFieldNumber(field));
    if (std::isnan(value)) return -1;
    if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int>(value);
}

// Characters 1-2 "." 3-4 "." 5-6 of a "ddmmyy" field; a short field gives what it holds.
std::string RmcDateText(std::string_view field) {
    const auto part = [&](size_t at) { return field.substr(std::min(at, field.size()), 2); };
    std::string text;
    text.append(part(0));
    text += '.';
    text.append(part(2));
    text += '.';
    text.append(part(4));
    return text;
}

LabelText DiffAgeField(std::string_view field) {
    if (field.empty()) return Shown(kNoAge);
    return DiffAgeText(static_cast<float>(NmeaFieldNumber(field)));
}

enum class NmeaSource { Gns, Gga, Rmc };

NmeaSource ChooseSource(const NmeaReader& r) {
    const int32_t source = r.PositionSource();
    if (source == 10 || (source == 0 && r.GnsCount() > 0)) return NmeaSource::Gns;
    if (source == 2 || (source == 0 && r.GgaCount() > 0)) return NmeaSource::Gga;
    return NmeaSource::Rmc;
}

} // namespace

PositionTexts BinrPositionTexts(const BinrDecoder& d) {
    const BinrPvt& pvt = d.Pvt();
    const BinrDop& dop = d.Dop();
    PositionTexts t;
    t.Lat = Shown(FormatLatitude(pvt.Latitude));
    t.Lon = Shown(FormatLongitude(pvt.Longitude));
    t.Alt = Shown(FixedText(pvt.Height, 3, 9, true, true));
    t.Rms2D = RmsText(pvt.RmsError);
    SetSpeedAndCourse(t, static_cast<float>(pvt.VelNorth), static_cast<float>(pvt.VelEast));
    t.Hdop = FloatDopText(dop.Hdop);
    t.Vdop = FloatDopText(dop.Vdop);
    t.Utc = Shown(FormatTimeOfDay(pvt.TimeOfWeek * 0.001));
    t.Date = Shown(pvt.Week >= 0 ? DateText(d.Day(), d.Month(), d.Year()) : kNoDate);

    const uint8_t s = pvt.Status;
    const std::optional<std::string> dimension = BinaryFixDimension(t, s);
    if (!dimension) return t;
    std::string status = *dimension;
    TextColour colour = TextColour::Black;
    if (s & kBinrStatusDiff) {
        if (s & kBinrStatusRtkFixed) {
            status = "RTK Int";
            colour = TextColour::Green;
        } else if (s & kBinrStatusRtkFloat) {
            status = "RTK Float";
            colour = TextColour::Orange;
        } else {
            status += " diff";
        }
    }
    t.Status = Shown(status, colour);
    return t;
}

PositionTexts Binr2PositionTexts(const Binr2Decoder& d) {
    return Binr2PositionTexts(d.Pvt(), d.Time());
}

PositionTexts Binr2PositionTexts(const Binr2Pvt& pvt, const Binr2Time& time) {
    const auto& fine = pvt.Fine; // all zero when no extension came
    PositionTexts t;

    const double latitude = pvt.Latitude * 1e-7 + fine[0] * 1e-9;   // degrees
    const double longitude = pvt.Longitude * 1e-7 + fine[1] * 1e-9; // degrees
    t.Lat = Shown(FormatLatitude(latitude * kDegToRad));
    t.Lon = Shown(FormatLongitude(longitude * kDegToRad));
    // In 64 bits: the difference of an extreme height and separation leaves int32.
    const int64_t heightCm = int64_t{pvt.Height} - pvt.GeoidSeparation;
    t.Alt =
        Shown(FixedText(static_cast<double>(heightCm) * 0.01 + fine[2] * 1e-4, 3, 9, true, true));

    const float rmsLat = static_cast<float>(pvt.RmsLat * 0.1 + fine[3] * 0.001);
    const float rmsLon = static_cast<float>(pvt.RmsLon * 0.1 + fine[4] * 0.001);
    t.Rms2D = RmsText(std::sqrt(rmsLat * rmsLat + rmsLon * rmsLon));

    SetSpeedAndCourse(t, static_cast<float>(pvt.VelNorth * 0.01 + fine[6] * 1e-4),
                      static_cast<float>(pvt.VelEast * 0.01 + fine[7] * 1e-4));

    t.Hdop = Binr2DopText(pvt.Hdop);
    t.Vdop = Binr2DopText(pvt.Vdop);

    if (time.TimeValid != 0) {
        std::string utc;
        AppendInt(utc, time.Hour, 2, true);
        utc += ':';
        AppendInt(utc, time.Minute, 2, true);
        utc += ':';
        AppendInt(utc, time.Second, 2, true);
        utc += '.';
        AppendInt(utc, time.Millisecond / 10, 2, true);
        t.Utc = Shown(std::move(utc));
        t.Date = Shown(DateText(time.Day, time.Month, time.Year));
    } else {
        t.Utc = Shown("  ---:---:---");
        t.Date = Shown(kNoDate);
    }

    t.DiffAge =
        (pvt.ExtFlags & 0x02) ? DiffAgeText(static_cast<float>(pvt.DiffAge * 0.1)) : Shown(kNoAge);

    const uint32_t s = pvt.Status;
    const std::optional<std::string> dimension = BinaryFixDimension(t, s);
    if (!dimension) return t;
    std::string status = *dimension;
    if (s & (kBinr2StatusRtcm | kBinr2StatusDsbas)) status += " diff";
    if (s & kBinr2StatusRtkFixed) {
        t.Status = Shown("RTK Int", TextColour::Green);
    } else if (s & kBinr2StatusRtkFloat) {
        t.Status = Shown("RTK Float", TextColour::Orange);
    } else {
        t.Status = Shown(status);
    }
    return t;
}

PositionTexts NmeaPositionTexts(const NmeaReader& r, bool obsChecked) {
    PositionTexts t;
    const NmeaSource source = ChooseSource(r);
    const int kind = source == NmeaSource::Gns   ? kSentenceGns
                     : source == NmeaSource::Gga ? kSentenceGga
                                                 : kSentenceRmc;
    const auto field = [&](int i) { return r.Field(kind, i); };
    // RMC puts its validity letter before the position, so its fields sit one further on.
    const int at = source == NmeaSource::Rmc ? 1 : 0;

    t.Utc = Shown(NmeaTimeText(field(1)));
    const double latitude = NmeaAngleDegrees(field(2 + at), 2, field(3 + at));
    const double longitude = NmeaAngleDegrees(field(4 + at), 3, field(5 + at));
    t.Lat = Shown(FormatLatitude(latitude * kDegToRad));
    t.Lon = Shown(FormatLongitude(longitude * kDegToRad));

    int code = 0;
    switch (source) {
    case NmeaSource::Gns:
        t.Alt = Shown(FixedText(NmeaFieldNumber(field(9)), 3, 9, true, true));
        t.Hdop = DopText(NmeaFieldNumber(field(8)), kDopLimit);
        code = GnsSolutionType(field(6));
        t.DiffAge = DiffAgeField(field(13));
        break;
    case NmeaSource::Gga:
        t.Alt = Shown(FixedText(NmeaFieldNumber(field(9)), 2, 8, true, true));
        t.Hdop = DopText(NmeaFieldNumber(field(8)), kDopLimit);
        code = FieldInteger(field(6));
        t.DiffAge = DiffAgeField(field(13));
        break;
    case NmeaSource::Rmc:
        // RMC carries no height.
        t.Alt = Shown("+0000.00");
        code = field(2).starts_with('V') ? 0 : 1;
        break;
    }

    // Date, speed and course come from the last RMC whatever drives the position.
    const std::string_view date = r.Field(kSentenceRmc, 9);
    t.Date = Shown(date.empty() ? std::string(kNoDate) : RmcDateText(date));
    t.Speed = SpeedText(NmeaFieldNumber(r.Field(kSentenceRmc, 7)) * kKmhPerKnot);
    t.Course = CourseText(NmeaFieldNumber(r.Field(kSentenceRmc, 8)));

    // The GSA HDOP stands in only while no GGA came.
    if (r.FieldCount(kSentenceGsa) != 0) {
        if (r.GgaCount() == 0) t.Hdop = DopText(NmeaFieldNumber(GsaHdopField(r)), kGsaDopLimit);
        t.Vdop = DopText(NmeaFieldNumber(GsaVdopField(r)), kGsaDopLimit);
    }

    t.Rms2D = RmsText(NmeaFieldNumber(r.Field(kSentenceRzd, 2)));

    const bool twoD = FieldInteger(r.Field(kSentenceGsa, 2)) == 2;
    switch (code) {
    case 0:
        SetOld(t);
        break;
    case 1:
        t.Status = Shown(twoD ? "2D" : "3D");
        break;
    case 2:
        t.Status = Shown(twoD ? "2D diff" : "3D diff");
        break;
    case 4:
        t.Status = Shown("RTK Int", TextColour::Green);
        break;
    case 5:
        t.Status = Shown("RTK Float", TextColour::Orange);
        break;
    case 6:
        // With observations checked a dead-reckoned solution counts as no solution, but it
        // is not the receiver's "no fix": no alarm.
        t.Status = Shown(obsChecked ? "OLD" : "DR", TextColour::Red);
        break;
    default:
        t.Status = Shown("Undef", TextColour::Red);
        break;
    }
    return t;
}

LabelText DiffAgeText(float seconds) {
    const TextColour colour = seconds < 10.0f   ? TextColour::Green
                              : seconds < 30.0f ? TextColour::Orange
                                                : TextColour::Red;
    if (seconds > 999.0f) return Shown("***", colour);
    return Shown(FixedText(seconds, 0, 3, true), colour);
}

LabelText BssDiffAgeText(const NmeaReader& r) {
    return DiffAgeField(r.Field(kSentenceBss, 5));
}

} // namespace veltrano
