// Per-type accuracy figures of the collected solutions.
#include "core/review/accuracy_statistics.h"

#include <algorithm>
#include <cmath>

#include "core/geo/position_statistics.h"
#include "core/review/solution_collector.h"

namespace veltrano {

// Rank is ceil(fraction × n), clamped to 1 … n and taken 1-based. For example, n = 20 and fraction
// 0.95 give rank 19, which is sorted[18]. The clamp makes fraction 0 give the first value.
double NearestRank(std::span<const double> sorted, double fraction) {
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// This uses the same rank as NearestRank, but std::nth_element places only the chosen element, in
// linear time on average, instead of sorting everything. The caller's vector is left reordered.
double NearestRankOf(std::vector<float>& values, double fraction) {
    if (values.empty()) return kNoValue;
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    const auto at = values.begin() +
                    static_cast<std::ptrdiff_t>(std::clamp<size_t>(rank, 1, values.size()) - 1);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

namespace {

// Mean and population variance in one pass (Welford): no value is kept.
struct RunningDeviation {
    // Count is a double so the divisions need no casts. Squares is the running sum of squared
    // deviations from the running mean.
    double Count = 0, Mean = 0, Squares = 0;
    void Add(double v) {
        ++Count;
        const double d = v - Mean;
        Mean += d / Count;
        // Multiplying by the deviation from the updated mean keeps the sum exact. For 2 then 4:
        // after 2, Mean is 2 and Squares is 0. For 4, d is 2, Mean becomes 3 and Squares gains 2 ×
        // 1. StdDev is then √(2/2) = 1.
        Squares += d * (v - Mean);
    }
    // Dividing by Count gives the population deviation. With nothing added it returns none, as for
    // up when no solution had a height.
    double StdDev() const { return Count > 0 ? std::sqrt(Squares / Count) : kNoValue; }
};

} // namespace

// There are two passes over the records. The second measures offsets from the means that only the
// first pass produces, so their order cannot be swapped.
AccuracyRow ComputeAccuracy(std::span<const SolutionRecord> records, int type,
                            const SolutionTime& firstEpoch, double interval,
                            const std::optional<ReferencePoint>& reference) {
    AccuracyRow row;
    row.Type = type;
    const auto selected = [type](const SolutionRecord& r) {
        return type == kAllTypes || r.Type == type;
    };

    // The statistic's own fold, in the order the panel took the solutions.
    PositionStatistics stats;
    PositionStatsResult out;
    const SolutionRecord* previous = nullptr;
    bool anyHeight = false;
    for (const SolutionRecord& r : records) {
        if (!selected(r)) continue;
        const uint8_t flags = r.HasHeight ? 0 : PositionStatistics::kNoHeight;
        const float speed = std::isfinite(r.Speed) ? static_cast<float>(r.Speed) : 0.0f;
        // Count is what the statistic itself reports. A non-finite speed goes in as 0.
        row.Count = stats.AccumulatePositionStats(flags, r.Latitude, r.Longitude, r.Height, speed,
                                                  r.VertSpeed, out);
        // The statistic takes a height of exactly 0 for none.
        anyHeight = anyHeight || (r.HasHeight && r.Height != 0);
        // This is set only on the first selected record, when both times are known.
        if (!previous && firstEpoch.Known && r.Time.Known)
            row.TimeToFirstFix = r.Time.Seconds - firstEpoch.Seconds;
        // Gaps are between consecutive selected records. For one type, epochs of other types
        // therefore count as breaks.
        if (previous && IsGap(previous->Time, r.Time, interval)) {
            ++row.Gaps;
            row.LongestGap = std::max(row.LongestGap, r.Time.Seconds - previous->Time.Seconds);
        }
        previous = &r;
    }
    // With no record of this type, the row keeps its defaults and Share is 0; AccuracyTable drops
    // such rows.
    if (row.Count == 0) return row;
    // The share is taken of all records, not only the selected ones.
    row.Share = static_cast<double>(row.Count) / static_cast<double>(records.size());
    row.MeanLatitude = out.MeanLatitude;
    row.MeanLongitude = out.MeanLongitude;
    row.MeanHeight = anyHeight ? out.MeanHeight : kNoValue;
    row.PanelRms2D = out.HorizontalRms;
    row.PanelRmsH = anyHeight ? out.HeightRms : kNoValue;

    // One more pass about the mean (and the known point): the deviations fold as they come,
    // only the radii the percentiles need are kept, as floats.
    RunningDeviation north, east, up;
    std::vector<float> horizontal, spatial, refHorizontal, refSpatial;
    horizontal.reserve(static_cast<size_t>(row.Count));
    if (reference) refHorizontal.reserve(static_cast<size_t>(row.Count));
    double refNorth = 0, refEast = 0, refUp = 0, speedSum = 0;
    int speeds = 0;
    for (const SolutionRecord& r : records) {
        if (!selected(r)) continue;
        // This uses the same test as anyHeight, so a height of exactly 0 adds nothing to up or
        // spatial.
        const bool height = anyHeight && r.HasHeight && r.Height != 0;
        const NorthEast d =
            OffsetFrom(r.Latitude, r.Longitude, r.Height, row.MeanLatitude, row.MeanLongitude);
        north.Add(d.North);
        east.Add(d.East);
        const double radial = std::hypot(d.North, d.East);
        row.MaxError = std::max(row.MaxError, radial);
        horizontal.push_back(static_cast<float>(radial));
        if (height) {
            // Up folds the raw heights; its deviation is about their own mean.
            up.Add(r.Height);
            spatial.push_back(static_cast<float>(std::hypot(radial, r.Height - row.MeanHeight)));
        }
        if (reference) {
            const NorthEast k = OffsetFrom(r.Latitude, r.Longitude, r.Height,
                                           reference->RefLatitude, reference->RefLongitude);
            refNorth += k.North;
            refEast += k.East;
            const double off = std::hypot(k.North, k.East);
            refHorizontal.push_back(static_cast<float>(off));
            if (height) {
                refUp += r.Height - reference->RefHeight;
                refSpatial.push_back(
                    static_cast<float>(std::hypot(off, r.Height - reference->RefHeight)));
            }
        }
        if (std::isfinite(r.Speed)) {
            speedSum += r.Speed;
            // The post-increment test makes the first finite speed set MaxSpeed, replacing the
            // none it starts with.
            row.MaxSpeed = speeds++ == 0 ? r.Speed : std::max(row.MaxSpeed, r.Speed);
        }
    }
    row.StdNorth = north.StdDev();
    row.StdEast = east.StdDev();
    row.StdUp = up.StdDev();
    // For example, StdNorth 3 m and StdEast 4 m give Drms 5 m and TwoDrms 10 m.
    row.Drms = std::hypot(row.StdNorth, row.StdEast);
    row.TwoDrms = 2 * row.Drms;
    row.Cep50 = NearestRankOf(horizontal, 0.50);
    row.R95 = NearestRankOf(horizontal, 0.95);
    // With no heights, spatial is empty and Spatial95 stays none.
    row.Spatial95 = NearestRankOf(spatial, 0.95);
    if (speeds > 0) row.MeanSpeed = speedSum / speeds;
    if (reference) {
        row.HasReference = true;
        const auto n = static_cast<double>(row.Count);
        // The north and east offsets are averaged over every selected record. The up offset is
        // averaged only over those with a height, counted by refSpatial.
        row.RefNorth = refNorth / n;
        row.RefEast = refEast / n;
        if (!refSpatial.empty()) row.RefUp = refUp / static_cast<double>(refSpatial.size());
        row.RefCep50 = NearestRankOf(refHorizontal, 0.50);
        row.RefR95 = NearestRankOf(refHorizontal, 0.95);
        row.RefSpatial95 = NearestRankOf(refSpatial, 0.95);
    }
    return row;
}

// The all-types row always comes first, even when empty. Rows for single types follow only when
// they hold at least one solution.
std::vector<AccuracyRow> AccuracyTable(const SolutionCollector& collector,
                                       const std::optional<ReferencePoint>& reference) {
    const double interval = collector.NominalInterval();
    std::vector<AccuracyRow> rows;
    rows.push_back(
        ComputeAccuracy(collector.Records, kAllTypes, collector.FirstEpoch, interval, reference));
    for (const int type : kReportedTypes) {
        AccuracyRow row =
            ComputeAccuracy(collector.Records, type, collector.FirstEpoch, interval, reference);
        if (row.Count > 0) rows.push_back(row);
    }
    return rows;
}

} // namespace veltrano
