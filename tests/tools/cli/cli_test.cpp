// veltrano-cli as a whole process: dump and convert on hand-built and real recordings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/cli_run.h"
#include "support/hand_built_streams.h"
#include "support/json_check.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::CliTest;
using test::Lines;
using test::ReadFile;
using test::WriteFile;

// The converted files are compared with reviewed golden files, byte for byte.
TEST_F(CliTest, ConvertMatchesGoldenFiles) {
    // One case per hand-built recording: the input file name to write it under, its bytes, the
    // golden file the output must equal, and the counts line convert must print after the output
    // path.
    struct Case {
        const char* Name;
        Bytes Stream;
        const char* Golden;
        const char* Counts;
    };
    // The counts follow the streams: the BINR stream holds 13 good frames and one damaged one, the
    // BINR2 stream 13 good frames and two damaged ones.
    const Case cases[] = {
        {"run.dat", test::HandBuiltBinr(), "hand_built_binr.nme",
         "frames: 13, errors: 1, sentences written: 19"},
        {"run_2.b2", test::HandBuiltBinr2(), "hand_built_binr2.nme",
         "frames: 13, errors: 2, sentences written: 19"},
    };
    for (const Case& c : cases) {
        WriteFile(Dir / c.Name, c.Stream);
        // No -o, so convert writes its output beside the input; the path is single-quoted within
        // the argument string.
        const CliRun run = Cli("convert '" + (Dir / c.Name).string() + "'");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        // The expected output keeps the name up to its first dot and adds ".nme": "run.dat" gives
        // "run.nme", "run_2.b2" gives "run_2.nme"; a name with no dot would be kept whole, since
        // find gives npos and substr then takes everything.
        const std::string expectedPath =
            (Dir / (std::string(c.Name).substr(0, std::string(c.Name).find('.')) + ".nme"))
                .string();
        // Standard output is exactly two lines: the path written, then the counts.
        EXPECT_EQ(Lines(run.Out), (std::vector<std::string>{expectedPath, c.Counts}));
        EXPECT_EQ(ReadFile(expectedPath),
                  ReadFile(fs::path(VELTRANO_TEST_DATA) / "golden" / c.Golden))
            << c.Name;
    }
}

