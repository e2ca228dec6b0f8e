// veltrano-cli report: the accuracy report of a recording as one HTML page.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "commands.h"
#include "core/app/pipeline.h"
#include "core/review/accuracy_report.h"
#include "review_run.h"

namespace veltrano::cli {

namespace {

constexpr const char* kReportUsage =
    "usage: veltrano-cli report [--protocol nmea|binr|binr2] [filter options] [--types LIST]\n"
    "                           [--from T] [--to T] [--force]\n"
    "                           FILE|DEVICE|tcp://HOST:PORT|- [-o report.html]\n"
    "\n"
    "Plays the input through the program's panels and writes an accuracy report of the\n"
    "solutions the statistic panel takes in (its filters as options): one self-contained HTML\n"
    "page, without network access, that prints on A4. It holds the receiver, the file and the\n"
    "time span; per solution type the count, share, mean position, standard deviation north,\n"
    "east and up, DRMS and 2DRMS (the panel's figures over the same solutions), CEP50, CEP95,\n"
    "R95, the largest error, time to first fix and gaps; the scatter plot and the height and\n"
    "mean S/N over time. For a PDF, print the page (the program offers PDF directly).\n"
    "\n"
    "  --protocol P    nmea, binr or binr2; by default taken from the file name\n"
    "                  (.nme/.NME: nmea, .b2/.B2: binr2, .dat/.DAT: binr)\n"
    "{filters}"
    "{selection}"
    "  -o OUT          output file, replaced when complete; - for standard output. By default\n"
    "                  FILE's name with .html, in FILE's folder, which is never replaced unless\n"
    "                  --force is given\n"
    "  --force         replace an existing output file in FILE's folder\n"
    "\n"
    "Prints the output path and the number of solutions reported.\n"
    "Exit status: 0 when written, 1 when the input cannot be read or the output not written,\n"
    "2 on a usage error.\n";

} // namespace

int RunReport(int argc, char** argv) {
    auto pipe = std::make_unique<Pipeline>();
    ReviewArgs args;
    const std::string usage = UsageWithSelection(kReportUsage);
    if (const auto exit = ParseReviewArgs(argc, argv, "report", usage, false, *pipe, args))
        return *exit;
    const auto output = ChooseReviewOutput("report", args.Common, ".html");
    if (!output) return kExitUsage;

    SolutionCollector collector(args.Collect);
    if (const auto exit = CollectSolutions("report", args, *output, *pipe, collector)) return *exit;

    const ReportSource source{std::filesystem::path(args.Common.Path).filename().string(),
                              ProtocolName(args.Common.Protocol), args.Choices};
    std::string text;
    AppendAccuracyReport(text, collector, source);
    return WriteReviewOutput("report", *output, text, collector);
}

} // namespace veltrano::cli
