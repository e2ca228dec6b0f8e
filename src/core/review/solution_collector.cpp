// Collecting the statistic's accepted solutions from a pipeline run.
#include "core/review/solution_collector.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/app/pipeline.h"
#include "core/watch/interference_watch.h"

namespace veltrano {

// Each comma-separated name sets a bit for every reported type whose option it matches, so a
// repeated name changes nothing; the first name matching none stops the parse.
std::optional<uint32_t> ParseSolutionTypes(std::string_view list, std::string& bad) {
    uint32_t mask = 0;
    while (true) {
        const size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        bool known = false;
        for (const int type : kReportedTypes) {
            if (name == SolutionTypeOption(type)) {
                mask |= 1u << type;
                known = true;
            }
        }
        if (!known) {
            bad = std::string(name);
            return std::nullopt;
        }
        if (comma == std::string_view::npos) return mask;
        list.remove_prefix(comma + 1);
    }
}

void SolutionCollector::Take(const Pipeline& pipe, ProtocolKind protocol,
                             const PipelineStep& step) {
    // A later "unknown" does not overwrite a version already learnt.
    if (step.DeviceText && *step.DeviceText != "unknown") Receiver = *step.DeviceText;
    if (protocol == kProtocolNmea) {
        TakeNmea(pipe, step);
        return;
    }
    if (!step.Solution) return;
    const SolutionTime time = Days.Continue(SolutionTimeOf(pipe, protocol, step.Message));
    // Each solution in the span is counted, accepted or not, before the type filter, so Epochs
    // does not depend on the chosen types.
    if (!CountEpoch(time) || !step.Accepted) return;
    SolutionRecord record = RecordOf(pipe, *step.Accepted, step.Message);
    if (!Options.Keeps(record.Type)) return;
    record.Time = time;
    Records.push_back(record);
}

void SolutionCollector::TakeNmea(const Pipeline& pipe, const PipelineStep& step) {
    const int kind = step.Message;
    if (kind < kSentenceOther) return;
    // The old epoch closes before this sentence joins, so a sentence with a new time opens the
    // next epoch.
    if (Epoch.EndsWith(pipe, kind)) CloseNmeaEpoch();
    Epoch.Take(pipe, kind);
    if (!step.Solution) return;
    Epoch.Solved = true;
    Epoch.SolutionTimeOfDay = NmeaTimeOfDay(pipe.Nmea().Field(kind, 1));
    // The last completing sentence decides: a rejected one after an accepted one leaves no record
    // to keep.
    Epoch.Accepted.reset();
    if (step.Accepted) Epoch.Accepted = RecordOf(pipe, *step.Accepted, kind);
}

void SolutionCollector::CloseNmeaEpoch() {
    // lastDate is the date from before this epoch, read before this epoch's own date replaces it.
    NmeaEpoch epoch = std::exchange(Epoch, {});
    const std::optional<std::pair<int64_t, double>> lastDate = LastDate;
    if (epoch.Day && epoch.TimeOfDay) LastDate = {*epoch.Day, *epoch.TimeOfDay};
    if (!epoch.Solved) return;
    SolutionTime time;
    if (epoch.SolutionTimeOfDay) {
        time.Known = true;
        time.Seconds = *epoch.SolutionTimeOfDay;
        // For the fallback below, a last date at 86390 s and this epoch at 5 s: 86390 > 5 + 43200,
        // so the day is the last one plus one.
        std::optional<int64_t> day = epoch.Day;
        // An epoch without a date of its own has the last one given, a day on when midnight
        // passed in between.
        if (!day && lastDate)
            day = lastDate->first + (lastDate->second > time.Seconds + kSecondsPerDay / 2 ? 1 : 0);
        if (day) {
            time.HasDate = true;
            // Seconds since 1970-01-01: day number times 86400 plus the time of day.
            time.Seconds += static_cast<double>(*day) * kSecondsPerDay;
        }
    }
    time = Days.Continue(time);
    if (!CountEpoch(time) || !epoch.Accepted || !Options.Keeps(epoch.Accepted->Type)) return;
    SolutionRecord record = epoch.Completed();
    record.Time = time;
    Records.push_back(record);
}

bool SolutionCollector::CountEpoch(const SolutionTime& time) {
    if (!TimeInSpan(time, Options.From, Options.To)) return false;
    ++Epochs;
    if (time.Known) {
        // A dated time after undated ones is no step the receiver took.
        if (LastEpoch.Known && LastEpoch.HasDate == time.HasDate) {
            const double stepSeconds = time.Seconds - LastEpoch.Seconds;
            // Only forward steps count, so repeated times do not pull the median toward zero.
            if (stepSeconds > 0) Steps.push_back(static_cast<float>(stepSeconds));
        }
        if (!FirstEpoch.Known) FirstEpoch = time;
        LastEpoch = time;
    }
    return true;
}

void SolutionCollector::Finish() {
    // The last NMEA epoch has no later sentence to close it, and it is closed before the dating,
    // so its record is dated too.
    CloseNmeaEpoch();
    DateUndatedStart();
}

void SolutionCollector::DateUndatedStart() {
    const auto dated = std::find_if(Records.begin(), Records.end(),
                                    [](const SolutionRecord& r) { return r.Time.HasDate; });
    // Nothing to do when the first record has a date or none has one.
    if (dated == Records.begin() || dated == Records.end()) return;
    const SolutionTime& undatedLast = std::prev(dated)->Time;
    if (!undatedLast.Known) return;
    // The undated times run on across midnights from the first day; the first dated time is
    // less than a day after the last of them.
    const double gap = std::fmod(dated->Time.TimeOfDay() - undatedLast.TimeOfDay() + kSecondsPerDay,
                                 kSecondsPerDay);
    // With the last undated at 23:59:59 and the first dated at 00:00:01, the gap is 2 s; every
    // undated record moves by the shift that puts the last one 2 s before the dated.
    const double shift = dated->Time.Seconds - gap - undatedLast.Seconds;
    const auto date = [shift](SolutionTime& t) {
        if (!t.Known || t.HasDate) return;
        t.HasDate = true;
        t.Seconds += shift;
    };
    for (auto r = Records.begin(); r != dated; ++r)
        date(r->Time);
    date(FirstEpoch);
    date(LastEpoch);
}

double SolutionCollector::NominalInterval() const {
    if (Steps.empty()) return 0;
    std::vector<float> sorted = Steps;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    // With an even count the median is the upper middle step: 1, 1, 2, 2 give 2.
    std::nth_element(sorted.begin(), middle, sorted.end());
    // Rounded to the millisecond: the steps carry the float's error.
    return std::round(static_cast<double>(*middle) * 1000.0) / 1000.0;
}

bool IsGap(const SolutionTime& before, const SolutionTime& after, double interval) {
    if (!before.Known || !after.Known || interval <= 0) return false;
    // With a 1 s interval, 1.6 s apart is a gap; 1.5 s is not.
    return after.Seconds - before.Seconds > 1.5 * interval;
}

void StartPanelRun(Pipeline& pipe) {
    pipe.SetPanelsOn(true);
    pipe.SetDeferPosition(true);
    pipe.ClearRunPanels(0);
    pipe.ResetStatistic();
}

void CollectFrom(Pipeline& pipe, ProtocolKind protocol, std::span<const uint8_t> bytes,
                 SolutionCollector& collector, InterferenceWatch* watch) {
    // Returning true for every step lets the feed run through all the bytes.
    pipe.Feed(protocol, bytes, false, [&](size_t, const PipelineStep& step) {
        collector.Take(pipe, protocol, step);
        // A recording's own clock is all there is: no computer's clock beside it.
        if (watch != nullptr) watch->Take(pipe, protocol, step, 0);
        return true;
    });
}

} // namespace veltrano
