// The accuracy report: one self-contained HTML page (inline SVG pictures, no network) with the
// run's facts, the accuracy table per solution type, the scatter plot and the height and S/N
// over time; laid out to print on one A4 page.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/plot/reference_point.h"

namespace veltrano {

class SolutionCollector;
class StatisticFilter;
struct WatchEvent;

// What the page says about where the solutions came from; texts from files are escaped.
struct ReportSource {
    std::string FileName;
    std::string Protocol; // "NMEA", "BINR", "BINR2"
    std::string Filters;  // the statistic's filters and the chosen types and span, in words
    std::string Program;  // the program and its version, "veltrano-cli 1.0.0"
    int64_t MadeAt = 0;   // s since 1970 UTC when the report was made; 0: now
    // A known point: the figures are then also given against it (accuracy).
    std::optional<ReferencePoint> Reference;
    // The interference and integrity watch's events of the run; none: the page has no events
    // section (the watch did not run).
    const std::vector<WatchEvent>* Events = nullptr;
};

// The statistic's filters as the report states them: "HDOP limit: none, VDOP limit: 1.5,
// differential only: no, estimated (NMEA) rejected: yes, 3-D only: no".
std::string FilterWords(const StatisticFilter& filter);

// How the protocol's heights are referenced, as the report states it.
std::string_view HeightReferenceText(std::string_view protocol);

// The smallest R95 of the solution types that hold a fair part of the solutions (at least 10
// of them and 5 %): a static receiver's best solutions stay close whatever its worst do.
struct AccuracyRow;
double TightestSpread(std::span<const AccuracyRow> rows);

// Whether the solutions look like a moving receiver: a mean speed of 0.5 m/s or more, or even
// the tightest type spread over more than 50 m. `rows` as AccuracyTable gives them.
bool LooksMoving(std::span<const AccuracyRow> rows);

void AppendAccuracyReport(std::string& out, const SolutionCollector& collector,
                          const ReportSource& source);

} // namespace veltrano
