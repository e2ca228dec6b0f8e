// CommandLine: one veltrano-cli command's usage and option table. Its --help is the usage's
// head, the table's option list and the tail, so every option parsed is one the help lists.
#pragma once

#include <optional>
#include <string>

#include "commands.h"
#include "option_table.h"

namespace veltrano::cli {

class CommandLine {
public:
    // `name`: "dump"; `head`: the usage lines and what the command does, up to the options;
    // `tail`: what follows them (exit statuses).
    CommandLine(std::string name, std::string head, std::string tail = {});

    tools::OptionTable Table;

    std::string Usage() const;
    // Parses argv (argv[0] is the command's name): an exit status when the command is to end
    // now (0 after --help, 2 after a usage error), else nothing.
    std::optional<int> Parse(int argc, char** argv) const;
    // "veltrano-cli NAME: message" (none when empty) and the usage on standard error; returns
    // the usage exit status.
    int UsageError(const std::string& message) const;

private:
    std::string Name, Head, Tail;
};

// The protocol help of the commands that read all three protocols.
inline constexpr const char* kProtocolHelp =
    "nmea, binr or binr2; by default taken from the file name\n"
    "(.nme/.NME: nmea, .b2/.B2: binr2, .dat/.DAT: binr)";

// --protocol into args.GivenProtocol, and the input as the command's one word.
void AddInputOptions(CommandLine& line, CommandArgs& args,
                     const char* protocolHelp = kProtocolHelp);
// -o OUT, --summary and --force into `args`.
tools::Option OutputOption(CommandArgs& args, const std::string& help);
tools::Option SummaryOption(CommandArgs& args);
tools::Option ForceOption(CommandArgs& args);
// After the parse: an exit status (after the usage) when no input was given or its protocol is
// unknown; else args.Protocol is set.
std::optional<int> ResolveInput(const CommandLine& line, CommandArgs& args);

} // namespace veltrano::cli
