// Per-type accuracy figures of the collected solutions.
#include "core/review/accuracy_statistics.h"

#include <algorithm>
#include <cmath>

#include "core/geo/position_statistics.h"
#include "core/review/solution_collector.h"

namespace veltrano {

double NearestRank(std::span<const double> sorted, double fraction) {
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

double PopulationStdDev(std::span<const double> values) {
    if (values.empty()) return kNoValue;
    // Two passes: the squares about the exact mean, which no running fold gives.
    double sum = 0;
    for (const double v : values)
        sum += v;
    const double mean = sum / static_cast<double>(values.size());
    double squares = 0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    return std::sqrt(squares / static_cast<double>(values.size()));
}

AccuracyRow ComputeAccuracy(std::span<const SolutionRecord> records, int type,
                            const SolutionTime& firstEpoch, double interval) {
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
        row.Count = stats.AccumulatePositionStats(flags, r.Latitude, r.Longitude, r.Height, speed,
                                                  r.VertSpeed, out);
        // The statistic takes a height of exactly 0 for none.
        anyHeight = anyHeight || (r.HasHeight && r.Height != 0);
        if (!previous && firstEpoch.Known && r.Time.Known)
            row.TimeToFirstFix = r.Time.Seconds - firstEpoch.Seconds;
        if (previous && IsGap(previous->Time, r.Time, interval)) {
            ++row.Gaps;
            row.LongestGap = std::max(row.LongestGap, r.Time.Seconds - previous->Time.Seconds);
        }
        previous = &r;
    }
    if (row.Count == 0) return row;
    row.Share = static_cast<double>(row.Count) / static_cast<double>(records.size());
    row.MeanLatitude = out.MeanLatitude;
    row.MeanLongitude = out.MeanLongitude;
    row.MeanHeight = anyHeight ? out.MeanHeight : kNoValue;
    row.PanelRms2D = out.HorizontalRms;
    row.PanelRmsH = anyHeight ? out.HeightRms : kNoValue;

    std::vector<double> north, east, up, horizontal, spatial;
    horizontal.reserve(static_cast<size_t>(row.Count));
    for (const SolutionRecord& r : records) {
        if (!selected(r)) continue;
        const NorthEast d =
            OffsetFrom(r.Latitude, r.Longitude, r.Height, row.MeanLatitude, row.MeanLongitude);
        north.push_back(d.North);
        east.push_back(d.East);
        const double radial = std::hypot(d.North, d.East);
        horizontal.push_back(radial);
        if (anyHeight && r.HasHeight && r.Height != 0) {
            up.push_back(r.Height);
            spatial.push_back(std::hypot(radial, r.Height - row.MeanHeight));
        }
    }
    row.StdNorth = PopulationStdDev(north);
    row.StdEast = PopulationStdDev(east);
    row.StdUp = up.empty() ? kNoValue : PopulationStdDev(up);
    row.Drms = std::hypot(row.StdNorth, row.StdEast);
    row.TwoDrms = 2 * row.Drms;
    std::sort(horizontal.begin(), horizontal.end());
    row.Cep50 = NearestRank(horizontal, 0.50);
    row.Cep95 = NearestRank(horizontal, 0.95);
    row.MaxError = horizontal.back();
    if (!spatial.empty()) {
        std::sort(spatial.begin(), spatial.end());
        row.R95 = NearestRank(spatial, 0.95);
    }
    return row;
}

std::vector<AccuracyRow> AccuracyTable(const SolutionCollector& collector) {
    const double interval = collector.NominalInterval();
    std::vector<AccuracyRow> rows;
    rows.push_back(ComputeAccuracy(collector.Records, kAllTypes, collector.FirstEpoch, interval));
    for (const int type : kReportedTypes) {
        AccuracyRow row = ComputeAccuracy(collector.Records, type, collector.FirstEpoch, interval);
        if (row.Count > 0) rows.push_back(row);
    }
    return rows;
}

} // namespace veltrano
