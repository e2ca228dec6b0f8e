// The sub-commands of veltrano-cli and what they share.
#pragma once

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

// The arguments the commands on recordings share: the input, its protocol, and their own options.
struct CommandArgs {
    std::string Path;
    std::optional<ProtocolKind> GivenProtocol; // --protocol
    ProtocolKind Protocol = kProtocolNmea;     // the given one, else by the input's name
    std::string Output;                        // -o
    bool Summary = false;                      // --summary
    bool Force = false;                        // --force
};

int RunDump(int argc, char** argv);
int RunConvert(int argc, char** argv);
int RunRecord(int argc, char** argv);
int RunStation(int argc, char** argv);
int RunStats(int argc, char** argv);
int RunNtrip(int argc, char** argv);
int RunExport(int argc, char** argv);
int RunReport(int argc, char** argv);
int RunSkymap(int argc, char** argv);
int RunWatch(int argc, char** argv);

} // namespace veltrano::cli
