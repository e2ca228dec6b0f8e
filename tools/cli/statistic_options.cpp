// The statistic's filter options.
#include "statistic_options.h"

#include <string>

#include "core/panels/statistic_filter.h"

namespace veltrano::cli {

namespace {

// The DOP edits' mask: a digit, the point, a digit.
bool IsDopText(const std::string& text) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // "1.5" and "0.0" pass; "10.5", ".5" and "1,5" do not.
    return text.size() == 3 && digit(text[0]) && text[1] == '.' && digit(text[2]);
}

tools::Option DopLimit(const std::string& name, const char* help,
                       void (StatisticFilter::*set)(std::string), StatisticFilter& filter) {
    // One option that checks the mask and calls the given setter on filter, which is captured by
    // reference and must outlive the parse; the last field is the sentence for a missing limit.
    return {name,
            0,
            "D.D",
            help,
            [name, set, &filter](const std::string& value) {
                if (!IsDopText(value))
                    return name +
                           " takes a limit of one digit, a point and one digit (such as 1.5), "
                           "not '" +
                           value + "'";
                (filter.*set)(value);
                return std::string();
            },
            name + " needs a limit such as 1.5"};
}

tools::Option Flag(const char* name, const char* help, std::function<void()> set) {
    // The value is ignored: the option takes none, and set runs each time it is given.
    return {name, 0, "", help, [set = std::move(set)](const std::string&) {
                set();
                return std::string();
            }};
}

} // namespace

std::vector<tools::Option> StatisticFilterOptions(StatisticFilter& filter) {
    // --obs and --no-obs both write the same field, Obs.
    return {
        DopLimit("--max-hdop",
                 "the statistic's HDOP limit as its edit takes it: one digit, a point,\n"
                 "one digit; 0.0 (default) sets no limit",
                 &StatisticFilter::SetHdopLimitText, filter),
        DopLimit("--max-vdop", "the same for VDOP", &StatisticFilter::SetVdopLimitText, filter),
        Flag("--diff", "the statistic takes differential solutions only (DIFF ticked)",
             [&filter] { filter.DiffOnly = true; }),
        Flag("--obs", "NMEA: the statistic rejects estimated solutions (OBS ticked, default)",
             [&filter] { filter.Obs = true; }),
        Flag("--no-obs", "OBS unticked", [&filter] { filter.Obs = false; }),
        Flag("--3d", "the statistic rejects 2D and 1D solutions (3D ticked)",
             [&filter] { filter.Only3D = true; }),
    };
}

} // namespace veltrano::cli
