// The statistic panel's filters as command-line options (stats, export, report).
#pragma once

#include <vector>

#include "option_table.h"

namespace veltrano {
class StatisticFilter;
} // namespace veltrano

namespace veltrano::cli {

// --max-hdop, --max-vdop, --diff, --obs, --no-obs and --3d, checked and set on `filter`.
std::vector<tools::Option> StatisticFilterOptions(StatisticFilter& filter);

} // namespace veltrano::cli
