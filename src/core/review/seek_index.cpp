// Building and looking up the seek index on the pipeline's own decoders, so that a solution
// here is the same event the panels see.
#include "core/review/seek_index.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/app/pipeline.h"

namespace veltrano {

namespace {

constexpr double kDay = 86400;
// GPS time 0 (1980-01-06) in Unix seconds, and GPS minus UTC since 2017.
constexpr double kGpsEpochUnix = 315964800;
constexpr double kGpsMinusUtcS = 18;

int Digits(std::string_view text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// hhmmss[.sss] as seconds of the day.
std::optional<double> NmeaTimeOfDay(std::string_view field) {
    const int h = Digits(field, 0, 2), m = Digits(field, 2, 2), s = Digits(field, 4, 2);
    if (h < 0 || m < 0 || s < 0 || h > 23 || m > 59 || s > 60) return std::nullopt;
    double fraction = 0;
    if (field.size() > 7 && field[6] == '.') {
        double scale = 0.1;
        for (size_t i = 7; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
            fraction += (field[i] - '0') * scale;
            scale /= 10;
        }
    }
    return h * 3600.0 + m * 60.0 + s + fraction;
}

// Days since 1970-01-01 of a civil date.
int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

std::optional<SolutionTime> SolutionTimeOf(const Pipeline& pipe, ProtocolKind protocol,
                                           int result) {
    switch (protocol) {
    case kProtocolNmea: {
        const std::optional<double> t = NmeaTimeOfDay(pipe.Nmea.Field(result, 1));
        if (!t) return std::nullopt;
        return SolutionTime{*t, false};
    }
    case kProtocolBinr: {
        const BinrPvt& pvt = pipe.Binr.Pvt();
        const double tow = pvt.TimeOfWeek / 1000.0;
        if (!std::isfinite(tow) || tow < 0 || tow > 7 * kDay + 1) return std::nullopt;
        if (pvt.Week < 0)
            return SolutionTime{std::fmod(tow - kGpsMinusUtcS + 7 * kDay, kDay), false};
        return SolutionTime{kGpsEpochUnix + pvt.Week * 7 * kDay + tow - kGpsMinusUtcS, true};
    }
    case kProtocolBinr2: {
        const Binr2Time& t = pipe.Binr2.Time();
        if (t.TimeValid == 0) return std::nullopt;
        const double ofDay = t.Hour * 3600.0 + t.Minute * 60.0 + t.Second + t.Millisecond / 1000.0;
        if (t.Year < 1980 || t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > 31)
            return SolutionTime{ofDay, false};
        return SolutionTime{
            static_cast<double>(DaysFromCivil(t.Year, t.Month, t.Day)) * kDay + ofDay, true};
    }
    }
    return std::nullopt;
}

std::string SeekTimeText(double timeS, bool dated) {
    const double whole = std::floor(timeS);
    const auto days = static_cast<int64_t>(std::floor(whole / kDay));
    const auto ofDay = static_cast<int64_t>(whole - static_cast<double>(days) * kDay);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(ofDay / 3600),
                  static_cast<long long>(ofDay / 60 % 60), static_cast<long long>(ofDay % 60));
    std::string out = text;
    if (!dated && days > 0) out += " +" + std::to_string(days) + "d";
    return out;
}

SeekIndexBuilder::SeekIndexBuilder(ProtocolKind protocol)
    : Protocol(protocol), Pipe(std::make_unique<Pipeline>()) {}

SeekIndexBuilder::~SeekIndexBuilder() = default;

void SeekIndexBuilder::Feed(std::span<const uint8_t> bytes) {
    for (const uint8_t b : bytes) {
        ++Offset;
        const int result = Pipe->FeedByte(Protocol, b);
        if (result == 0) continue;
        const uint64_t messageStart = MessageEnd;
        MessageEnd = Offset;
        const PipelineStep step = Pipe->Dispatch(Protocol, result, false);
        if (Protocol == kProtocolNmea && (result == kSentenceGga || result == kSentenceRmc ||
                                          result == kSentenceGns)) {
            // An NMEA epoch is several sentences with one time, in the receiver's order; the
            // first of them starts it, so that a jump decodes the whole epoch.
            const std::string_view time = Pipe->Nmea.Field(result, 1);
            if (time != EpochTime) {
                EpochTime = time;
                NextStart = messageStart;
            }
        }
        if (!step.Solution) continue;
        if (const std::optional<SolutionTime> time = SolutionTimeOf(*Pipe, Protocol, result))
            Solution(*time, NextStart);
        // A binary epoch ends with its solution message: the next one starts after it.
        if (Protocol != kProtocolNmea) NextStart = Offset;
    }
}

void SeekIndexBuilder::Solution(const SolutionTime& time, uint64_t start) {
    double t = time.Seconds;
    if (time.Dated) {
        if (!HasDate && !Index.empty()) {
            // The receiver learnt the date: the times of day before it move onto that day.
            const double midnight = std::floor(t / kDay) * kDay;
            for (SeekPoint& p : Index)
                p.TimeS = std::min(p.TimeS + midnight, t);
            LastTime = Index.back().TimeS;
        }
        HasDate = true;
    } else if (LastTime >= 0) {
        // A time of day goes on the day of the last solution; a step back of half a day or
        // more is past midnight.
        t += std::floor(LastTime / kDay) * kDay;
        if (t < LastTime - kDay / 2) t += kDay;
    }
    // A smaller step back is a receiver's hiccup that must not run the bar backwards.
    if (LastTime >= 0 && t < LastTime) t = LastTime;
    LastTime = t;
    Index.push_back({t, start});
}

std::optional<SeekPoint> FindSeekPoint(std::span<const SeekPoint> index, double timeS) {
    if (index.empty()) return std::nullopt;
    const auto it = std::lower_bound(index.begin(), index.end(), timeS,
                                     [](const SeekPoint& p, double t) { return p.TimeS < t; });
    if (it == index.end()) return index.back();
    return *it;
}

} // namespace veltrano
