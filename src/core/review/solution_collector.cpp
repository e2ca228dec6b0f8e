// Collecting the statistic's accepted solutions from a pipeline run.
#include "core/review/solution_collector.h"

#include <algorithm>

#include "core/app/pipeline.h"

namespace veltrano {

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
    if (step.DeviceText && *step.DeviceText != "unknown") Receiver = *step.DeviceText;
    if (!step.Solution) return;
    const SolutionTime time = Days.Continue(SolutionTimeOf(pipe, protocol, step.Message));
    if (!TimeInSpan(time, Options.From, Options.To)) return;
    ++Epochs;
    if (time.Known) {
        if (LastEpoch.Known) {
            const double stepSeconds = time.Seconds - LastEpoch.Seconds;
            if (stepSeconds > 0) Steps.push_back(static_cast<float>(stepSeconds));
        }
        if (!FirstEpoch.Known) FirstEpoch = time;
        LastEpoch = time;
    }
    if (!step.Accepted) return;
    SolutionRecord record = RecordOf(pipe, *step.Accepted, step.Message);
    if (!Options.Keeps(record.Type)) return;
    record.Time = time;
    Records.push_back(record);
}

double SolutionCollector::NominalInterval() const {
    if (Steps.empty()) return 0;
    std::vector<float> sorted = Steps;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    // Rounded to the millisecond: the steps carry the float's error.
    return std::round(static_cast<double>(*middle) * 1000.0) / 1000.0;
}

bool IsGap(const SolutionTime& before, const SolutionTime& after, double interval) {
    if (!before.Known || !after.Known || interval <= 0) return false;
    return after.Seconds - before.Seconds > 1.5 * interval;
}

void StartPanelRun(Pipeline& pipe) {
    pipe.PanelsOn = true;
    pipe.DeferPosition = true;
    pipe.ClearRunPanels(0);
    pipe.ResetStatistic();
}

void CollectFrom(Pipeline& pipe, ProtocolKind protocol, std::span<const uint8_t> bytes,
                 SolutionCollector& collector) {
    for (const uint8_t b : bytes) {
        const int result = pipe.FeedByte(protocol, b);
        if (result != 0) collector.Take(pipe, protocol, pipe.Dispatch(protocol, result, false));
    }
}

} // namespace veltrano
