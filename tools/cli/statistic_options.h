// The statistic panel's filters as command-line options (stats, export, report).
#pragma once

#include <string>
#include <string_view>

#include "commands.h"
#include "core/review/solution_collector.h" // StartPanelRun

namespace veltrano {
class Pipeline;
class StatisticFilter;
} // namespace veltrano

namespace veltrano::cli {

// `usage` with "{filters}" replaced by the help lines of the options below.
std::string UsageWithFilters(std::string_view usage);

// --max-hdop, --max-vdop, --diff, --obs, --no-obs and --3d, checked and set on `filter`.
OwnOptions StatisticFilterOptions(StatisticFilter& filter);

} // namespace veltrano::cli
