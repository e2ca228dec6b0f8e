// The shared half of export and report.
#include "review_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "byte_source.h"
#include "core/app/pipeline.h"
#include "core/review/accuracy_report.h"
#include "io/output_file.h"
#include "output_path.h"
#include "statistic_options.h"
#include "stream_feed.h"

namespace veltrano::cli {

namespace {

constexpr std::string_view kSelectionHelp =
    "  --types LIST    keep only these solution types of those the statistic takes: any of\n"
    "                  3d, diff, float, fixed, estimated, unknown, comma-separated (default:\n"
    "                  all). BINR and BINR2 types come from the status bits.\n"
    "  --from T        keep solutions at or after T, a UTC time: YYYY-MM-DDTHH:MM:SS[.sss][Z]\n"
    "                  or, compared with the time of day, HH:MM:SS[.sss]\n"
    "  --to T          keep solutions at or before T (the same forms)\n";

void AddChoice(std::string& choices, const std::string& text) {
    if (!choices.empty()) choices += ", ";
    choices += text;
}

} // namespace

std::string UsageWithSelection(std::string_view usage) {
    std::string text = UsageWithFilters(usage);
    const size_t at = text.find("{selection}");
    if (at != std::string::npos) text.replace(at, 11, kSelectionHelp);
    return text;
}

std::optional<int> ParseReviewArgs(int argc, char** argv, const char* name,
                                   const std::string& usage, bool takesFormat, Pipeline& pipe,
                                   ReviewArgs& args) {
    StatisticFilter chosen = pipe.SolutionStats().Filter;
    const OwnOptions filter = StatisticFilterOptions(chosen);
    std::string typesText, fromText, toText;
    const OwnOptions own = [&](int count, char** values, int& i, std::string& error) {
        const OptionResult taken = filter(count, values, i, error);
        if (taken != OptionResult::Unknown) return taken;
        const std::string arg = values[i];
        const bool known = arg == "--types" || arg == "--from" || arg == "--to" ||
                           (takesFormat && arg == "--format");
        if (!known) return OptionResult::Unknown;
        if (i + 1 >= count) {
            error = arg + " needs a value; see --help";
            return OptionResult::Bad;
        }
        const std::string value = values[++i];
        if (arg == "--format") {
            args.Format = ExportFormatOf(value);
            if (!args.Format) {
                error = "--format takes gpx, kml or csv, not '" + value + "'";
                return OptionResult::Bad;
            }
        } else if (arg == "--types") {
            std::string bad;
            const auto mask = ParseSolutionTypes(value, bad);
            if (!mask) {
                error = "--types: unknown solution type '" + bad +
                        "'; give any of 3d,diff,float,fixed,estimated,unknown";
                return OptionResult::Bad;
            }
            args.Collect.Types = *mask;
            typesText = value;
        } else {
            auto bound = ParseTimeBound(value);
            if (!bound) {
                error = arg + " takes a UTC time such as 2024-05-14T09:31:23Z or 09:31:23, not '" +
                        value + "'";
                return OptionResult::Bad;
            }
            (arg == "--from" ? args.Collect.From : args.Collect.To) = *bound;
            (arg == "--from" ? fromText : toText) = value;
        }
        return OptionResult::Taken;
    };
    if (const auto exit =
            ParseCommandArgs(argc, argv, name, usage.c_str(), true, false, args.Common, true, own))
        return exit;
    pipe.SetStatisticFilter(chosen);

    std::string& choices = args.Choices;
    choices = FilterWords(pipe.SolutionStats().Filter);
    AddChoice(choices, "solution types: " + (typesText.empty() ? std::string("all") : typesText));
    if (!fromText.empty()) AddChoice(choices, "from " + fromText);
    if (!toText.empty()) AddChoice(choices, "to " + toText);
    return std::nullopt;
}

std::optional<int> CollectSolutions(const char* name, const ReviewArgs& args,
                                    const std::string& output, Pipeline& pipe,
                                    SolutionCollector& collector) {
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
    if (source.IsLive()) ByteSource::StopOnSignals();

    StartPanelRun(pipe);
    const ProtocolKind protocol = args.Common.Protocol;
    auto onResult = [&](uint64_t, int result) {
        collector.Take(pipe, protocol, pipe.Dispatch(protocol, result, false));
    };
    ProgressLine progress("reading", args.Common.Path, source.Size());
    const bool ok = FeedAll(
        source, protocol, pipe, onResult, [&](uint64_t bytes) { progress.Update(bytes); }, error);
    progress.Finish();
    collector.Finish();
    if (!ok) {
        std::fprintf(stderr, "veltrano-cli %s: %s: %s\n", name, args.Common.Path.c_str(),
                     error.c_str());
        return kExitFailure;
    }
    return std::nullopt;
}

std::optional<std::string> ChooseReviewOutput(const char* name, const CommandArgs& args,
                                              std::string_view extension) {
    if (!args.Output.empty()) return args.Output;
    if (args.Path == "-" || args.Path.rfind("tcp://", 0) == 0) {
        std::fprintf(stderr, "veltrano-cli %s: reading %s needs -o OUT (- for standard output)\n",
                     name, args.Path == "-" ? "standard input" : "a TCP stream");
        return std::nullopt;
    }
    std::filesystem::path path(args.Path);
    path.replace_extension(extension);
    return path.string();
}

bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error) {
    if (path != "-") {
        if (ReplaceFileContents(path, text, error)) return true;
        error = "cannot write " + error;
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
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
    std::fprintf(summary, "%s\nsolutions: %zu of %u seen\n", output.c_str(),
                 collector.Records.size(), collector.Epochs);
    return kExitOk;
}

} // namespace veltrano::cli
