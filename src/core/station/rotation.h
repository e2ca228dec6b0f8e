// Rotation of a field station's recording by the data's own clock: which hour or day an epoch
// belongs to, where its file lives (DIR/YYYY/MM/DD/NAME_YYYYMMDD_HH0000.ext), and at which
// epoch a new file starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/protocol_kind.h"
#include "core/review/epoch_bounds.h"

namespace veltrano {

class Pipeline;
struct PipelineStep;

enum class RotationPeriod { None, Hour, Day };

// How a station's recording is cut and named.
struct RotationPlan {
    RotationPeriod Period = RotationPeriod::Hour;
    std::string Dir;  // the station's folder
    std::string Name; // NAME of the files
};

// "hour", "day" or "none".
std::optional<RotationPeriod> ParseRotationPeriod(std::string_view text);

// The UTC second the period holding `utcS` starts at; for None the hour's (it names the file).
int64_t PeriodStart(RotationPeriod period, int64_t utcS);

// DIR/YYYY/MM/DD/NAME_YYYYMMDD_HHMMSS`extension` of the period starting at `periodStart`; a
// `sequence` above 1 continues the period in NAME_..._HHMMSS_N`extension`.
std::string StationFilePath(const std::string& dir, const std::string& name, int64_t periodStart,
                            std::string_view extension, int sequence = 1);
// The day folder DIR/YYYY/MM/DD of `utcS`.
std::string StationDayFolder(const std::string& dir, int64_t utcS);

// Where the recording moves to a new file.
struct RotationCut {
    uint64_t Offset = 0;     // stream offset of the first byte of the new file
    int64_t PeriodStart = 0; // UTC second of the new file's period
    // The epoch had only a time of day: its date is the computer's.
    bool DateFromComputer = false;
};

// Fed every decoder result of a recorded stream, tells at which epoch a new period begins: the
// first solution whose UTC time is at or after the period's start. Epochs without a time stay
// in the file they are in. The first epoch with a time, and the first with a date, of another
// period than the file's cut at the stream's start: nothing before them had a better time.
class EpochCutter {
public:
    // `filePeriod`: the period of the file open now, as the computer's clock named it.
    EpochCutter(RotationPeriod period, ProtocolKind protocol, int64_t filePeriod);

    // `end`: the stream offset after the result's message; `computerUtcS`: the computer's UTC
    // clock now, which dates a time of day.
    std::optional<RotationCut> Take(const Pipeline& pipe, uint64_t end, const PipelineStep& step,
                                    int64_t computerUtcS);
    // Where the epoch being read now starts.
    uint64_t EpochStart() const { return Bounds.NextStart(); }
    // A solution with a date of its own was seen.
    bool Dated() const { return SawDate; }

private:
    RotationPeriod Period;
    ProtocolKind Protocol;
    EpochBounds Bounds;
    int64_t FilePeriod;
    bool SawDate = false;
    bool SawTime = false;
};

} // namespace veltrano
