// veltrano-cli skymap: a recording through the panels, its satellites' S/N gathered on the sky
// grid, written as CSV, a site profile or a picture.
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "byte_source.h"
#include "command_line.h"
#include "core/app/pipeline.h"
#include "core/review/solution_collector.h" // StartPanelRun
#include "core/skymap/site_profile.h"
#include "core/skymap/sky_grid.h"
#include "output_path.h"
#include "review_run.h"
#include "sky_map_picture.h"
#include "stream_feed.h"

namespace veltrano::cli {

namespace {

constexpr const char* kSkymapUsage =
    "usage: veltrano-cli skymap [--protocol nmea|binr|binr2] [--elevation-mask DEG]\n"
    "                           [--band 1|2] [--system S]\n"
    "                           FILE|DEVICE|tcp://HOST:PORT|- [-o OUT]\n"
    "\n"
    "Plays the input through the program's panels and gathers the S/N of every satellite the\n"
    "sky view lists, at each solution, on a 5 x 5 degree azimuth/elevation grid per system\n"
    "and band: the mean and the lowest value of each cell. A cell above the elevation mask\n"
    "where satellites are listed (by the almanac) at least 10 times but tracked with a S/N in\n"
    "fewer than a fifth of them is obstructed. What is written follows OUT's extension:\n"
    "  .csv   one row per cell after a header row: system, band, az, el (the cell's lower\n"
    "         corner in degrees), mean, min (dB-Hz), count, blocked (1 obstructed); an\n"
    "         obstructed cell without S/N has empty mean and min (the default, on standard\n"
    "         output)\n"
    "  .json  a site profile, the baseline the S/N-drop watch can load\n"
    "  .png   a polar picture of the sky, north up, rings every 30 degrees of elevation, cells\n"
    "         coloured by mean S/N with a legend, obstructed cells hatched grey\n"
    "\n";

constexpr const char* kSkymapTail =
    "\n"
    "Prints the output path and the number of cells with S/N when OUT is a file.\n"
    "Exit status: 0 when written, 1 when the input cannot be read, holds no satellites or the\n"
    "output cannot be written, 2 on a usage error.\n";

enum class SkymapFormat { Csv, Profile, Png };

// No -o or "-" means CSV. The extension is lowercased, so "sky.PNG" gives Png; any other or
// missing extension yields nullopt, which RunSkymap reports as a usage error.
std::optional<SkymapFormat> FormatOf(const std::string& output) {
    if (output.empty() || output == "-") return SkymapFormat::Csv;
    std::string extension = std::filesystem::path(output).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".csv") return SkymapFormat::Csv;
    if (extension == ".json") return SkymapFormat::Profile;
    if (extension == ".png") return SkymapFormat::Png;
    return std::nullopt;
}

// The PNG's bytes; QImage needs no display, its texts a QGuiApplication, which the offscreen
// platform gives without one. Offscreen whatever the environment says: a picture drawn in
// memory needs no screen, and another platform would fail where none is.
std::string PictureBytes(const SkyGrid& grid, const SkyMapView& view, const char* program) {
    // Set before the QGuiApplication is built, since the platform is chosen then; the value stays
    // set for the rest of the process.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc and uses argv, so both are locals that outlive
    // `app`.
    int qtArgc = 1;
    char name[] = "veltrano-cli";
    // A writable array stands in when no program name is given, since argv holds char*.
    char* qtArgv[] = {program ? const_cast<char*>(program) : name, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    QImage image(720, 800, QImage::Format_RGB32);
    DrawSkyMap(image, grid, view);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty string means failure; RunSkymap treats empty text as an encoding error.
    if (!image.save(&buffer, "PNG")) return {};
    return bytes.toStdString();
}

} // namespace

// Parses, picks the format from -o, opens the input, checks the output, feeds every byte through
// the pipeline into the grid, then renders and writes.
int RunSkymap(int argc, char** argv) {
    auto pipe = std::make_unique<Pipeline>();
    CommandArgs args;
    SkyGridSettings settings;
    SkyMapView view;
    CommandLine line("skymap", kSkymapUsage, kSkymapTail);
    line.Table.HelpColumn = 24;
    AddInputOptions(line, args);
    line.Table.Add({
        {"--elevation-mask", 0, "DEG",
         "satellites below DEG degrees (0..80, default 10) never mark a cell\nobstructed",
         [&settings](const std::string& value) {
             char* end = nullptr;
             const double deg = std::strtod(value.c_str(), &end);
             // Trailing text is refused, and the negated range test also refuses NaN.
             if (value.empty() || *end != '\0' || !(deg >= 0 && deg <= 80))
                 return "--elevation-mask takes degrees from 0 to 80, not '" + value + "'";
             settings.ElevationMaskDeg = deg;
             return std::string();
         },
         "--elevation-mask needs a value; see --help"},
        {"--band", 0, "N", "the band the picture shows: 1 (default) or 2",
         [&view](const std::string& value) {
             if (value != "1" && value != "2") return "--band takes 1 or 2, not '" + value + "'";
             // After the check above, value[0] − '0' is exactly 1 or 2.
             view.Band = value[0] - '0';
             return std::string();
         },
         "--band needs a value; see --help"},
        {"--system", 0, "S",
         "the system the picture shows: gps, glonass, galileo, beidou or sbas\n(default: all)",
         [&view](const std::string& value) {
             view.System = StationSystemOfLabel(value);
             return view.System ? std::string()
                                : "--system takes gps, glonass, galileo, beidou or sbas, not '" +
                                      value + "'";
         },
         "--system needs a value; see --help"},
        OutputOption(args, "output file, by its extension .csv, .json or .png, replaced when\n"
                           "complete; - or none: CSV on standard output"),
    });
    if (const auto exit = line.Parse(argc, argv)) return *exit;
    if (const auto exit = ResolveInput(line, args)) return *exit;
    const std::optional<SkymapFormat> format = FormatOf(args.Output);
    if (!format) return line.UsageError("-o takes a file ending in .csv, .json or .png");
    // An absent -o becomes "-", which WriteOutputFile takes as standard output.
    const std::string output = args.Output.empty() ? "-" : args.Output;

    ByteSource source;
    std::string error;
    // The input is opened before the output is checked, so an unreadable input is reported first.
    if (!source.Open(args.Path, error)) {
        std::fprintf(stderr,
                     "veltrano-cli skymap: %s\n"
                     "give a readable recording, a serial device, tcp://HOST:PORT or - for "
                     "standard input\n",
                     error.c_str());
        return kExitFailure;
    }
    // Standard output is always allowed; only a file goes through OutputAllowed.
    if (output != "-" && !OutputAllowed("skymap", args, output)) return kExitFailure;
    if (source.IsLive()) ByteSource::StopOnSignals();

    StartPanelRun(*pipe);
    SkyGrid grid(settings);
    const ProtocolKind protocol = args.Protocol;
    auto onResult = [&](uint64_t, int result, uint32_t) {
        // The grid samples only results the pipeline dispatches as a solution, so each cell count
        // is a count of solutions.
        if (pipe->Dispatch(protocol, result, false).Solution) grid.Take(*pipe);
    };
    ProgressLine progress("reading", args.Path, source.Size());
    const bool ok = FeedAll(
        source, protocol, *pipe, onResult, [&](uint64_t bytes) { progress.Update(bytes); }, error);
    // Finish runs before the error check, so it runs whether or not the feed succeeded.
    progress.Finish();
    if (!ok) {
        std::fprintf(stderr, "veltrano-cli skymap: %s: %s\n", args.Path.c_str(), error.c_str());
        return kExitFailure;
    }
    // Reading can succeed yet give no sky positions, for example with the wrong --protocol; that
    // is exit 1, not an empty file.
    if (grid.Empty()) {
        std::fprintf(stderr,
                     "veltrano-cli skymap: %s: no satellites with a place in the sky at any "
                     "solution; check --protocol and that the receiver sends its satellites "
                     "(GSV or the satellite messages)\n",
                     args.Path.c_str());
        return kExitFailure;
    }

    std::string text;
    switch (*format) {
    case SkymapFormat::Csv:
        text = grid.CsvText();
        break;
    case SkymapFormat::Profile:
        text = SiteProfileText(grid);
        break;
    case SkymapFormat::Png:
        // For example "run.nmea - band 1, all systems", built from the input's file name.
        view.Title = std::filesystem::path(args.Path).filename().string() + " - band " +
                     std::to_string(view.Band) + ", " +
                     (view.System ? StationSystemLabel(*view.System) : "all systems");
        text = PictureBytes(grid, view, argv[0]);
        if (text.empty()) {
            std::fputs("veltrano-cli skymap: the picture could not be encoded as PNG\n", stderr);
            return kExitFailure;
        }
        break;
    }
    // WriteOutputFile replaces an existing file only once all the text is written.
    if (!WriteOutputFile(output, text, error)) {
        std::fprintf(stderr, "veltrano-cli skymap: %s\n", error.c_str());
        return kExitFailure;
    }
    // Printed only for a file: with "-" standard output carries the CSV itself and must hold
    // nothing else.
    if (output != "-")
        std::printf("%s\ncells with S/N: %zu\n", output.c_str(), grid.Cells().size());
    return kExitOk;
}

} // namespace veltrano::cli
