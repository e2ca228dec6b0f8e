// Parsing and the help list of an option table.
#include "option_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace veltrano::tools {

namespace {

// The widest help line a label may start.
constexpr size_t kHelpWidth = 90;

// Gives the long name, or "-" followed by the short letter when there is none; Short 'o' with an
// empty Long gives "-o".
std::string NameOf(const Option& option) {
    return option.Long.empty() ? std::string("-") + option.Short : option.Long;
}

// Matches only an exact long name or a two-character "-x". "--protocol=nmea" and "-ov" find
// nothing and fall through to the word handling.
const Option* Find(const std::vector<Option>& options, const std::string& arg) {
    for (const Option& option : options) {
        if (!option.Long.empty() && arg == option.Long) return &option;
        if (option.Short != 0 && arg.size() == 2 && arg[0] == '-' && arg[1] == option.Short)
            return &option;
    }
    return nullptr;
}

} // namespace

void OptionTable::Add(std::vector<Option> more) {
    for (Option& option : more)
        Options.push_back(std::move(option));
}

ParseStatus OptionTable::Parse(int argc, char** argv, std::string& error) const {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The help check comes before any option, but a value taken by argv[++i] is never checked,
        // so "--protocol --help" passes "--help" as the value.
        if (arg == "--help" || arg == "-h") return ParseStatus::Help;
        if (const Option* option = Find(Options, arg)) {
            std::string value;
            if (!option->Value.empty()) {
                if (i + 1 >= argc) {
                    error = option->Missing.empty() ? NameOf(*option) + " needs a value"
                                                    : option->Missing;
                    return ParseStatus::Error;
                }
                // The next argument is taken as the value even when it starts with '-'.
                value = argv[++i];
            }
            // Set's returned string doubles as the error, so an empty return means the value was
            // taken.
            error = option->Set(value);
            if (!error.empty()) return ParseStatus::Error;
            continue;
        }
        // "-" is a word: standard input.
        const bool looksLikeOption = arg.size() > 1 && arg[0] == '-';
        // A word is rejected when it looks like an option, when there is no Word handler, or when
        // the handler returns false. "-" has size 1 and reaches the handler.
        if (looksLikeOption || !Word || !Word(arg)) {
            error = Unexpected + " '" + arg + "'";
            return ParseStatus::Error;
        }
    }
    return ParseStatus::Ok;
}

std::string OptionTable::HelpList() const {
    std::string text;
    const auto column = static_cast<size_t>(HelpColumn);
    for (const Option& option : Options) {
        if (!option.Section.empty()) text += option.Section + "\n";
        std::string label = "  ";
        if (option.Short != 0) label += std::string("-") + option.Short;
        if (option.Short != 0 && !option.Long.empty()) label += ", ";
        label += option.Long;
        if (!option.Value.empty()) label += " " + option.Value;
        // A label too long for the column is followed by two spaces and its help, or, when that
        // line would be too long, by its help on the next line.
        if (label.size() + 2 > column) {
            // find gives npos when there is no newline, and min turns that into the whole help's
            // length.
            const size_t firstLine = std::min(option.Help.find('\n'), option.Help.size());
            if (label.size() + 2 + firstLine <= kHelpWidth) {
                label += "  ";
            } else {
                text += label + "\n";
                label.clear();
            }
        }
        // Pads the label out to the help column. After the long-label branch has cleared it, the
        // label becomes column spaces.
        if (label.size() < column) label.resize(column, ' ');
        size_t start = 0;
        // Writes one output line per help line, with lines after the first indented by column
        // spaces. An empty Help still gives one line, because start 0 <= 0.
        while (start <= option.Help.size()) {
            const size_t end = option.Help.find('\n', start);
            const std::string line = option.Help.substr(start, end - start);
            text += (start == 0 ? label : std::string(column, ' ')) + line + "\n";
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return text;
}

bool ReadNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // True only when something was parsed and nothing is left after it, so "3.5" gives true while
    // "3.5x" and "" give false.
    return !text.empty() && end != text.c_str() && *end == '\0';
}

bool ReadWholeNumber(const std::string& text, long low, long high, long& out) {
    double value = 0;
    // Accepts a number only when it has no fractional part and lies within the inclusive bounds.
    // "2.0" gives 2, while "2.5" and high+1 are rejected and leave out unchanged.
    if (!ReadNumber(text, value) || value != std::floor(value) ||
        value < static_cast<double>(low) || value > static_cast<double>(high))
        return false;
    out = static_cast<long>(value);
    return true;
}

} // namespace veltrano::tools
