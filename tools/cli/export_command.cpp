// veltrano-cli export: the solutions the statistic takes, as GPX, KML or CSV.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/app/pipeline.h"
#include "review_run.h"

namespace veltrano::cli {

namespace {

constexpr const char* kExportUsage =
    "usage: veltrano-cli export --format gpx|kml|csv [--protocol nmea|binr|binr2]\n"
    "                           [filter options] [--types LIST] [--from T] [--to T] [--force]\n"
    "                           FILE|DEVICE|tcp://HOST:PORT|- [-o OUT]\n"
    "\n"
    "Plays the input through the program's panels and writes every solution the statistic\n"
    "panel takes in (its filters as options) as a track:\n"
    "  gpx  GPX 1.1: one track segment per continuous run, with height, UTC time, solution\n"
    "       type, fix (2d, 3d, dgps), satellites used, HDOP and VDOP\n"
    "  kml  KML: the track, and every solution as a point coloured as the scatter plot colours\n"
    "       it (Fix green, Float orange, Estimated cyan, others red)\n"
    "  csv  one row per solution after a header row (RFC 4180): UTC date and time (empty\n"
    "       when the input gives no date), time of day, latitude, longitude, height, solution\n"
    "       type, satellites used, HDOP, VDOP, speed, course and the receiver's RMS values\n"
    "Degrees have nine decimals, every number a '.' whatever the locale; a value the input\n"
    "did not give is an empty field or no element. NMEA gives one row per epoch, with that\n"
    "epoch's values. A run breaks where solutions are missing for more than one and a half\n"
    "solution intervals.\n"
    "\n";

constexpr const char* kExportTail =
    "\n"
    "Prints the output path and the number of solutions written.\n"
    "Exit status: 0 when written, 1 when the input cannot be read or the output not written,\n"
    "2 on a usage error.\n";

} // namespace

int RunExport(int argc, char** argv) {
    // The pipeline exists before the options are added, because AddReviewOptions and
    // ParseReviewArgs take it.
    auto pipe = std::make_unique<Pipeline>();
    ReviewArgs args;
    CommandLine line("export", kExportUsage, kExportTail);
    line.Table.HelpColumn = 18;
    line.Table.Options.push_back(
        {"--format", 0, "F", "gpx, kml or csv; may be left out when OUT ends in .gpx, .kml or .csv",
         [&args](const std::string& value) {
             args.Format = ExportFormatOf(value);
             return args.Format ? std::string()
                                : "--format takes gpx, kml or csv, not '" + value + "'";
         },
         "--format needs a value; see --help"});
    AddReviewOptions(line, "the format's extension", *pipe, args);
    if (const auto exit = ParseReviewArgs(line, argc, argv, *pipe, args)) return *exit;
    // Without --format, the format is taken from OUT's extension with the dot dropped. "track.kml"
    // gives ExportFormatOf("kml"). An unknown extension, or none, leaves Format empty and leads to
    // the usage error below.
    if (!args.Format && !args.Common.Output.empty()) {
        std::string extension = std::filesystem::path(args.Common.Output).extension().string();
        if (!extension.empty()) args.Format = ExportFormatOf(extension.substr(1));
    }
    if (!args.Format) return line.UsageError("give --format gpx, kml or csv");
    const auto output = ChooseReviewOutput("export", args.Common, ExportExtension(*args.Format));
    // No usable output path ends with the usage exit status, with no further message printed here.
    if (!output) return kExitUsage;

    SolutionCollector collector(args.Collect);
    // Plays the input through the pipeline and stores, in the collector, each solution the filters
    // accept.
    if (const auto exit = CollectSolutions("export", args, *output, *pipe, collector)) return *exit;

    std::string text;
    // Only the input's file name, without its folder, goes into the export.
    const std::string name = std::filesystem::path(args.Common.Path).filename().string();
    // The collector's nominal interval goes to AppendExport together with the records.
    AppendExport(text, *args.Format, collector.Records, name, collector.NominalInterval());
    return WriteReviewOutput("export", *output, text, collector);
}

} // namespace veltrano::cli
