// The sub-commands of veltrano-cli and what they share.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "core/app/protocol_kind.h"

namespace veltrano::cli {

enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// --protocol text to a protocol; nullopt for an unknown name.
std::optional<ProtocolKind> ParseProtocolName(const std::string& name);
// The protocol of an input: the given one, else the rule on the file's bare name.
std::optional<ProtocolKind> ResolveProtocol(const std::optional<ProtocolKind>& given,
                                            const std::string& path);

// The arguments dump and convert share: the input, its protocol, and their own options.
struct CommandArgs {
    std::string Path;
    ProtocolKind Protocol = kProtocolNmea;
    std::string Output;   // -o
    bool Summary = false; // --summary
    bool Force = false;   // --force
};

// A command's own options: given argv[i], takes it (moving i past a value it reads), does not
// know it, or rejects it with a message in `error`.
enum class OptionResult { Taken, Unknown, Bad };
using OwnOptions = std::function<OptionResult(int argc, char** argv, int& i, std::string& error)>;

// Parses `argv` of the command `name` ("dump", "convert", "stats"). Options it may take besides
// --protocol and --help: "-o", "--summary" and/or "--force", and those `own` takes. Returns an
// exit code when the command is to end now (help shown, or a usage error reported), else
// std::nullopt.
std::optional<int> ParseCommandArgs(int argc, char** argv, const char* name, const char* usage,
                                    bool takesOutput, bool takesSummary, CommandArgs& args,
                                    bool takesForce = false, const OwnOptions& own = nullptr);

int RunDump(int argc, char** argv);
int RunConvert(int argc, char** argv);
int RunRecord(int argc, char** argv);
int RunStats(int argc, char** argv);
int RunNtrip(int argc, char** argv);
int RunExport(int argc, char** argv);
int RunReport(int argc, char** argv);

} // namespace veltrano::cli
