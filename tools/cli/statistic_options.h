// The statistic panel's filters as command-line options (stats, export, report) and the start
// of a run with every panel shown.
#pragma once

#include <string>
#include <string_view>

#include "commands.h"

namespace veltrano {
class Pipeline;
class StatisticFilter;
} // namespace veltrano

namespace veltrano::cli {

// `usage` with "{filters}" replaced by the help lines of the options below.
std::string UsageWithFilters(std::string_view usage);

// --max-hdop, --max-vdop, --diff, --obs, --no-obs and --3d, checked and set on `filter`.
OwnOptions StatisticFilterOptions(StatisticFilter& filter);

// A run as the program starts one: every panel shown, statistic and sky list empty, the plot
// storing no points, the position labels built only when read.
void StartPanelRun(Pipeline& pipe);

} // namespace veltrano::cli
