// The collected solutions as GPX 1.1, KML 2.2 and CSV files. Numbers are written with '.'
// whatever the locale.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/review/solution_record.h"

namespace veltrano {

enum class ExportFormat { Gpx, Kml, Csv };

// "gpx", "kml" or "csv"; nullopt for anything else.
std::optional<ExportFormat> ExportFormatOf(std::string_view name);
std::string_view ExportExtension(ExportFormat format); // ".gpx", ".kml", ".csv"

// `name` titles the track (the recording's file name); `interval` is the receiver's solution
// interval in seconds, which splits the GPX track into segments and the KML line into pieces
// where solutions are missing (0: one piece).
void AppendGpx(std::string& out, std::span<const SolutionRecord> records, std::string_view name,
               double interval);
// The track as lines, and every solution as a point coloured as the scatter plot colours its
// marker.
void AppendKml(std::string& out, std::span<const SolutionRecord> records, std::string_view name,
               double interval);
// A header row, then one row per solution; CRLF line ends.
void AppendCsv(std::string& out, std::span<const SolutionRecord> records);

void AppendExport(std::string& out, ExportFormat format, std::span<const SolutionRecord> records,
                  std::string_view name, double interval);

} // namespace veltrano
