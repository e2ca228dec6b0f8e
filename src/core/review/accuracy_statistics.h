// Accuracy figures of the collected solutions, per solution type and for all together: the
// statistic's means, the standard deviations about them, the statistic panel's own rms2D and
// rmsH (folded exactly as the panel folds them), the radial error percentiles about the mean
// (precision) and, given a known point, about that point (accuracy). Memory per solution is
// two or four float radii, whatever the record holds.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/plot/reference_point.h"
#include "core/review/solution_record.h"

namespace veltrano {

class SolutionCollector;

inline constexpr int kAllTypes = -1;

struct AccuracyRow {
    int Type = kAllTypes; // a SolutionType, or kAllTypes
    int Count = 0;
    double Share = 0;             // of all collected solutions, 0 ... 1
    double MeanLatitude = 0;      // rad
    double MeanLongitude = 0;     // rad
    double MeanHeight = kNoValue; // m; none when no solution had a height
    // Population standard deviations of the offsets from the mean position; up none without
    // heights.
    double StdNorth = 0, StdEast = 0, StdUp = kNoValue; // m
    double Drms = 0;                                    // m, of StdNorth and StdEast
    double TwoDrms = 0;                                 // m, twice Drms
    // The statistic panel's rms2D and rmsH over the same solutions: its running fold, which
    // reads low on short spans.
    double PanelRms2D = 0, PanelRmsH = kNoValue; // m
    // Horizontal distances from the mean position: the radius holding 50 % (CEP50) and 95 %
    // (R95) of the solutions, and the largest. Spatial95: the 95 % radius in three dimensions
    // (height included; none without heights).
    double Cep50 = 0, R95 = 0, Spatial95 = kNoValue, MaxError = 0; // m
    // Against a known point, when one was given: the mean position's offset from it and the
    // same radii about it. Heights are compared as the protocol gives them.
    bool HasReference = false;
    double RefNorth = kNoValue, RefEast = kNoValue, RefUp = kNoValue;       // m
    double RefCep50 = kNoValue, RefR95 = kNoValue, RefSpatial95 = kNoValue; // m
    // Horizontal speed, m/s: the mean and the largest of the solutions that had one.
    double MeanSpeed = kNoValue, MaxSpeed = kNoValue;
    double TimeToFirstFix = kNoValue; // s from the first solution seen to the first of the row
    int Gaps = 0;                     // breaks longer than one and a half solution intervals
    double LongestGap = 0;            // s between the two solutions around the longest break
};

// The smallest value with at least `fraction` of the values at or below it (nearest rank);
// `sorted` ascending and not empty.
double NearestRank(std::span<const double> sorted, double fraction);
// The same over float radii, sorted in place (any order on entry); none for no values.
double NearestRankOf(std::vector<float>& values, double fraction);

// The figures of the records of one type (kAllTypes: all of them). `firstEpoch` is the first
// solution seen, accepted or not; `interval` the solution interval, s (0: no gaps counted).
// `reference`: the known point to measure accuracy against, if any.
AccuracyRow ComputeAccuracy(std::span<const SolutionRecord> records, int type,
                            const SolutionTime& firstEpoch, double interval,
                            const std::optional<ReferencePoint>& reference = std::nullopt);

// The row of all solutions, then one per type present, in kReportedTypes order.
std::vector<AccuracyRow> AccuracyTable(const SolutionCollector& collector,
                                       const std::optional<ReferencePoint>& reference = {});

} // namespace veltrano