// The input's name has no extension, so the protocol is named outright, and -o picks an output
// name of its own.
TEST_F(CliTest, ConvertWithOutputOptionAndExplicitProtocol) {
    WriteFile(Dir / "noname", test::HandBuiltBinr2());
    const fs::path output = Dir / "out.txt";
    const CliRun run = Cli("convert --protocol binr2 '" + (Dir / "noname").string() + "' -o '" +
                           output.string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(ReadFile(output),
              ReadFile(fs::path(VELTRANO_TEST_DATA) / "golden" / "hand_built_binr2.nme"));
}

// The file beside the input may be the only copy of an earlier conversion: replaced only on
// --force, while an -o the user gave is the user's choice.
TEST_F(CliTest, ConvertKeepsAnExistingFileUnlessForced) {
    WriteFile(Dir / "run.dat", test::HandBuiltBinr());
    const std::string earlier = "an earlier conversion\r\n";
    WriteFile(Dir / "run.nme", Bytes(earlier.begin(), earlier.end()));
    const std::string golden =
        ReadFile(fs::path(VELTRANO_TEST_DATA) / "golden" / "hand_built_binr.nme");

    // Without --force the run fails with exit 1, prints nothing on standard output, names the file
    // in its error and leaves the earlier bytes untouched.
    CliRun run = Cli("convert '" + (Dir / "run.dat").string() + "'");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "veltrano-cli convert: " + (Dir / "run.nme").string() +
                           " exists; give --force to replace it or -o OUT to write elsewhere\n");
    EXPECT_EQ(ReadFile(Dir / "run.nme"), earlier);

    run = Cli("convert --force '" + (Dir / "run.dat").string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(ReadFile(Dir / "run.nme"), golden);

    // An -o that points at an existing file is replaced without --force.
    WriteFile(Dir / "out.nme", Bytes(earlier.begin(), earlier.end()));
    run =
        Cli("convert '" + (Dir / "run.dat").string() + "' -o '" + (Dir / "out.nme").string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(ReadFile(Dir / "out.nme"), golden);

    // dump writes no file, so --force is a usage error there, with the exit code 2 that the usage
    // errors below also give.
    EXPECT_EQ(Cli("dump --force '" + (Dir / "run.dat").string() + "'").Exit, 2);
}

TEST_F(CliTest, ConvertReportsAWriteFailure) {
    WriteFile(Dir / "run.dat", test::HandBuiltBinr());
    // /dev/full opens but every write to it fails, so the error must come from the write, reported
    // with the system's text for the failure.
    const CliRun run = Cli("convert '" + (Dir / "run.dat").string() + "' -o /dev/full");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "veltrano-cli convert: /dev/full: No space left on device\n");
}

TEST_F(CliTest, DumpBinrPrintsResultsInStreamOrder) {
    const Bytes stream = test::HandBuiltBinr();
    WriteFile(Dir / "run.dat", stream);
    const CliRun run = Cli("dump '" + (Dir / "run.dat").string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const auto lines = Lines(run.Out);
    // 13 good frames and the damaged last one give 14 lines, one per result, in the order they
    // occur in the stream.
    ASSERT_EQ(lines.size(), 14u);
    // rfind at position 0 tests that the line starts with the offset key.
    EXPECT_EQ(lines[0].rfind("{\"offset\":", 0), 0u);
    EXPECT_NE(lines[0].find("\"result\":112,\"record\":\"BinrVersion\","
                            "\"VersionText\":\"ZRK24 01.23 build 45\"}"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[3].find("\"result\":136,\"record\":\"BinrPvt\""), std::string::npos);
    EXPECT_NE(lines[3].find("\"Week\":1000"), std::string::npos);
    EXPECT_NE(lines[3].find("\"Status\":9"), std::string::npos);
    // the damaged last frame fails at its CRC high byte, before DLE ETX
    EXPECT_EQ(lines.back(), "{\"offset\":" + std::to_string(stream.size() - 2) + ",\"result\":-1}");
}

// Every line of every record kind, and of the demo recordings, is one valid JSON object.
TEST_F(CliTest, DumpPrintsValidJsonForEveryRecord) {
    // The two hand-built streams are written into the folder; the three demo recordings are read
    // from the samples folder as they are.
    WriteFile(Dir / "run.dat", test::HandBuiltBinr());
    WriteFile(Dir / "run.b2", test::HandBuiltBinr2());
    const fs::path samples(VELTRANO_SAMPLES);
    for (const fs::path& file : {Dir / "run.dat", Dir / "run.b2", samples / "demo.dat",
                                 samples / "demo.b2", samples / "demo_nmea.nme"}) {
        const CliRun run = Cli("dump '" + file.string() + "'");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        const auto lines = Lines(run.Out);
        ASSERT_FALSE(lines.empty()) << file;
        for (const std::string& line : lines)
            ASSERT_TRUE(test::JsonCheck::IsValid(line)) << file << ": " << line;
    }
}

TEST(JsonCheckTest, RejectsBrokenJson) {
    EXPECT_TRUE(test::JsonCheck::IsValid(R"({"a":[1,-2.5e3,{"b":null}],"c":"x\u00ff"})"));
    for (const char* bad : {R"({,"a":1})", R"({"a":1,})", R"([1 2])", R"({"a":nan})", "{"})
        EXPECT_FALSE(test::JsonCheck::IsValid(bad)) << bad;
}

TEST_F(CliTest, DumpSummaryCountsResults) {
    WriteFile(Dir / "run.b2", test::HandBuiltBinr2());
    const CliRun run = Cli("dump --summary '" + (Dir / "run.b2").string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // One line per result code in ascending order, then the byte count; the two -1 entries match
    // "errors: 2" in the counts of ConvertMatchesGoldenFiles, and 3+3+3+3+1 = 13 matches its
    // "frames: 13".
    EXPECT_EQ(Lines(run.Out),
              (std::vector<std::string>{
                  "{\"result\":-1,\"count\":2}", "{\"result\":144,\"count\":3}",
                  "{\"result\":160,\"count\":3}", "{\"result\":161,\"count\":3}",
                  "{\"result\":181,\"count\":3}", "{\"result\":192,\"count\":1}",
                  "{\"bytes\":" + std::to_string(test::HandBuiltBinr2().size()) + "}"}));
}

TEST_F(CliTest, DumpNmeaFromStandardInput) {
    const std::string text = "junk\r\n$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,"
                             "46.9,M,,*47\r\n$GPXYZ,a\"b,,c\\d*00\r\n";
    WriteFile(Dir / "in.txt", Bytes(text.begin(), text.end()));
    // "-" reads standard input, which the second argument fills from the file.
    const CliRun run = Cli("dump --protocol nmea -", (Dir / "in.txt").string());
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const auto lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 2u);
    // Each offset is the byte just past the end of its sentence: "junk\r\n" takes 6 bytes and the
    // GGA sentence 67, so 6 + 67 = 73; the next sentence takes 20 more, so 73 + 20 = 93. The junk
    // line yields no line at all, and the empty fields come out as "" with the checksum left out.
    EXPECT_EQ(lines[0], "{\"offset\":73,\"result\":2,\"fields\":[\"GPGGA\",\"123519\",\"4807.038\","
                        "\"N\",\"01131.000\",\"E\",\"1\",\"08\",\"0.9\",\"545.4\",\"M\",\"46.9\","
                        "\"M\",\"\",\"\"]}");
    EXPECT_EQ(lines[1], "{\"offset\":93,\"result\":-1}"); // wrong checksum
}

// A live stream (here a pipe that stays open) ends with Ctrl-C or SIGTERM; the summary of what
// was read still comes out.
TEST_F(CliTest, DumpSummaryOfALiveStreamEndsOnSignal) {
    const fs::path sample = fs::path(VELTRANO_SAMPLES) / "demo.b2";
    const fs::path out = Dir / "stdout.txt";
    // cat sends the whole sample and sleep then keeps the pipe open, so only timeout's SIGTERM
    // after half a second can end the command.
    const std::string command = "(cat '" + sample.string() + "'; sleep 2) | timeout -s TERM 0.5 '" +
                                VELTRANO_CLI + "' dump --summary --protocol binr2 - >'" +
                                out.string() + "'";
    std::system(command.c_str());
    const auto lines = Lines(ReadFile(out));
    ASSERT_FALSE(lines.empty());
    // The byte count equals the sample's size: the whole file was read before the signal came.
    EXPECT_EQ(lines.back(), "{\"bytes\":" + std::to_string(fs::file_size(sample)) + "}");
    // Result codes come out in ascending order, so a first line of 144 also shows that no -1 entry
    // was counted.
    EXPECT_EQ(lines.front().rfind("{\"result\":144,\"count\":", 0), 0u) << lines.front();
}

TEST_F(CliTest, DumpRealNmeaLogAcceptsEveryLine) {
    const fs::path log = fs::path(VELTRANO_TEST_DATA) / "nmea-logs" / "ublox-lea-5h.log";
    const CliRun run = Cli("dump --summary --protocol nmea '" + log.string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // No -1 entry at all: every line of the receiver's log parsed.
    EXPECT_EQ(run.Out.find("\"result\":-1,"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("{\"result\":2,\"count\":18}"), std::string::npos) << run.Out;
}

TEST_F(CliTest, BadInputGivesClearErrors) {
    struct Case {
        std::string Args;
        int Exit;
        std::string ErrorStart;
    };
    // 5000 bytes of 0x10 give the case with -o a readable input, so the failure can only come from
    // creating the output.
    WriteFile(Dir / "garbage.dat", Bytes(5000, 0x10));
    const Case cases[] = {
        {"dump '" + (Dir / "missing.dat").string() + "'", 1, "veltrano-cli dump: cannot open"},
        {"convert '" + (Dir / "missing.b2").string() + "'", 1, "veltrano-cli convert: cannot open"},
        {"dump '" + Dir.string() + "/'", 2, "veltrano-cli dump: the name of"},
        {"convert '" + (Dir / "x.txt").string() + "'", 2, "veltrano-cli convert: the name of"},
        {"dump --protocol xyz a.dat", 2, "veltrano-cli dump: unknown protocol"},
        {"convert --protocol nmea a.dat", 2, "veltrano-cli convert: 'a.dat' is NMEA"},
        {"convert '" + (Dir / "garbage.dat").string() + "' -o /nonexistent-dir/x.nme", 1,
         "veltrano-cli convert: cannot create"},
        {"frobnicate", 2, "veltrano-cli: unknown command"},
        {"", 2, "usage: veltrano-cli"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.Args);
        EXPECT_EQ(run.Exit, c.Exit) << c.Args;
        // Only the start of standard error is checked, through rfind at position 0: exit 1 for a
        // file that cannot be opened or created, 2 for a usage error.
        EXPECT_EQ(run.Err.rfind(c.ErrorStart, 0), 0u) << c.Args << "\n" << run.Err;
    }
}

TEST_F(CliTest, GarbageIsCountedNotFatal) {
    Bytes junk;
    // The bytes are (i * 7919) >> 3 cut to 8 bits, a fixed pseudo-random pattern: i = 1 gives 989
    // >> 0, whose low byte is 221.
    for (int i = 0; i < 20000; ++i)
        junk.push_back(static_cast<uint8_t>((i * 7919) >> 3));
    WriteFile(Dir / "junk.b2", junk);
    const CliRun run = Cli("convert '" + (Dir / "junk.b2").string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // Only the zero frame count is fixed; the number of errors depends on how the parser resyncs
    // through the junk.
    EXPECT_NE(run.Out.find("frames: 0, errors: "), std::string::npos) << run.Out;
}

TEST_F(CliTest, HelpOnEveryCommand) {
    for (const char* args : {"--help", "dump --help", "convert --help"}) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.Exit, 0) << args;
        // Help goes to standard output with exit 0, on the tool as a whole and on each command.
        EXPECT_EQ(run.Out.rfind("usage: veltrano-cli", 0), 0u) << args;
    }
}

} // namespace
} // namespace veltrano
