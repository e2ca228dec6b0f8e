// veltrano-cli watch: a recording or a live stream through the panels and the interference and
// integrity watch; its events printed as they are found.
#include <cstdio>
#include <memory>
#include <string>

#include "command_line.h"
#include "core/app/pipeline.h"
#include "core/review/solution_collector.h" // StartPanelRun
#include "core/watch/interference_watch.h"
#include "stream_feed.h"
#include "watch_feed.h"

namespace veltrano::cli {

namespace {

constexpr const char* kWatchUsage =
    "usage: veltrano-cli watch [--protocol nmea|binr|binr2] [--json] [--baseline PROFILE]\n"
    "                          FILE|DEVICE|tcp://HOST:PORT|-\n"
    "\n"
    "Plays a recording, a live serial device, a TCP server or standard input (-) through the\n"
    "program's panels and its interference and integrity watch, and prints each event as it\n"
    "starts and as it ends: jamming (snr-drop, sky-count-drop), spoofing (snr-uniform,\n"
    "snr-rise, position-jump, time-jump, sky-jump) and integrity (fix-lost, rtk-lost, dop,\n"
    "diff-age). An event that starts and ends at once is printed once. With --json each line\n"
    "is one JSON object: id, kind, start and end (receiver time, end null while open),\n"
    "start_wall and end_wall (the computer's clock, seconds), severity, band, satellites and\n"
    "the event's figures. A live stream is read until Ctrl-C or SIGTERM; what is open then\n"
    "ends there. The S/N detectors learn the site's usual S/N over the first 30 s; with\n"
    "--baseline they start from a site profile and judge from the start.\n"
    "\n";

constexpr const char* kWatchTail =
    "\n"
    "Exit status: 0 after the stream (whatever it raised), 1 when the input or the profile\n"
    "cannot be read, 2 on a usage error.\n";

} // namespace

// Runs in a required order: parse the options, resolve the input, open the source, then build the
// pipeline and the watch, feed the whole stream, finish the watch and print what is left. The exit
// status is kExitOk, kExitFailure or whatever the parsing and baseline steps return.
int RunWatch(int argc, char** argv) {
    CommandArgs args;
    bool json = false;
    std::string baseline;
    CommandLine line("watch", kWatchUsage, kWatchTail);
    // Wider than the table's default of 16.
    line.Table.HelpColumn = 18;
    AddInputOptions(line, args);
    line.Table.Options.push_back(
        {"--json", 0, "", "one JSON object per event line", [&json](const std::string&) {
             json = true;
             return std::string();
         }});
    line.Table.Options.push_back(BaselineOption(baseline));
    // Parse and ResolveInput give an exit status when the run must stop there, for help or a usage
    // error, and nothing when it should go on.
    if (const auto exit = line.Parse(argc, argv)) return *exit;
    if (const auto exit = ResolveInput(line, args)) return *exit;

    ByteSource source;
    std::string error;
    if (!source.Open(args.Path, error)) {
        std::fprintf(stderr,
                     "veltrano-cli watch: %s\n"
                     "give a readable recording, a serial device, tcp://HOST:PORT or - for "
                     "standard input\n",
                     error.c_str());
        return kExitFailure;
    }
    const bool live = source.IsLive();
    // Only a live source is set to stop on signals, which matches the usage text's Ctrl-C and
    // SIGTERM.
    if (live) ByteSource::StopOnSignals();

    auto pipe = std::make_unique<Pipeline>();
    StartPanelRun(*pipe);
    // The settings are built first, then given the baseline, and only after that moved into the
    // watch, so the watch starts with the profile.
    WatchSettings settings = WatchSettingsFor(source, args.Path);
    if (const auto exit = LoadBaseline("watch", baseline, settings)) return *exit;
    InterferenceWatch watch(std::move(settings));
    const ProtocolKind protocol = args.Protocol;
    bool writeFailed = false;
    // Drains the events the watch has not handed out yet. A failed write is only remembered and
    // reported after the stream, so reading goes on.
    auto print = [&] {
        for (const WatchEvent& e : watch.TakeNew()) {
            const std::string text = json ? WatchEventJson(e) : WatchEventText(e);
            if (std::fprintf(stdout, "%s\n", text.c_str()) < 0) writeFailed = true;
        }
    };
    // The offset and the rejected-byte count are ignored. Each decoder result is dispatched, and
    // the watch is given the step with the steady clock's time.
    auto onResult = [&](uint64_t, int result, uint32_t) {
        const PipelineStep step = pipe->Dispatch(protocol, result, false);
        watch.Take(*pipe, protocol, step, SteadySeconds());
    };
    const bool ok = FeedAll(
        source, protocol, *pipe, onResult,
        [&](uint64_t) {
            print();
            // Only a live stream is flushed per chunk, so its events show as they are found; a
            // recording is flushed once at the end.
            if (live) std::fflush(stdout);
        },
        error);
    // A stream that fails part way still ends what it raised.
    watch.Finish();
    // Printing again after Finish also outputs the events that Finish has just closed.
    print();
    // A write failure is checked before a read error, so a run with both reports only the output
    // failure.
    if (std::fflush(stdout) != 0 || writeFailed) {
        std::fputs("veltrano-cli watch: cannot write the output\n", stderr);
        return kExitFailure;
    }
    if (!ok) {
        std::fprintf(stderr, "veltrano-cli watch: %s: %s\n", args.Path.c_str(), error.c_str());
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace veltrano::cli
