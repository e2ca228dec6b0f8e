// SolutionCollector: rides on a Pipeline run with its panels on and keeps every solution the
// statistic accepted (of the chosen types, within the chosen time span) as a SolutionRecord,
// with what a report tells about the run: receiver, epochs seen, their times and rate.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/review/nmea_epoch.h"
#include "core/review/solution_record.h"

namespace veltrano {

struct PipelineStep;
class Pipeline;

struct CollectOptions {
    // Bit (1 << type) for each SolutionType kept; all by default.
    uint32_t Types = ~0u;
    std::optional<TimeBound> From, To;

    bool Keeps(int type) const { return type >= 0 && type < 32 && (Types >> type & 1u); }
};

// "3d,diff,float,fixed,estimated,unknown" (any of them, comma-separated) to a type mask;
// nullopt and the offending name in `bad` for a name outside these.
std::optional<uint32_t> ParseSolutionTypes(std::string_view list, std::string& bad);

class InterferenceWatch;

class SolutionCollector {
public:
    explicit SolutionCollector(CollectOptions options = {}) : Options(std::move(options)) {}

    // After each Dispatch of a run: the step's solution, if any, and a version text. An NMEA
    // solution is kept when its epoch is over, with that epoch's values.
    void Take(const Pipeline& pipe, ProtocolKind protocol, const PipelineStep& step);
    // The input ended: the last NMEA epoch is kept, and solutions from before the first date
    // the recording gave take their date from it.
    void Finish();

    const CollectOptions& Chosen() const { return Options; }
    std::vector<SolutionRecord> Records;
    std::string Receiver;    // the last version text the receiver sent
    uint32_t Epochs = 0;     // solutions (NMEA: epochs with one) within the span, taken or not
    SolutionTime FirstEpoch; // the first and last of them with a time
    SolutionTime LastEpoch;

    // The receiver's solution interval: the median step between epochs, s; 0 when unknown.
    double NominalInterval() const;

private:
    void TakeNmea(const Pipeline& pipe, const PipelineStep& step);
    void CloseNmeaEpoch();
    // An epoch within the span: counted, its time among the steps. False outside the span.
    bool CountEpoch(const SolutionTime& time);
    void DateUndatedStart();

    CollectOptions Options;
    NmeaEpoch Epoch;
    // The last date before the current epoch (RMC, ZDA): day number and that epoch's time of
    // day.
    std::optional<std::pair<int64_t, double>> LastDate;
    std::vector<float> Steps; // s, between successive epochs with times
    DayContinuation Days;
};

// A run as the program starts one, every panel shown, for a pipeline no window draws: the
// position labels are built once, for the last solution; statistic and sky list start empty;
// the plot stores no points.
void StartPanelRun(Pipeline& pipe);

// The next bytes of a recording through `pipe`, each step handed to `collector` (and to
// `watch` when given); after the last of them, the collector's Finish.
void CollectFrom(Pipeline& pipe, ProtocolKind protocol, std::span<const uint8_t> bytes,
                 SolutionCollector& collector, InterferenceWatch* watch = nullptr);

// Whether two solutions are further apart than a receiver with this interval leaves them: more
// than one and a half intervals. Unknown times or interval never make a gap.
bool IsGap(const SolutionTime& before, const SolutionTime& after, double interval);

} // namespace veltrano
