// The statistic's filter options and the start of a panel run.
#include "statistic_options.h"

#include "core/app/pipeline.h"

namespace veltrano::cli {

namespace {

constexpr std::string_view kFilterHelp =
    "  --max-hdop D.D  the statistic's HDOP limit as its edit takes it: one digit, a point,\n"
    "                  one digit; 0.0 (default) sets no limit\n"
    "  --max-vdop D.D  the same for VDOP\n"
    "  --diff          the statistic takes differential solutions only (DIFF ticked)\n"
    "  --obs           NMEA: the statistic rejects estimated solutions (OBS ticked, default)\n"
    "  --no-obs        OBS unticked\n"
    "  --3d            the statistic rejects 2D and 1D solutions (3D ticked)\n";

// The DOP edits' mask: a digit, the point, a digit.
bool IsDopText(const std::string& text) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return text.size() == 3 && digit(text[0]) && text[1] == '.' && digit(text[2]);
}

} // namespace

std::string UsageWithFilters(std::string_view usage) {
    std::string text(usage);
    const size_t at = text.find("{filters}");
    if (at != std::string::npos) text.replace(at, 9, kFilterHelp);
    return text;
}

OwnOptions StatisticFilterOptions(StatisticFilter& filter) {
    return [&filter](int argc, char** argv, int& i, std::string& error) {
        const std::string arg = argv[i];
        if (arg == "--diff") {
            filter.DiffOnly = true;
        } else if (arg == "--obs" || arg == "--no-obs") {
            filter.Obs = arg == "--obs";
        } else if (arg == "--3d") {
            filter.Only3D = true;
        } else if (arg == "--max-hdop" || arg == "--max-vdop") {
            if (i + 1 >= argc) {
                error = arg + " needs a limit such as 1.5";
                return OptionResult::Bad;
            }
            const std::string value = argv[++i];
            if (!IsDopText(value)) {
                error = arg +
                        " takes a limit of one digit, a point and one digit (such as 1.5), "
                        "not '" +
                        value + "'";
                return OptionResult::Bad;
            }
            if (arg == "--max-hdop") {
                filter.SetHdopLimitText(value);
            } else {
                filter.SetVdopLimitText(value);
            }
        } else {
            return OptionResult::Unknown;
        }
        return OptionResult::Taken;
    };
}

} // namespace veltrano::cli
