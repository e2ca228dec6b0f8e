// veltrano-cli report: the accuracy report of a recording as one HTML page.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/pipeline.h"
#include "core/geo/units.h"
#include "core/review/accuracy_report.h"
#include "core/watch/watch_event.h"
#include "review_run.h"

#ifndef VELTRANO_VERSION
// The version is pasted as a string literal onto "veltrano-cli " further down, so any definition
// given to the build must itself be a string literal.
#define VELTRANO_VERSION "0"
#endif

namespace veltrano::cli {

namespace {

constexpr const char* kReportUsage =
    "usage: veltrano-cli report [--protocol nmea|binr|binr2] [filter options] [--types LIST]\n"
    "                           [--from T] [--to T] [--reference LAT,LON,H] [--force]\n"
    "                           FILE|DEVICE|tcp://HOST:PORT|- [-o report.html]\n"
    "\n"
    "Plays the input through the program's panels and writes an accuracy report of the\n"
    "solutions the statistic panel takes in (its filters as options): one self-contained HTML\n"
    "page, without network access, that prints on A4. It holds the receiver, the file and the\n"
    "time span; per solution type the count, share, mean position, the population standard\n"
    "deviation north, east and up, DRMS and 2DRMS from them, the statistic panel's rms2D and\n"
    "rmsH over the same solutions, CEP50, R95 (horizontal 95 %), 3-D 95 %, the largest\n"
    "error, time to first fix and gaps; the scatter plot and the height and mean S/N over\n"
    "time. These radii are about the mean position (precision); with --reference they are\n"
    "also given about that known point (accuracy). The page names the program, its version\n"
    "and date, the datum (WGS-84), the protocol's height reference and the filters, and warns\n"
    "when the receiver moved. A table lists the interference and integrity watch's events\n"
    "(as veltrano-cli watch finds them). For a PDF, print the page (the program offers PDF\n"
    "directly).\n"
    "\n";

constexpr const char* kReportTail =
    "\n"
    "Prints the output path and the number of solutions reported.\n"
    "Exit status: 0 when written, 1 when the input cannot be read or the output not written,\n"
    "2 on a usage error.\n";

// "LAT,LON,H" in degrees and metres; nothing for any other text.
std::optional<ReferencePoint> ParseReference(const std::string& text) {
    // The three numbers are read in turn: the first two must end at a comma and the third at the
    // end of the text. "55.75,37.61,156.2" passes, but "55.75,37.61" fails because the second
    // number ends at the terminator, not a comma.
    double values[3];
    const char* at = text.c_str();
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        values[i] = std::strtod(at, &end);
        // end == at catches an empty field such as ",37,1". The isfinite test refuses "inf" and
        // "nan", which strtod would otherwise accept.
        if (end == at || !std::isfinite(values[i]) || *end != (i < 2 ? ',' : '\0'))
            return std::nullopt;
        at = end + 1;
    }
    // Latitude is limited to ±90° and longitude to ±180°; height has no bound. Both angles are
    // stored in radians.
    if (std::fabs(values[0]) > 90 || std::fabs(values[1]) > 180) return std::nullopt;
    return ReferencePoint{values[0] * kDegToRad, values[1] * kDegToRad, values[2]};
}

} // namespace

int RunReport(int argc, char** argv) {
    auto pipe = std::make_unique<Pipeline>();
    ReviewArgs args;
    CommandLine line("report", kReportUsage, kReportTail);
    line.Table.HelpColumn = 18;
    AddReviewOptions(line, ".html", *pipe, args);
    // The report's own option: the rest is export's command line.
    std::optional<ReferencePoint> reference;
    // The same text serves as this row's error on a bad value and as its message when the value is
    // missing.
    const std::string referenceForm =
        "--reference takes LAT,LON,H in degrees and metres, such as 55.751244,37.618423,156.2";
    line.Table.Options.push_back(
        {"--reference", 0, "LAT,LON,H",
         "a known point: latitude and longitude in decimal degrees (WGS-84, north\n"
         "and east positive), height in metres on the protocol's height reference;\n"
         "e.g. 55.751244,37.618423,156.2",
         [&](const std::string& value) {
             // A bad value leaves `reference` empty and returns the form with the offending text.
             reference = ParseReference(value);
             return reference ? std::string() : referenceForm + ", not '" + value + "'";
         },
         referenceForm});
    // A returned value is an exit status: help was shown or usage was wrong. std::nullopt means go
    // on.
    if (const auto exit = ParseReviewArgs(line, argc, argv, *pipe, args)) return *exit;
    const auto output = ChooseReviewOutput("report", args.Common, ".html");
    if (!output) return kExitUsage;

    SolutionCollector collector(args.Collect);
    std::vector<WatchEvent> events;
    // Passing a non-null event list makes the watch run alongside collection, so the report can
    // list its events.
    if (const auto exit = CollectSolutions("report", args, *output, *pipe, collector, &events))
        return *exit;

    ReportSource source;
    // Only the file name is shown in the report, not its folder.
    source.FileName = std::filesystem::path(args.Common.Path).filename().string();
    source.Protocol = ProtocolName(args.Common.Protocol);
    source.Filters = args.Choices;
    source.Program = "veltrano-cli " VELTRANO_VERSION;
    source.Reference = reference;
    // Points at the local list, which stays alive until the report text has been built below.
    source.Events = &events;
    std::string text;
    AppendAccuracyReport(text, collector, source);
    return WriteReviewOutput("report", *output, text, collector);
}

} // namespace veltrano::cli
