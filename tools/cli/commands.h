// The sub-commands of veltrano-cli and what they share.
#pragma once

#include <optional>
#include <string>

#include "app/protocol_kind.h"

namespace veltrano::cli {

enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// --protocol text to a protocol; nullopt for an unknown name.
std::optional<ProtocolKind> ParseProtocolName(const std::string& name);
// The protocol of an input: the given one, else the rule on the file's bare name.
std::optional<ProtocolKind> ResolveProtocol(const std::optional<ProtocolKind>& given,
                                            const std::string& path);

int RunDump(int argc, char** argv);
int RunConvert(int argc, char** argv);

} // namespace veltrano::cli
