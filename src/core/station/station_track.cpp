// The station's figures from the panels: position and statistic texts, satellites per system,
// the sky, S/N and the height series.
#include "core/station/station_track.h"

#include <cmath>

#include "core/app/pipeline.h"
#include "core/review/solution_record.h"

namespace veltrano {

namespace {

// The page's series: an hour, at most a point a second.
constexpr double kHeightSpanS = 3600;
// One point a second at most, so an hour's series holds about 3600 heights.
constexpr double kHeightStepS = 1;

} // namespace

// Each step with a solution moves LastAt and the time text, even when the solution was not
// accepted; only an accepted one sets type and DOPs, and the height needs both an accepted height
// and a known time.
void StationTrack::Take(const Pipeline& pipe, ProtocolKind protocol, const PipelineStep& step,
                        double nowS) {
    if (!step.Solution) return;
    LastAt = nowS;
    const SolutionTime time = SolutionTimeOf(pipe, protocol, step.Message);
    TimeText = IsoTimeText(time, 2);
    // A rejected solution still counts as a solution: LastAt and TimeText are already updated
    // above, but the type, DOPs and heights keep their last accepted values.
    if (!step.Accepted) return;
    const AcceptedSolution& s = *step.Accepted;
    Type = s.Type;
    // A DOP that is zero, negative or not finite becomes "none" rather than a figure.
    Hdop = std::isfinite(s.Hdop) && s.Hdop > 0 ? std::optional(s.Hdop) : std::nullopt;
    Vdop = std::isfinite(s.Vdop) && s.Vdop > 0 ? std::optional(s.Vdop) : std::nullopt;
    if (!s.HasHeight || !time.Known) return;
    const double t = time.Seconds;
    // A point less than a second after the last is dropped: after 100.0, a point at 100.4 is
    // skipped and one at 101.0 is kept. A time before the last one is not skipped here.
    if (!Heights.empty() && t < Heights.back().TimeS + kHeightStepS && t >= Heights.back().TimeS)
        return;
    Heights.push_back({t, s.Height});
    // Trims the oldest points beyond the hour and any front points later than the new time: after
    // 100, 101 and 102, a point at 50 pops all three and leaves only 50.
    while (!Heights.empty() &&
           (Heights.front().TimeS < t - kHeightSpanS || Heights.front().TimeS > t))
        Heights.pop_front();
}

// Resetting to a default object empties the series and LastAt, so Fill shows no solution text, age
// or position texts until the next Take.
void StationTrack::Clear() {
    *this = StationTrack();
}

void StationTrack::Fill(const Pipeline& pipe, double nowS, StationPageState& state) const {
    StationSnapshot& f = state.Figures;
    const PositionTexts& texts = pipe.Position().Texts();
    f.SolutionType = Type;
    f.SolutionText = LastAt ? texts.Status.Text : std::string();
    f.Hdop = Hdop;
    f.Vdop = Vdop;
    // The age counts from the last solution step, accepted or not: LastAt 10.0 with nowS 12.5
    // gives 2.5 s.
    f.SolutionAge = LastAt ? std::optional(nowS - *LastAt) : std::nullopt;
    const SolutionStatistic& stats = pipe.SolutionStats();
    // The RMS figures stay empty until the position means have counted at least one solution.
    const bool counted = pipe.PositionMeans().Count() > 0;
    f.Rms2D = counted ? std::optional(stats.Rms2D) : std::nullopt;
    f.RmsHeight = counted ? std::optional(stats.RmsHeight) : std::nullopt;
    f.RmsSpeed = counted ? std::optional(stats.RmsSpeed) : std::nullopt;
    // The per-system counts are rebuilt on every call, so the used and in-view counts never
    // accumulate across Fills.
    f.Systems = {};
    const UsedSatelliteState& used = pipe.UsedSatellites();
    // Used satellites whose system code StationSystemOf does not map are not counted in any
    // system.
    for (int i = 0; i < used.UsedSatCount; ++i)
        if (const auto system =
                StationSystemOf(used.UsedSatellites[static_cast<size_t>(i)].SystemCode))
            ++f.Systems[static_cast<size_t>(*system)].Used;
    const SatelliteList& sky = pipe.Sky();
    state.Satellites.clear();
    // The smaller of the stated count and the array's size bounds the loop.
    const size_t count = std::min<size_t>(sky.SnapshotCount, sky.Snapshot.size());
    for (size_t i = 0; i < count; ++i) {
        const SatelliteEntry& s = sky.Snapshot[i];
        // Entries with no system are not shown at all; systems that StationSystemOf does not map
        // are listed as "other" but counted in no system's InView.
        if (s.SystemCode == kSystemNone) continue;
        const std::optional<int> system = StationSystemOf(s.SystemCode);
        if (system) ++f.Systems[static_cast<size_t>(*system)].InView;
        StationSatellite out;
        out.System = system ? StationSystemLabel(*system) : "other";
        out.Number = s.Number;
        out.ElevationDeg = s.Elevation;
        out.AzimuthDeg = s.Azimuth;
        // A zero or negative S/N leaves Snr unset.
        if (s.Snr1 > 0) out.Snr = s.Snr1;
        out.Used = s.UsedState != 0;
        state.Satellites.push_back(out);
    }
    const double snr = MeanSnrOf(sky);
    f.MeanSnr = std::isfinite(snr) && snr > 0 ? std::optional(snr) : std::nullopt;
    state.Time = TimeText;
    // Before any solution since Clear, the position fields of `state` are not written and keep
    // whatever they held.
    if (LastAt) {
        state.Latitude = texts.Lat.Text;
        state.Longitude = texts.Lon.Text;
        state.Height = texts.Alt.Text;
    }
    const StatisticTexts& st = stats.Texts();
    state.Statistic = {{"Latitude", st.Lat},  {"Longitude", st.Lon}, {"Height", st.Alt},
                       {"RMS 2D", st.Rms2D},  {"RMS H", st.RmsH},    {"RMS V", st.RmsV},
                       {"N", st.N},           {"N all", st.Nall},    {"N anomalous", st.Nanom},
                       {"Frequency", st.Freq}};
    state.Heights.assign(Heights.begin(), Heights.end());
}

} // namespace veltrano
