// The command lines of veltrano-cli's commands and the options those on recordings share.
#include "command_line.h"

#include <cstdio>

namespace veltrano::cli {

CommandLine::CommandLine(std::string name, std::string head, std::string tail)
    : Name(std::move(name)), Head(std::move(head)), Tail(std::move(tail)) {}

// The help is built from the same Table that parses, so each option's help line sits between Head
// and Tail.
std::string CommandLine::Usage() const {
    return Head + Table.HelpList() + Tail;
}

// --help prints the usage on standard output and gives exit status 0. A parse error goes through
// UsageError, which gives the message, the usage on standard error and status 2. nullopt tells the
// caller to go on.
std::optional<int> CommandLine::Parse(int argc, char** argv) const {
    std::string error;
    switch (Table.Parse(argc, argv, error)) {
    case tools::ParseStatus::Ok:
        return std::nullopt;
    case tools::ParseStatus::Help:
        std::fputs(Usage().c_str(), stdout);
        return kExitOk;
    case tools::ParseStatus::Error:
        break;
    }
    // Reached only for ParseStatus::Error, since the other cases return inside the switch.
    return UsageError(error);
}

int CommandLine::UsageError(const std::string& message) const {
    if (!message.empty())
        std::fprintf(stderr, "veltrano-cli %s: %s\n", Name.c_str(), message.c_str());
    std::fputs(Usage().c_str(), stderr);
    return kExitUsage;
}

// Both lambdas capture args by reference, so args must outlive every parse of line.
void AddInputOptions(CommandLine& line, CommandArgs& args, const char* protocolHelp) {
    line.Table.Options.push_back(
        {"--protocol", 0, "P", protocolHelp, [&args](const std::string& value) {
             // An unknown name leaves GivenProtocol empty and returns the error text; an empty
             // string means accepted.
             args.GivenProtocol = ParseProtocolName(value);
             return args.GivenProtocol ? std::string() : "unknown protocol '" + value + "'";
         }});
    line.Table.Word = [&args](const std::string& word) {
        // Only the first bare word becomes the input. Any later word is refused by returning
        // false.
        if (!args.Path.empty()) return false;
        args.Path = word;
        return true;
    };
}

tools::Option OutputOption(CommandArgs& args, const std::string& help) {
    return {"", 'o', "OUT", help, [&args](const std::string& value) {
                args.Output = value;
                return std::string();
            }};
}

tools::Option SummaryOption(CommandArgs& args) {
    return {"--summary", 0, "", "print only the count of each result code",
            [&args](const std::string&) {
                args.Summary = true;
                return std::string();
            }};
}

tools::Option ForceOption(CommandArgs& args) {
    return {"--force", 0, "", "replace an existing output file in FILE's folder",
            [&args](const std::string&) {
                args.Force = true;
                return std::string();
            }};
}

std::optional<int> ResolveInput(const CommandLine& line, CommandArgs& args) {
    // With no input, only the usage is printed, because UsageError writes no message line for an
    // empty text.
    if (args.Path.empty()) return line.UsageError("");
    const std::optional<ProtocolKind> protocol = ResolveProtocol(args.GivenProtocol, args.Path);
    if (!protocol)
        return line.UsageError("the name of '" + args.Path +
                               "' tells no protocol; give --protocol");
    args.Protocol = *protocol;
    return std::nullopt;
}

} // namespace veltrano::cli
