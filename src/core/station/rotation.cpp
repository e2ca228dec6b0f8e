// Periods, file paths and cut epochs of a rotated recording.
#include "core/station/rotation.h"

#include <cmath>
#include <cstdio>

#include "core/app/pipeline.h"
#include "core/review/solution_record.h"
#include "core/review/utc_time.h"

namespace veltrano {

namespace {

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;

int64_t FloorTo(int64_t value, int64_t step) {
    const int64_t q = value / step;
    return (value % step < 0 ? q - 1 : q) * step;
}

// An undated time of day on the computer's day, or the one before or after, whichever is
// nearest to the computer's clock.
double NearestDated(double timeOfDay, int64_t computerUtcS) {
    const auto midnight = static_cast<double>(FloorTo(computerUtcS, kDay));
    double t = midnight + timeOfDay;
    const auto now = static_cast<double>(computerUtcS);
    if (t - now > kDay / 2.0) t -= kDay;
    if (now - t > kDay / 2.0) t += kDay;
    return t;
}

} // namespace

std::optional<RotationPeriod> ParseRotationPeriod(std::string_view text) {
    if (text == "hour") return RotationPeriod::Hour;
    if (text == "day") return RotationPeriod::Day;
    if (text == "none") return RotationPeriod::None;
    return std::nullopt;
}

int64_t PeriodStart(RotationPeriod period, int64_t utcS) {
    return FloorTo(utcS, period == RotationPeriod::Day ? kDay : kHour);
}

std::string StationDayFolder(const std::string& dir, int64_t utcS) {
    const Civil c = CivilFromDays(FloorTo(utcS, kDay) / kDay);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld/%02d/%02d", static_cast<long long>(c.Year), c.Month,
                  c.Day);
    return (dir.empty() ? std::string(".") : dir) + "/" + text;
}

std::string StationFilePath(const std::string& dir, const std::string& name, int64_t periodStart,
                            std::string_view extension, int sequence) {
    const Civil c = CivilFromDays(FloorTo(periodStart, kDay) / kDay);
    const int64_t ofDay = periodStart - FloorTo(periodStart, kDay);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "_%04lld%02d%02d_%02lld%02lld%02lld",
                  static_cast<long long>(c.Year), c.Month, c.Day,
                  static_cast<long long>(ofDay / 3600), static_cast<long long>(ofDay / 60 % 60),
                  static_cast<long long>(ofDay % 60));
    std::string path = StationDayFolder(dir, periodStart) + "/" + name + stamp;
    if (sequence > 1) path += "_" + std::to_string(sequence);
    path += extension;
    return path;
}

EpochCutter::EpochCutter(RotationPeriod period, ProtocolKind protocol, int64_t filePeriod)
    : Period(period), Protocol(protocol), Bounds(protocol), FilePeriod(filePeriod) {}

std::optional<RotationCut> EpochCutter::Take(const Pipeline& pipe, uint64_t end,
                                             const PipelineStep& step, int64_t computerUtcS) {
    const std::optional<uint64_t> start = Bounds.Take(pipe, end, step);
    if (!start || Period == RotationPeriod::None) return std::nullopt;
    const SolutionTime time = SolutionTimeOf(pipe, Protocol, step.Message);
    if (!time.Known) return std::nullopt;
    const double utc = time.HasDate ? time.Seconds : NearestDated(time.TimeOfDay(), computerUtcS);
    const int64_t period = PeriodStart(Period, static_cast<int64_t>(std::floor(utc)));
    // The computer's clock named the file until the data's first epoch with a time, and a
    // time of day until the first dated one: each of those decides, either way, and what came
    // before it goes with it, having no better time of its own. After them a receiver's step
    // back stays in the file it is in.
    const bool renames = (time.HasDate && !SawDate) || !SawTime;
    SawTime = true;
    if (time.HasDate) SawDate = true;
    if (renames ? period == FilePeriod : period <= FilePeriod) return std::nullopt;
    FilePeriod = period;
    return RotationCut{renames ? 0 : *start, period, !time.HasDate};
}

} // namespace veltrano
