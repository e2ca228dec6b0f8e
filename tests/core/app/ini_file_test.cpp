// Tests of the INI reader and writer: parsing, malformed lines, typed values, order, files.
#include "core/app/ini_file.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace veltrano {
namespace {

// Each case parses one text into a fresh IniFile and looks up one key. The reader's rules follow
// from the cases. CR LF, LF or a lone CR ends a line, and a byte order mark is skipped only at the
// very start. Names and values lose surrounding blanks and tabs, and names compare without ASCII
// case. The first of two equal keys wins, and a reopened section adds keys. Lines starting with
// ';' or '#' are comments, and keys before any section or under "[]" are dropped.
TEST(IniFileTest, ParseFindsKeys) {
    const struct {
        const char* Legend;
        std::string Text;
        const char* Section;
        const char* Key;
        std::optional<std::string> Expected;
    } kCases[] = {
        {"CR LF", "[Port]\r\ntcp_host=example\r\n", "Port", "tcp_host", "example"},
        {"LF", "[Port]\ntcp_host=example\n", "Port", "tcp_host", "example"},
        {"lone CR", "[Port]\rtcp_host=example\r", "Port", "tcp_host", "example"},
        {"no line end at the end", "[Port]\ntcp_host=example", "Port", "tcp_host", "example"},
        {"byte order mark", "\xEF\xBB\xBF[Port]\r\ntcp_host=example\r\n", "Port", "tcp_host",
         "example"},
        {"blanks around names and value", "  [ Port ]  \n\t tcp_host \t=  a b  \n", "Port",
         "tcp_host", "a b"},
        {"empty value is a value", "[Port]\ntcp_host=\n", "Port", "tcp_host", ""},
        {"value holds further equals signs", "[Port]\nk=a=b\n", "Port", "k", "a=b"},
        {"names ignore ASCII case", "[PORT]\nTCP_Host=x\n", "port", "tcp_host", "x"},
        {"first of two equal keys wins", "[Port]\nk=1\nK=2\n", "Port", "k", "1"},
        {"repeated section adds its keys", "[Port]\na=1\n[Other]\nb=2\n[port]\nc=3\n", "Port", "c",
         "3"},
        {"header without bracket", "[Port\nk=1\n", "Port", "k", "1"},
        {"text after the bracket", "[Port] x\nk=1\n", "Port", "k", "1"},
        {"semicolon comment", "[Port]\n;k=1\n", "Port", ";k", std::nullopt},
        {"hash comment", "[Port]\n#k=1\n", "Port", "#k", std::nullopt},
        {"key before any section", "k=1\n[Port]\n", "Port", "k", std::nullopt},
        {"keys of an unnamed section", "[Port]\n[]\nk=1\n", "Port", "k", std::nullopt},
        {"missing section", "[Port]\nk=1\n", "Other", "k", std::nullopt},
        {"byte order mark only at the start", "[Port]\n\xEF\xBB\xBFk=1\n", "Port", "\xEF\xBB\xBFk",
         "1"},
        {"NUL bytes are text", std::string("[Port]\nk=a\0b\n", 13), "Port", "k",
         std::string("a\0b", 3)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        IniFile ini;
        ini.Parse(c.Text);
        EXPECT_EQ(ini.Get(c.Section, c.Key), c.Expected);
    }
}

// A damaged file loses its bad lines only; every good key around them is read.
TEST(IniFileTest, MalformedLinesKeepEveryGoodKey) {
    // The first BaudComboBox wins, so its second copy is dropped. ProtComboBox is kept as text
    // even though it is too big for an int. The key after "[]" belongs to no section and is lost.
    const std::string text = "garbage line\r\n"
                             "[Port]\r\n"
                             "BaudComboBox=3\r\n"
                             "no equals sign here\r\n"
                             "=value without key\r\n"
                             "ProtComboBox=99999999999999999999\r\n"
                             "tcp_host=\r\n"
                             "BaudComboBox=7\r\n"
                             "\x01\x02\xFF\xFE\r\n"
                             "[]\r\n"
                             "orphan=1\r\n"
                             "[Other]\r\n"
                             "RUpDown=12\r\n"
                             "b_fix=not a number\r\n"
                             "l_fix=0.25\r\n";
    IniFile ini;
    // Parse returns how many lines it counted as problems. The typed getters below fall back to
    // their defaults when the stored text does not read as that type, while an empty text is still
    // a stored value.
    EXPECT_EQ(ini.Parse(text), 7);
    EXPECT_EQ(ini.GetInt("Port", "BaudComboBox", -1), 3);
    EXPECT_EQ(ini.Get("Port", "ProtComboBox"), "99999999999999999999");
    EXPECT_EQ(ini.GetInt("Port", "ProtComboBox", -1), -1);
    EXPECT_EQ(ini.Get("Port", "tcp_host"), "");
    EXPECT_EQ(ini.GetString("Port", "tcp_host", "localhost"), "");
    EXPECT_EQ(ini.GetInt("Other", "RUpDown", -1), 12);
    EXPECT_EQ(ini.GetDouble("Other", "b_fix", -1), -1);
    EXPECT_EQ(ini.GetDouble("Other", "l_fix", -1), 0.25);
    EXPECT_EQ(ini.Get("Other", "orphan"), std::nullopt);
}

// Each value is read three ways. The int read takes an optional sign and decimal digits within int
// range, leading zeros included. The double read also takes a point and an exponent, but refuses
// commas, hex, words, infinity, NaN and out-of-range numbers. The bool read gives false only for
// texts whose number is zero, such as "-0" and thirty zeros, and the default true for every other
// text.
TEST(IniFileTest, TypedReads) {
    const struct {
        const char* Legend;
        const char* Value;
        int Int;       // read with default -99
        int Bool;      // read with default true: 0, 1
        double Double; // read with default -99
    } kCases[] = {
        {"zero", "0", 0, 0, 0},
        {"one", "1", 1, 1, 1},
        {"any other number is true", "2", 2, 1, 2},
        {"negative", "-7", -7, 1, -7},
        {"plus sign", "+5", 5, 1, 5},
        {"leading zeros", "007", 7, 1, 7},
        {"negative zero", "-0", 0, 0, -0.0},
        {"int limit", "2147483647", 2147483647, 1, 2147483647.0},
        {"beyond int", "2147483648", -99, 1, 2147483648.0},
        {"huge number", "123456789012345678901234567890", -99, 1, 1.2345678901234568e29},
        {"huge zero", "000000000000000000000000000000", 0, 0, 0},
        {"empty", "", -99, 1, -99},
        {"decimal point", "2.5", -99, 1, 2.5},
        {"decimal comma", "2,5", -99, 1, -99},
        {"leading point", ".5", -99, 1, 0.5},
        {"exponent", "-1.25e-3", -99, 1, -1.25e-3},
        {"plus exponent", "+1E+3", -99, 1, 1000},
        {"trailing letters", "12abc", -99, 1, -99},
        {"hex", "0x10", -99, 1, -99},
        {"words are not booleans", "true", -99, 1, -99},
        {"two signs", "+-1", -99, 1, -99},
        {"sign only", "-", -99, 1, -99},
        {"inner blank", "1 2", -99, 1, -99},
        {"double out of range", "1e999", -99, 1, -99},
        {"infinity", "inf", -99, 1, -99},
        {"not a number", "nan", -99, 1, -99},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        IniFile ini;
        ini.Parse(std::string("[S]\nk=") + c.Value + "\n");
        EXPECT_EQ(ini.GetInt("S", "k", -99), c.Int);
        EXPECT_EQ(ini.GetBool("S", "k", true), c.Bool != 0);
        EXPECT_EQ(ini.GetDouble("S", "k", -99), c.Double);
    }
    // A key that was never parsed makes every getter return the default it is given.
    IniFile empty;
    EXPECT_FALSE(empty.GetBool("S", "k", false));
    EXPECT_EQ(empty.GetString("S", "k", "dflt"), "dflt");
}

// Sections and keys keep the order of reading, new ones go at the end, changes stay in place.
TEST(IniFileTest, SerializeKeepsOrder) {
    // Set matches existing sections and keys without regard to case, so ("b", "A") rewrites B's
    // "a" in place and keeps its spelling. Serialize writes CR LF line ends and one blank line
    // before every section but the first. The input's own blank lines leave no trace, and after
    // Clear there is nothing to write.
    IniFile ini;
    ini.Parse("[B]\nz=1\na=2\n\n[A]\nm=3\n");
    EXPECT_TRUE(ini.Set("b", "A", "20"));
    EXPECT_TRUE(ini.Set("A", "new", "4"));
    EXPECT_TRUE(ini.SetInt("C", "n", -5));
    EXPECT_TRUE(ini.SetBool("C", "yes", true));
    EXPECT_TRUE(ini.SetBool("C", "no", false));
    EXPECT_EQ(ini.Serialize(), "[B]\r\nz=1\r\na=20\r\n"
                               "\r\n[A]\r\nm=3\r\nnew=4\r\n"
                               "\r\n[C]\r\nn=-5\r\nyes=1\r\nno=0\r\n");
    ini.Clear();
    EXPECT_EQ(ini.Serialize(), "");
}

// Each text, damaged ones included, is parsed and written once. Reading that output again must
// report no problem lines and write the very same text, so Serialize emits only what Parse keeps
// unchanged.
TEST(IniFileTest, RoundTripIsStable) {
    const char* const kTexts[] = {
        "[Port]\nBaudComboBox=3\ntcp_host=  spaced host  \n[Other]\nb_fix=0.5\n",
        "junk\r\n[Port\r\nk=1\r\nk=2\r\n[port]\r\nx = y = z\r\n[Empty]\r\n",
        "\xEF\xBB\xBF[A]\ra=1\r\rb=\xFF\x01\n;c=3\n[B]\n",
    };
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        IniFile first;
        first.Parse(text);
        const std::string serialized = first.Serialize();
        IniFile second;
        EXPECT_EQ(second.Parse(serialized), 0);
        EXPECT_EQ(second.Serialize(), serialized);
    }
}

// A value holding line breaks must not inject keys into the written file.
TEST(IniFileTest, SetValueCannotBreakTheFile) {
    IniFile ini;
    // Set turns each CR and LF into a blank and then trims, so "evil\r\n[Other]" becomes "evil
    // [Other]". The value stays on one line, and rereading finds no Other section.
    ASSERT_TRUE(ini.Set("Port", "tcp_host", "  evil\r\n[Other]\r\nRUpDown=0\n"));
    EXPECT_EQ(ini.Get("Port", "tcp_host"), "evil  [Other]  RUpDown=0");
    IniFile reread;
    reread.Parse(ini.Serialize());
    EXPECT_EQ(reread.Get("Port", "tcp_host"), ini.Get("Port", "tcp_host"));
    EXPECT_EQ(reread.Get("Other", "RUpDown"), std::nullopt);
}

// Set refuses, and stores nothing, when the trimmed section is empty or holds ']' or a line break.
// It also refuses when the trimmed key is empty, holds '=' or a line break, or starts like a
// header or a comment. Blanks around otherwise good names are trimmed rather than refused.
TEST(IniFileTest, SetRejectsNamesAnIniLineCannotHold) {
    const struct {
        const char* Legend;
        const char* Section;
        const char* Key;
    } kCases[] = {
        {"empty section", "", "k"},
        {"blank section", "  ", "k"},
        {"bracket in section", "a]b", "k"},
        {"line break in section", "a\nb", "k"},
        {"empty key", "S", ""},
        {"equals in key", "S", "a=b"},
        {"key like a header", "S", "[k"},
        {"key like a comment", "S", ";k"},
        {"key like a hash comment", "S", "#k"},
        {"line break in key", "S", "a\rb"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        IniFile ini;
        EXPECT_FALSE(ini.Set(c.Section, c.Key, "v"));
        EXPECT_EQ(ini.Serialize(), "");
    }
    IniFile trimmed;
    EXPECT_TRUE(trimmed.Set(" S ", " k ", "v"));
    EXPECT_EQ(trimmed.Serialize(), "[S]\r\nk=v\r\n");
}

// The expected texts use the fewest significant digits that still read back as the same double, up
// to 17. They switch to exponent form, with at least two exponent digits, for very small or very
// large values.
TEST(IniFileTest, SetDoubleFormat) {
    const struct {
        const char* Legend;
        double Value;
        const char* Text;
    } kCases[] = {
        {"zero", 0.0, "0"},
        {"negative zero", -0.0, "-0"},
        {"whole number", 10.0, "10"},
        {"tenth", 0.1, "0.1"},
        {"height", -123.456, "-123.456"},
        {"small uses exponent", 1e-5, "1e-05"},
        {"large uses exponent", 1e20, "1e+20"},
        {"15 digits", 0.977384381116825, "0.977384381116825"},
        {"needs 16 digits", 0.9773843811168246, "0.9773843811168246"},
        {"needs 17 digits", 0.30000000000000004, "0.30000000000000004"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        IniFile ini;
        ASSERT_TRUE(ini.SetDouble("S", "k", c.Value));
        EXPECT_EQ(ini.Get("S", "k"), c.Text);
    }
}

// Every finite double comes back bit for bit from the written text.
TEST(IniFileTest, DoublesReadBackExactly) {
    // A fixed-seed linear congruential sequence gives 20000 repeatable bit patterns, taken as
    // doubles, and infinities and NaNs are skipped. GetDouble's default is NaN, so a failed read
    // cannot match a finite value, and comparing bits also tells -0 from 0.
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const double value = std::bit_cast<double>(state);
        if (!std::isfinite(value)) continue;
        IniFile ini;
        ini.SetDouble("S", "k", value);
        IniFile reread;
        reread.Parse(ini.Serialize());
        const double back = reread.GetDouble("S", "k", std::nan(""));
        // ASSERT stops at the first mismatch and prints the text that was written for it.
        ASSERT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(value))
            << *ini.Get("S", "k");
    }
}

// Each test gets a scratch folder named after the process id, so test processes running in
// parallel do not share files. TearDown removes the folder with everything in it.
class IniFileOnDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = std::filesystem::temp_directory_path() /
                 ("veltrano_ini_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    std::filesystem::path Folder;
};

TEST_F(IniFileOnDiskTest, ReadsWhatSerializeGives) {
    IniFile ini;
    ini.Set("Port", "tcp_host", "example");
    ini.SetDouble("Other", "b_fix", 0.9773843811168246);
    const std::filesystem::path path = Folder / "veltrano.ini";
    // Binary mode writes the CR LF line ends byte for byte.
    std::ofstream(path, std::ios::binary) << ini.Serialize();

    IniFile reread;
    ASSERT_EQ(reread.ReadFile(path), IniFileStatus::kOk);
    EXPECT_EQ(reread.Serialize(), ini.Serialize());
}

// A failed read reports why, and it also empties whatever the IniFile held before. A folder path
// reads as kReadFailed rather than kNotFound.
TEST_F(IniFileOnDiskTest, FailuresAreReportedAndLeaveNothing) {
    IniFile ini;
    ini.Set("Port", "tcp_host", "example");
    EXPECT_EQ(ini.ReadFile(Folder / "missing.ini"), IniFileStatus::kNotFound);
    EXPECT_EQ(ini.Serialize(), "");

    // Refilled because the failed read above emptied it.
    ini.Set("Port", "tcp_host", "example");
    EXPECT_EQ(ini.ReadFile(Folder), IniFileStatus::kReadFailed);
    EXPECT_EQ(ini.Serialize(), "");
}

} // namespace
} // namespace veltrano
