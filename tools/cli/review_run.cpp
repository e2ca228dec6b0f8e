// The shared half of export and report.
#include "review_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "byte_source.h"
#include "core/app/pipeline.h"
#include "core/review/accuracy_report.h"
#include "core/watch/interference_watch.h"
#include "io/output_file.h"
#include "output_path.h"
#include "statistic_options.h"
#include "stream_feed.h"
#include "watch_feed.h"

namespace veltrano::cli {

namespace {

// Joins items with ", "; for example "a" and then "b" give "a, b", with no separator before the
// first.
void AddChoice(std::string& choices, const std::string& text) {
    if (!choices.empty()) choices += ", ";
    choices += text;
}

} // namespace

void AddReviewOptions(CommandLine& line, const std::string& defaultOutput, Pipeline& pipe,
                      ReviewArgs& args) {
    // The filter defaults are copied from the pipeline's statistic filter, so options left out
    // keep the panel's own settings. The handlers fill `args`, and ParseReviewArgs applies them to
    // the pipeline.
    AddInputOptions(line, args.Common);
    args.Filter = pipe.SolutionStats().Filter;
    line.Table.Add(StatisticFilterOptions(args.Filter));
    // Builds a handler for --from or --to. A bad value leaves the bound empty and reports the
    // option by name. The text is kept only when it parses, for the filter summary.
    const auto bound = [](const char* name, std::optional<TimeBound>& to, std::string& text) {
        return [name, &to, &text](const std::string& value) {
            to = ParseTimeBound(value);
            if (!to)
                return std::string(name) +
                       " takes a UTC time such as 2024-05-14T09:31:23Z or 09:31:23, not '" + value +
                       "'";
            text = value;
            return std::string();
        };
    };
    const std::string missing = " needs a value; see --help";
    line.Table.Add({
        {"--types", 0, "LIST",
         "keep only these solution types of those the statistic takes: any of\n"
         "3d, diff, float, fixed, estimated, unknown, comma-separated (default:\n"
         "all). BINR and BINR2 types come from the status bits.",
         [&args](const std::string& value) {
             std::string bad;
             // On failure `bad` holds the word that was not recognised, and the error quotes it.
             const auto mask = ParseSolutionTypes(value, bad);
             if (!mask)
                 return "--types: unknown solution type '" + bad +
                        "'; give any of 3d,diff,float,fixed,estimated,unknown";
             args.Collect.Types = *mask;
             args.TypesText = value;
             return std::string();
         },
         "--types" + missing},
        {"--from", 0, "T",
         "keep solutions at or after T, a UTC time: YYYY-MM-DDTHH:MM:SS[.sss][Z]\n"
         "or, compared with the time of day, HH:MM:SS[.sss]",
         bound("--from", args.Collect.From, args.FromText), "--from" + missing},
        {"--to", 0, "T", "keep solutions at or before T (the same forms)",
         bound("--to", args.Collect.To, args.ToText), "--to" + missing},
        OutputOption(args.Common, "output file, replaced when complete; - for standard output. By "
                                  "default\nFILE's name with " +
                                      defaultOutput +
                                      ", in FILE's folder, which is\nnever replaced unless "
                                      "--force is given"),
        ForceOption(args.Common),
    });
}

// The order matters: parse, then resolve the input, then apply the filter. The summary is built
// from the filter the pipeline now holds, not from the raw options.
std::optional<int> ParseReviewArgs(const CommandLine& line, int argc, char** argv, Pipeline& pipe,
                                   ReviewArgs& args) {
    if (const auto exit = line.Parse(argc, argv)) return exit;
    if (const auto exit = ResolveInput(line, args.Common)) return exit;
    pipe.SetStatisticFilter(args.Filter);
    std::string& choices = args.Choices;
    // Assignment resets the summary, and each later part is appended. Example: "<filter words>,
    // solution types: all, from 09:31:23".
    choices = FilterWords(pipe.SolutionStats().Filter);
    AddChoice(choices,
              "solution types: " + (args.TypesText.empty() ? std::string("all") : args.TypesText));
    if (!args.FromText.empty()) AddChoice(choices, "from " + args.FromText);
    if (!args.ToText.empty()) AddChoice(choices, "to " + args.ToText);
    return std::nullopt;
}

// Opens the input, checks the output before any byte is read, and then feeds the whole input
// through the pipeline. Each result is dispatched once and shared by the collector and, when
// events are wanted, the watch. Returns an exit status on failure and std::nullopt when everything
// was read.
std::optional<int> CollectSolutions(const char* name, const ReviewArgs& args,
                                    const std::string& output, Pipeline& pipe,
                                    SolutionCollector& collector, std::vector<WatchEvent>* events) {
    ByteSource source;
    std::string error;
    if (!source.Open(args.Common.Path, error)) {
        std::fprintf(stderr,
                     "veltrano-cli %s: %s\n"
                     "give a readable recording, a serial device, tcp://HOST:PORT or - for "
                     "standard input\n",
                     name, error.c_str());
        return kExitFailure;
    }
    if (!OutputAllowed(name, args.Common, output)) return kExitFailure;
    // Only a live source (device, TCP or standard input) is stopped on signals; a file simply
    // ends.
    if (source.IsLive()) ByteSource::StopOnSignals();

    StartPanelRun(pipe);
    const ProtocolKind protocol = args.Common.Protocol;
    // The watch is built in every case but only fed when `events` is non-null.
    InterferenceWatch watch(WatchSettingsFor(source, args.Common.Path));
    auto onResult = [&](uint64_t, int result, uint32_t) {
        const PipelineStep step = pipe.Dispatch(protocol, result, false);
        collector.Take(pipe, protocol, step);
        if (events != nullptr) watch.Take(pipe, protocol, step, SteadySeconds());
    };
    ProgressLine progress("reading", args.Common.Path, source.Size());
    const bool ok = FeedAll(
        source, protocol, pipe, onResult, [&](uint64_t bytes) { progress.Update(bytes); }, error);
    progress.Finish();
    // Collector and watch are finished even after a read error, before the error is reported.
    collector.Finish();
    if (events != nullptr) {
        watch.Finish();
        *events = watch.Events();
    }
    if (!ok) {
        std::fprintf(stderr, "veltrano-cli %s: %s: %s\n", name, args.Common.Path.c_str(),
                     error.c_str());
        return kExitFailure;
    }
    return std::nullopt;
}

std::optional<std::string> ChooseReviewOutput(const char* name, const CommandArgs& args,
                                              std::string_view extension) {
    // An explicit -o wins. Standard input and a TCP stream have no file name to derive one from,
    // so they need -o.
    if (!args.Output.empty()) return args.Output;
    if (args.Path == "-" || args.Path.rfind("tcp://", 0) == 0) {
        std::fprintf(stderr, "veltrano-cli %s: reading %s needs -o OUT (- for standard output)\n",
                     name, args.Path == "-" ? "standard input" : "a TCP stream");
        return std::nullopt;
    }
    std::filesystem::path path(args.Path);
    // The input path takes the new extension in the same folder; "/data/run.nmea" with ".html"
    // becomes "/data/run.html".
    path.replace_extension(extension);
    return path.string();
}

bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error) {
    if (path != "-") {
        // A named file is written through ReplaceFileContents; "-" goes to standard output
        // instead.
        if (ReplaceFileContents(path, text, error)) return true;
        error = "cannot write " + error;
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // errno is saved right after fwrite, because fflush may change it. The fwrite error is
    // reported when the write fell short, and the flush's error otherwise.
    const int savedErrno = errno;
    if (!written || std::fflush(stdout) != 0) {
        error = std::string("cannot write to standard output: ") +
                std::strerror(written ? errno : savedErrno);
        return false;
    }
    return true;
}

int WriteReviewOutput(const char* name, const std::string& output, const std::string& text,
                      const SolutionCollector& collector) {
    std::string error;
    if (!WriteOutputFile(output, text, error)) {
        std::fprintf(stderr, "veltrano-cli %s: %s\n", name, error.c_str());
        return kExitFailure;
    }
    // The summary goes where it does not mix with the file.
    std::FILE* summary = output == "-" ? stderr : stdout;
    // Prints the path, then the records kept against the epochs seen, e.g. "run.html" then
    // "solutions: 812 of 900 seen".
    std::fprintf(summary, "%s\nsolutions: %zu of %u seen\n", output.c_str(),
                 collector.Records.size(), collector.Epochs);
    return kExitOk;
}

} // namespace veltrano::cli
