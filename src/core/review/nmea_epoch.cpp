// Gathering an NMEA epoch's values before its solution is written.
#include "core/review/nmea_epoch.h"

#include <cmath>

#include "core/app/pipeline.h"
#include "core/geo/nmea_fields.h"
#include "core/geo/units.h"
#include "core/panels/nmea_solution.h"

namespace veltrano {

namespace {

// Times that differ by less are one epoch's: the sentences write the same instant with two
// or three decimals.
constexpr double kSameTime = 5e-4; // s

// ZDA has no kind of its own: the reader keeps it as its last line only.
bool IsZda(const NmeaReader& r, int kind) {
    return kind == kSentenceOther && r.LastLine().Field(0).ends_with("ZDA");
}

// The time field of a sentence that has one (GGA, RMC, GNS, ZDA); nullopt for the others.
std::optional<std::string_view> TimeField(const NmeaReader& r, int kind) {
    if (kind == kSentenceGga || kind == kSentenceRmc || kind == kSentenceGns)
        return r.Field(kind, 1);
    if (IsZda(r, kind)) return r.LastLine().Field(1);
    return std::nullopt;
}

// ZDA's "dd,mm,yyyy" to a day number.
std::optional<int64_t> ZdaDay(const SentenceSlot& zda) {
    const auto number = [&](int i, int digits) -> std::optional<int> {
        const std::string_view f = zda.Field(i);
        if (f.size() != static_cast<size_t>(digits)) return std::nullopt;
        int value = 0;
        for (const char c : f) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const auto day = number(2, 2), month = number(3, 2), year = number(4, 4);
    if (!day || !month || !year || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    return DaysFromCivil(*year, *month, *day);
}

bool SkyKind(int kind) {
    return kind == kSentenceGpgsv || kind == kSentenceGlgsv || kind == kSentenceGagsv ||
           kind == kSentenceBdgsv;
}

} // namespace

double NmeaValueOrNone(std::string_view field) {
    return field.empty() ? kNoValue : NmeaFieldNumber(field);
}

std::optional<double> NmeaTimeOfDay(std::string_view field) {
    if (field.size() < 6) return std::nullopt;
    for (size_t i = 0; i < 6; ++i)
        if (field[i] < '0' || field[i] > '9') return std::nullopt;
    const auto two = [&](size_t at) { return (field[at] - '0') * 10 + (field[at + 1] - '0'); };
    const double fraction = field.size() > 6 ? NmeaFieldNumber(field.substr(6)) : 0.0;
    if (!(fraction >= 0 && fraction < 1)) return std::nullopt;
    return two(0) * 3600.0 + two(2) * 60.0 + two(4) + fraction;
}

std::optional<int64_t> NmeaDay(std::string_view field) {
    if (field.size() != 6) return std::nullopt;
    for (const char c : field)
        if (c < '0' || c > '9') return std::nullopt;
    const auto two = [&](size_t at) { return (field[at] - '0') * 10 + (field[at + 1] - '0'); };
    const int day = two(0), month = two(2), year = two(4);
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return DaysFromCivil(year < 80 ? 2000 + year : 1900 + year, month, day);
}

bool NmeaEpoch::EndsWith(const Pipeline& pipe, int kind) const {
    const auto field = TimeField(pipe.Nmea(), kind);
    if (!Open || !field) return false;
    const auto time = NmeaTimeOfDay(*field);
    if (time && TimeOfDay) return std::fabs(*time - *TimeOfDay) >= kSameTime;
    // Without times to compare, a second sentence of a kind, or a first time after a solution
    // that had none, begins the next epoch.
    return Has(kind) || (time && Solved);
}

void NmeaEpoch::Take(const Pipeline& pipe, int kind) {
    const NmeaReader& r = pipe.Nmea();
    const bool zda = IsZda(r, kind);
    if (kind == kSentenceOther && !zda) return;
    Open = true;
    if (kind >= 0 && kind < 32) Kinds |= 1u << kind;
    const auto field = TimeField(r, kind);
    if (field && !TimeOfDay) TimeOfDay = NmeaTimeOfDay(*field);
    if (zda) {
        if (const auto day = ZdaDay(r.LastLine())) Day = day;
    } else if (kind == kSentenceGsa) {
        // A receiver of several systems sends a GSA for each, with the same DOPs: an empty
        // field does not undo a given one.
        if (const double v = NmeaValueOrNone(GsaVdopField(r)); std::isfinite(v)) Vdop = v;
        if (const double h = NmeaValueOrNone(GsaHdopField(r)); std::isfinite(h)) GsaHdop = h;
    } else if (kind == kSentenceRmc) {
        Course = NmeaValueOrNone(r.Field(kSentenceRmc, 8));
        Speed = NmeaValueOrNone(r.Field(kSentenceRmc, 7)) * kMsPerKnot;
        if (const auto day = NmeaDay(r.Field(kSentenceRmc, 9))) Day = day;
    } else if (kind == kSentenceRzd) {
        Rms2D = NmeaValueOrNone(r.Field(kSentenceRzd, 2));
    } else if (SkyKind(kind)) {
        MeanSnr = MeanSnrOf(pipe.Sky());
    }
}

SolutionRecord NmeaEpoch::Completed() const {
    SolutionRecord record = *Accepted;
    record.Vdop = Vdop;
    // GGA and GNS carry their own HDOP; an RMC solution has the GSA's.
    if (!std::isfinite(record.Hdop)) record.Hdop = GsaHdop;
    record.Course = Course;
    record.Speed = Speed;
    record.Rms2D = Rms2D;
    if (std::isfinite(MeanSnr)) record.MeanSnr = MeanSnr;
    return record;
}

} // namespace veltrano
