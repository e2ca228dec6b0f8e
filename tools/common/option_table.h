// OptionTable: a command line as a table of options (long name, short name, value, help, and
// what each does with its value). The same table parses argv and prints the --help list, so
// the two cannot disagree. Used by every veltrano-cli command and by veltrano-sim.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace veltrano::tools {

struct Option {
    std::string Long{};  // "--protocol"; empty for a short-only option
    char Short = 0;      // 'o' for "-o"; 0 for none
    std::string Value{}; // the value's name in the help ("P", "OUT"); empty for a flag
    std::string Help{};  // one or more lines, joined by '\n'
    // Takes the value (empty for a flag); returns the usage error, empty when it is taken.
    std::function<std::string(const std::string& value)> Set{};
    // What to say when the value is missing; empty: "NAME needs a value".
    std::string Missing{};
    // A heading ("output:") shown above this option in the help; empty: none.
    std::string Section{};
};

enum class ParseStatus { Ok, Help, Error };

struct OptionTable {
    std::vector<Option> Options;
    // Takes a word that is not an option (FILE, DEVICE, an address); false: it is unexpected.
    // Without it every such word is unexpected.
    std::function<bool(const std::string& word)> Word;
    // The start of the message for a word nobody takes.
    std::string Unexpected = "unexpected argument";
    // The column the help texts start at.
    int HelpColumn = 16;

    // Parses argv[1..argc-1]; "-h" and "--help" anywhere give Help. Error: the message is in
    // `error`.
    ParseStatus Parse(int argc, char** argv, std::string& error) const;
    // "  --protocol P  nmea, binr or binr2 ..." per option, in the table's order.
    std::string HelpList() const;

    void Add(std::vector<Option> more);
};

// Number texts as options take them: the whole text a number, nothing before or after it.
bool ReadNumber(const std::string& text, double& out);
// A whole number within [low, high].
bool ReadWholeNumber(const std::string& text, long low, long high, long& out);

} // namespace veltrano::tools
