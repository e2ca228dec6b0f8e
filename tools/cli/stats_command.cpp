// veltrano-cli stats: a recording or a live stream through the panels; what they show at the end.
#include <memory>
#include <string>

#include "command_line.h"
#include "core/app/pipeline.h"
#include "core/review/solution_collector.h" // StartPanelRun
#include "core/watch/interference_watch.h"
#include "json_writer.h"
#include "statistic_options.h"
#include "stats_json.h"
#include "stream_feed.h"
#include "watch_feed.h"

namespace veltrano::cli {

namespace {

constexpr const char* kStatsUsage =
    "usage: veltrano-cli stats [--protocol nmea|binr|binr2] [--max-hdop D.D] [--max-vdop D.D]\n"
    "                          [--diff] [--obs|--no-obs] [--3d] [--baseline PROFILE]\n"
    "                          [--no-watch] FILE|DEVICE|tcp://HOST:PORT|-\n"
    "\n"
    "Plays a recording, a live serial device, a TCP server or standard input (-) through the\n"
    "program's panels, with every panel shown, and prints what they show at the end as one\n"
    "JSON object, one panel per line: position, statistic, satellites (PVT status and used\n"
    "satellites), snr (the columns of the signal-to-noise strip, \"All Satellites\" unticked),\n"
    "sky (the satellites of the sky view), height, time_marks, connection, used_points,\n"
    "attitude and events (the interference and integrity watch's events of the stream, as\n"
    "veltrano-cli watch --json prints them, without the computer's clock). Texts are as the\n"
    "panels show them; null is a label that still shows the caption it starts with. A number\n"
    "beside a text carries the text's name and its unit (\"rms2D\": \"57.541\",\n"
    "\"rms2D_m\": 57.541). A live stream is read until Ctrl-C or SIGTERM. --no-watch leaves\n"
    "the watch out (and the events member); --baseline starts its S/N watch from a site\n"
    "profile.\n"
    "\n";

constexpr const char* kStatsTail =
    "\n"
    "Exit status: 0 after the output, 1 when the input or the profile cannot be read, 2 on a\n"
    "usage error.\n";

} // namespace

int RunStats(int argc, char** argv) {
    auto pipe = std::make_unique<Pipeline>();
    // The options change a copy of the pipe's own filter, so fields no option touches keep the
    // pipe's values; the copy goes back to the pipe after parsing.
    StatisticFilter filter = pipe->SolutionStats().Filter;
    CommandArgs args;
    CommandLine line("stats", kStatsUsage, kStatsTail);
    line.Table.HelpColumn = 18;
    AddInputOptions(line, args);
    line.Table.Add(StatisticFilterOptions(filter));
    std::string baseline;
    bool watching = true;
    line.Table.Options.push_back(BaselineOption(baseline));
    line.Table.Options.push_back({"--no-watch", 0, "",
                                  "without the interference and integrity watch (no events)",
                                  [&watching](const std::string&) {
                                      watching = false;
                                      return std::string();
                                  }});
    if (const auto exit = line.Parse(argc, argv)) return *exit;
    if (const auto exit = ResolveInput(line, args)) return *exit;
    // Set only after both the parse and the input's resolution succeeded.
    pipe->SetStatisticFilter(filter);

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
    // Only live sources stop on signals; a file is read to its end.
    if (source.IsLive()) ByteSource::StopOnSignals();

    // The panels are started before the first byte is fed.
    StartPanelRun(*pipe);
    const ProtocolKind protocol = args.Protocol;
    // A baseline, when given, changes these settings before the watch is made; a profile that
    // cannot be read ends the command here.
    WatchSettings settings = WatchSettingsFor(source, args.Path);
    if (const auto exit = LoadBaseline("stats", baseline, settings)) return *exit;
    // The watch is made even with --no-watch; it then takes no step and its events are not
    // printed.
    InterferenceWatch watch(std::move(settings));
    // Each parse result goes through the pipe; the watch gets the step with the steady seconds
    // only while watching.
    auto onResult = [&](uint64_t, int result, uint32_t) {
        const PipelineStep step = pipe->Dispatch(protocol, result, false);
        if (watching) watch.Take(*pipe, protocol, step, SteadySeconds());
    };
    const bool ok = FeedAll(
        source, protocol, *pipe, onResult, [](uint64_t) {}, error);

    // A device that fails part way still shows what it delivered, as the panels would.
    watch.Finish();
    // The panels are written even when the feed failed.
    JsonWriter json(stdout);
    WritePanels(json, *pipe, watching ? &watch.Events() : nullptr);
    // An output failure is reported first and alone; the feed's error is then not printed.
    if (!json.Flush()) {
        std::fputs("veltrano-cli stats: cannot write the output\n", stderr);
        return kExitFailure;
    }
    // A feed failure gives exit 1 after the output, naming the input.
    if (!ok) {
        std::fprintf(stderr, "veltrano-cli stats: %s: %s\n", args.Path.c_str(), error.c_str());
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace veltrano::cli
