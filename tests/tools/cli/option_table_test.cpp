// The option table every command line is parsed with: what it takes, what it refuses and with
// which words, and the help list it prints from the same rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "option_table.h"

namespace veltrano::tools {
namespace {

// A table of a flag, a value option with a short name, one with its own missing-value text and
// a checked number, taking one word.
struct Parsed {
    // Each field is written only by its row's lambda, through the reference TableFor captures.
    // Every test takes a fresh Parsed, so one case's values cannot leak into the next.
    bool Flag = false;
    std::string Out, Mode;
    long Count = 0;
    std::vector<std::string> Words;
};

// The lambdas capture p by reference, so the returned table may be used only while p lives. Each
// row reads: name, short name (0 for none), value label (empty for a flag that takes no value),
// help text, handler, then optionally a missing-value message and a heading printed above the row
// in the help list. A handler returns an empty string to accept, or the error text.
OptionTable TableFor(Parsed& p) {
    OptionTable table;
    table.Options = {
        {"--flag", 0, "", "a flag",
         [&p](const std::string&) {
             p.Flag = true;
             return std::string();
         }},
        {"--out", 'o', "OUT", "where to\nwrite",
         [&p](const std::string& value) {
             p.Out = value;
             return std::string();
         }},
        {"--mode", 0, "M", "fast or slow",
         [&p](const std::string& value) {
             // A refused value returns before the assignment, so Mode keeps its previous value.
             if (value != "fast" && value != "slow") return "unknown mode '" + value + "'";
             p.Mode = value;
             return std::string();
         },
         "--mode needs fast or slow"},
        {"--count", 0, "N", "1 to 9",
         [&p](const std::string& value) {
             // Range 1 to 9: "0", "2.5", "3x" and "" all fail, as EachMistakeSaysWhatIsWrong
             // checks.
             return ReadWholeNumber(value, 1, 9, p.Count) ? std::string()
                                                          : "bad count '" + value + "'";
         },
         "", "limits:"},
    };
    // Only the first word is taken. Returning false for a second one is what makes {"a", "b"} fail
    // with "unexpected argument 'b'".
    table.Word = [&p](const std::string& word) {
        if (!p.Words.empty()) return false;
        p.Words.push_back(word);
        return true;
    };
    return table;
}

// "cmd" stands in argv[0], which the table skips. The argv pointers point into the strings in
// words, so words must outlive the Parse call; here both live to the end of this function.
ParseStatus Parse(const std::vector<std::string>& args, Parsed& p, std::string& error) {
    std::vector<std::string> words{"cmd"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    return TableFor(p).Parse(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(OptionTableTest, TakesFlagsValuesShortNamesAndTheWord) {
    Parsed p;
    std::string error;
    // A value is the next argument whatever it looks like: "-o -" is standard output.
    ASSERT_EQ(Parse({"in.b2", "--flag", "-o", "-", "--mode", "slow", "--count", "7"}, p, error),
              ParseStatus::Ok)
        << error;
    EXPECT_TRUE(p.Flag);
    EXPECT_EQ(p.Out, "-");
    EXPECT_EQ(p.Mode, "slow");
    EXPECT_EQ(p.Count, 7);
    EXPECT_EQ(p.Words, std::vector<std::string>{"in.b2"});

    Parsed q;
    // The value of --out is consumed first, so the trailing "-" is left over and treated as a
    // word.
    ASSERT_EQ(Parse({"--out", "x", "-"}, q, error), ParseStatus::Ok) << error;
    EXPECT_EQ(q.Out, "x");
    EXPECT_EQ(q.Words, std::vector<std::string>{"-"}) << "'-' alone is a word: standard input";
}

TEST(OptionTableTest, EachMistakeSaysWhatIsWrong) {
    const struct {
        std::vector<std::string> Args;
        const char* Error;
    } cases[] = {
        {{"--fast"}, "unexpected argument '--fast'"},
        {{"-x"}, "unexpected argument '-x'"},
        {{"a", "b"}, "unexpected argument 'b'"},
        {{"a", "--out"}, "--out needs a value"},
        {{"a", "-o"}, "--out needs a value"},
        {{"a", "--mode"}, "--mode needs fast or slow"},
        {{"--mode", "medium"}, "unknown mode 'medium'"},
        {{"--count", "0"}, "bad count '0'"},
        {{"--count", "2.5"}, "bad count '2.5'"},
        {{"--count", "3x"}, "bad count '3x'"},
        {{"--count", ""}, "bad count ''"},
        {{"--flag=1"}, "unexpected argument '--flag=1'"},
    };
    for (const auto& c : cases) {
        Parsed p;
        std::string error;
        // Streaming the expected text names the case that failed.
        EXPECT_EQ(Parse(c.Args, p, error), ParseStatus::Error) << c.Error;
        EXPECT_EQ(error, c.Error);
    }
}

// Help wins over mistakes that come after it: a later "--bogus" or a second word would otherwise
// be an error.
TEST(OptionTableTest, HelpAnywhereEndsTheParseBeforeLaterMistakes) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"a", "-h", "--bogus"},
                                                 {"--flag", "--help", "b", "c"}}) {
        Parsed p;
        std::string error;
        EXPECT_EQ(Parse(args, p, error), ParseStatus::Help) << args.back();
    }
    // A mistake before it is reported first.
    Parsed p;
    std::string error;
    EXPECT_EQ(Parse({"--bogus", "--help"}, p, error), ParseStatus::Error);
}

// Without a Word taker every word is refused. The error then starts with the Unexpected text
// instead of "unexpected argument". argv[0] is skipped, so only the second "file" counts.
TEST(OptionTableTest, WithoutAWordTakerEveryWordIsUnexpected) {
    OptionTable table;
    table.Unexpected = "unknown option";
    std::string word = "file";
    std::string error;
    char* argv[] = {word.data(), word.data()};
    EXPECT_EQ(table.Parse(2, argv, error), ParseStatus::Error);
    EXPECT_EQ(error, "unknown option 'file'");
}

TEST(OptionTableTest, HelpListFromTheSameRows) {
    Parsed p;
    OptionTable table = TableFor(p);
    // With column 14, "  --flag" (8 characters) is padded by 6 spaces. "  -o, --out OUT" is 15
    // characters, wider than the column, so two spaces follow it and "write" is indented 14
    // spaces.
    table.HelpColumn = 14;
    // A label wider than the column is followed by two spaces, its help's further lines align.
    EXPECT_EQ(table.HelpList(), "  --flag      a flag\n"
                                "  -o, --out OUT  where to\n"
                                "              write\n"
                                "  --mode M    fast or slow\n"
                                "limits:\n"
                                "  --count N   1 to 9\n");
    // ... unless that line would be too wide: then the help starts on the next line.
    const std::string wide(80, 'w');
    // Eighty characters after the label would make the line too wide, so the help moves to its own
    // line at column 14.
    table.Options[1].Help = wide;
    EXPECT_NE(table.HelpList().find("  -o, --out OUT\n              " + wide + "\n"),
              std::string::npos)
        << table.HelpList();
}

TEST(OptionTableTest, NumberTexts) {
    const struct {
        const char* Text;
        bool Number;
        // Whole means ReadWholeNumber accepts the text for the range 0 to 100.
        bool Whole; // within 0 ... 100
    } cases[] = {
        {"42", true, true},   {"42.0", true, true}, {"-1", true, false}, {"101", true, false},
        {"0.5", true, false}, {"1e2", true, true},  {"", false, false},  {" 4", true, true},
        {"4 ", false, false}, {"4x", false, false}, {"x", false, false},
    };
    for (const auto& c : cases) {
        double number = 0;
        long whole = 0;
        // "42.0" and "1e2" are whole because the value is checked, not the spelling. A leading
        // space is accepted but a trailing one is not.
        EXPECT_EQ(ReadNumber(c.Text, number), c.Number) << c.Text;
        EXPECT_EQ(ReadWholeNumber(c.Text, 0, 100, whole), c.Whole) << c.Text;
    }
}

} // namespace
} // namespace veltrano::tools
