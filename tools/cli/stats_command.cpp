// veltrano-cli stats: a recording or a live stream through the panels; what they show at the end.
#include <memory>
#include <string>

#include "commands.h"
#include "core/app/pipeline.h"
#include "json_writer.h"
#include "stats_json.h"
#include "stream_feed.h"

namespace veltrano::cli {

namespace {

constexpr const char* kStatsUsage =
    "usage: veltrano-cli stats [--protocol nmea|binr|binr2] [--max-hdop D.D] [--max-vdop D.D]\n"
    "                          [--diff] [--obs|--no-obs] [--3d] FILE|DEVICE|tcp://HOST:PORT|-\n"
    "\n"
    "Plays a recording, a live serial device, a TCP server or standard input (-) through the\n"
    "program's panels, with every panel shown, and prints what they show at the end as one\n"
    "JSON object, one panel per line: position, statistic, satellites (PVT status and used\n"
    "satellites), snr (the columns of the signal-to-noise strip, \"All Satellites\" unticked),\n"
    "sky (the satellites of the sky view), height, time_marks, connection, used_points and\n"
    "attitude. Texts are as the panels show them; null is a label that still shows the\n"
    "caption it starts with. A number beside a text carries the text's name and its unit\n"
    "(\"rms2D\": \"57.541\", \"rms2D_m\": 57.541). A live stream is read until Ctrl-C or SIGTERM.\n"
    "\n"
    "  --protocol P    nmea, binr or binr2; by default taken from the file name\n"
    "                  (.nme/.NME: nmea, .b2/.B2: binr2, .dat/.DAT: binr)\n"
    "  --max-hdop D.D  the statistic's HDOP limit as its edit takes it: one digit, a point,\n"
    "                  one digit; 0.0 (default) sets no limit\n"
    "  --max-vdop D.D  the same for VDOP\n"
    "  --diff          the statistic takes differential solutions only (DIFF ticked)\n"
    "  --obs           NMEA: the statistic rejects estimated solutions (OBS ticked, default)\n"
    "  --no-obs        OBS unticked\n"
    "  --3d            the statistic rejects 2D and 1D solutions (3D ticked)\n"
    "\n"
    "Exit status: 0 after the output, 1 when the input cannot be read, 2 on a usage error.\n";

// The DOP edits' mask: a digit, the point, a digit.
bool IsDopText(const std::string& text) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return text.size() == 3 && digit(text[0]) && text[1] == '.' && digit(text[2]);
}

// The statistic panel's options, checked and set on the filter before the first byte.
OwnOptions FilterOptions(StatisticFilter& filter) {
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

} // namespace

int RunStats(int argc, char** argv) {
    auto pipe = std::make_unique<Pipeline>();
    CommandArgs args;
    if (const auto exit = ParseCommandArgs(argc, argv, "stats", kStatsUsage, false, false, args,
                                           false, FilterOptions(pipe->Statistic.Filter)))
        return *exit;

    ByteSource source;
    std::string error;
    if (!source.Open(args.Path, error)) {
        std::fprintf(stderr,
                     "veltrano-cli stats: %s\n"
                     "give a readable recording, a serial device, tcp://HOST:PORT or - for "
                     "standard input\n",
                     error.c_str());
        return kExitFailure;
    }
    if (source.IsLive()) ByteSource::StopOnSignals();

    // A run as the program starts one: every panel shown, statistic and sky list empty. The
    // plot stores no points: they are not printed.
    pipe->PanelsOn = true;
    // No one sees the position labels until the end: built once, for the last solution.
    pipe->DeferPosition = true;
    pipe->ClearRunPanels(0);
    pipe->ResetStatistic();
    const ProtocolKind protocol = args.Protocol;
    auto onResult = [&](uint64_t, int result) { pipe->Dispatch(protocol, result, false); };
    const bool ok = FeedAll(
        source, protocol, *pipe, onResult, [](uint64_t) {}, error);

    // A device that fails part way still shows what it delivered, as the panels would.
    JsonWriter json(stdout);
    WritePanels(json, *pipe);
    if (!json.Flush()) {
        std::fputs("veltrano-cli stats: cannot write the output\n", stderr);
        return kExitFailure;
    }
    if (!ok) {
        std::fprintf(stderr, "veltrano-cli stats: %s: %s\n", args.Path.c_str(), error.c_str());
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace veltrano::cli
