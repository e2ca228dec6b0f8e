// The accuracy report: one self-contained HTML page (inline SVG pictures, no network) with the
// run's facts, the accuracy table per solution type, the scatter plot and the height and S/N
// over time; laid out to print on one A4 page.
#pragma once

#include <string>

namespace veltrano {

class SolutionCollector;

// What the page says about where the solutions came from; texts from files are escaped.
struct ReportSource {
    std::string FileName;
    std::string Protocol; // "NMEA", "BINR", "BINR2"
    std::string Filters;  // the statistic's filters and the chosen types and span, as text
};

void AppendAccuracyReport(std::string& out, const SolutionCollector& collector,
                          const ReportSource& source);

} // namespace veltrano
