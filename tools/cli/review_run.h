// What export and report share: their options beside the statistic's filters, the run that
// collects the statistic's solutions, and the output file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "core/review/solution_collector.h"
#include "core/review/track_export.h"

namespace veltrano {
class Pipeline;
struct WatchEvent;
} // namespace veltrano

namespace veltrano::cli {

struct ReviewArgs {
    CommandArgs Common;
    std::optional<ExportFormat> Format; // export's --format
    CollectOptions Collect;
    // The statistic's filters as the options set them, for the pipeline once parsed.
    StatisticFilter Filter;
    std::string Choices; // the filters, types and span as the report states them
    std::string TypesText, FromText, ToText; // --types, --from and --to as given
};

// The options export and report share, into `line`: --protocol, the statistic's filters (on
// `pipe`), --types, --from, --to, -o (its default named by `defaultOutput`: "the format's
// extension") and --force.
void AddReviewOptions(CommandLine& line, const std::string& defaultOutput, Pipeline& pipe,
                      ReviewArgs& args);

// Parses argv with `line`; an exit status when the command is to end now. Then the input and
// its protocol are known and args.Choices says what was chosen.
std::optional<int> ParseReviewArgs(const CommandLine& line, int argc, char** argv, Pipeline& pipe,
                                   ReviewArgs& args);

// The input through `pipe` with every panel on, each step handed to `collector`; an exit
// status (after a message) when the input cannot be opened or read. With `events`, the
// interference and integrity watch runs too and its events land there.
std::optional<int> CollectSolutions(const char* name, const ReviewArgs& args,
                                    const std::string& output, Pipeline& pipe,
                                    SolutionCollector& collector,
                                    std::vector<WatchEvent>* events = nullptr);

// -o OUT, or the input's name with `extension` in its place; nullopt (after a message) for
// standard input without -o.
std::optional<std::string> ChooseReviewOutput(const char* name, const CommandArgs& args,
                                              std::string_view extension);

// `text` to `path` ("-": standard output), replacing a file there only once all is written;
// false with the reason in `error`, an old file left whole.
bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error);

// Writes the command's `text` to `output` and prints the path and the count of solutions; the
// exit status.
int WriteReviewOutput(const char* name, const std::string& output, const std::string& text,
                      const SolutionCollector& collector);

} // namespace veltrano::cli
