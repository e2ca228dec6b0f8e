// The simulator's command line: every option lands in its field, and each kind of mistake gets
// its message.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim_options.h"
#include "support/legend_name.h"

namespace veltrano::sim {
namespace {

// Gathers the three results of ParseSimOptions: the options, which are empty on an error or a help
// request, the message it wrote, and whether help was asked for.
struct Parsed {
    std::optional<SimOptions> Options;
    std::string Error;
    bool Help = false;
};

// Builds an argv the way the program receives it, with "veltrano-sim" as argv[0] and the arguments
// after it. The char pointers point into `words`, so `words` must be complete and unchanged while
// ParseSimOptions runs. No trailing null pointer is added, because the count is passed separately.
Parsed Parse(const std::vector<const char*>& args) {
    std::vector<std::string> words{"veltrano-sim"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    Parsed p;
    // Error and Help are out-parameters, written in place in `p`.
    p.Options = ParseSimOptions(static_cast<int>(argv.size()), argv.data(), p.Error, p.Help);
    return p;
}

// Passes each option once, so a wrong field below points to a single option.
TEST(SimOptions, EveryOptionLandsInItsField) {
    const Parsed p = Parse({"--tcp",
                            "5000",
                            "--protocol",
                            "binr2",
                            "--seed",
                            "42",
                            "--rate",
                            "10",
                            "--track",
                            "circle",
                            "--baud",
                            "115200",
                            "--parity",
                            "none",
                            "--gns",
                            "--sentences",
                            "tme,hdt",
                            "--debug",
                            "--verbose",
                            "--silence-after",
                            "3",
                            "--silence-for",
                            "2.5",
                            "--drop-after",
                            "7",
                            "--noise",
                            "0.25",
                            "--garbage-between",
                            "--link",
                            "/tmp/x",
                            "--start-time",
                            "2027-01-01T00:00:00Z"});
    ASSERT_TRUE(p.Options) << p.Error;
    const SimOptions& o = *p.Options;
    // The one `--tcp 5000` sets both the output kind and the port.
    EXPECT_EQ(o.Output, OutputKind::Tcp);
    EXPECT_EQ(o.TcpPort, 5000);
    EXPECT_EQ(o.Protocol, kProtocolBinr2);
    EXPECT_EQ(o.Seed, 42u);
    EXPECT_EQ(o.RateHz, 10);
    EXPECT_TRUE(o.Circle);
    EXPECT_EQ(o.Baud, 115200u);
    EXPECT_EQ(o.Parity, ParityRule::None);
    EXPECT_TRUE(o.Gns);
    // The comma list "tme,hdt" becomes a bit set: the two flags ORed together.
    EXPECT_EQ(o.Extras, kExtraTme | kExtraHdt);
    EXPECT_TRUE(o.DebugOutput);
    EXPECT_TRUE(o.Verbose);
    EXPECT_EQ(o.SilenceAfterS, 3);
    EXPECT_EQ(o.SilenceForS, 2.5);
    EXPECT_EQ(o.DropAfterS, 7);
    EXPECT_EQ(o.NoiseRate, 0.25);
    EXPECT_TRUE(o.GarbageBetween);
    EXPECT_EQ(o.LinkPath, "/tmp/x");
    // 2027-01-01 is 57 years after 1970, with 14 leap days, so it is 20819 days × 86400 s =
    // 1798761600 s. The field holds milliseconds.
    EXPECT_EQ(o.StartUtcMs, int64_t{1798761600} * 1000); // date -d 2027-01-01Z +%s
}

// The base position is three comma-separated numbers. The largest station id is accepted here,
// while the next value up (4096) is rejected among the mistakes below. Without these options the
// position stays empty and the id stays 0.
TEST(SimOptions, ReferenceStation) {
    const Parsed p = Parse({"--tcp", "0", "--rtcm-base", "--base-position", "-33.5,151.25,-12.5",
                            "--station-id", "4095"});
    ASSERT_TRUE(p.Options) << p.Error;
    EXPECT_TRUE(p.Options->RtcmBase);
    EXPECT_EQ(p.Options->BasePosition, (std::array<double, 3>{-33.5, 151.25, -12.5}));
    EXPECT_EQ(p.Options->StationId, 4095);
    const Parsed plain = Parse({"--tcp", "0", "--rtcm-base"});
    ASSERT_TRUE(plain.Options) << plain.Error;
    EXPECT_FALSE(plain.Options->BasePosition);
    EXPECT_EQ(plain.Options->StationId, 0);
}

// `--pty` followed by `--out` ends as a file output. `--size` takes fractional megabytes.
TEST(SimOptions, TheLastOutputWinsAndAFileTakesItsLength) {
    const Parsed p = Parse({"--pty", "--out", "r.b2", "--size", "1.5"});
    ASSERT_TRUE(p.Options) << p.Error;
    EXPECT_EQ(p.Options->Output, OutputKind::File);
    EXPECT_EQ(p.Options->OutPath, "r.b2");
    EXPECT_EQ(p.Options->SizeMb, 1.5);
}

// `-h` ends the run as a help request with no options, even though an unknown option follows it.
TEST(SimOptions, HelpEndsTheParse) {
    const Parsed p = Parse({"--pty", "-h", "--bogus"});
    EXPECT_FALSE(p.Options);
    EXPECT_TRUE(p.Help);
}

// Legend names the case in test names and in failure output. Error is the exact message the parser
// must write.
struct ErrorCase {
    const char* Legend;
    std::vector<const char*> Args;
    const char* Error;
};

// Lets gtest print a failing case by its legend rather than dumping the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.Legend;
}

class SimOptionErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Every mistake must give no options, must not be taken as help, and must produce exactly the
// expected text.
TEST_P(SimOptionErrorTest, Message) {
    const Parsed p = Parse(GetParam().Args);
    EXPECT_FALSE(p.Options);
    EXPECT_FALSE(p.Help);
    EXPECT_EQ(p.Error, GetParam().Error);
}

// The cases cover the error kinds one by one. A fractional `--rate` gets its own message, while an
// out-of-range whole one gets the general "bad value" text. A port of 70000 and a latitude of 91
// are rejected. The last few cases are combinations checked across options: no output, a file
// without a length, station options without `--rtcm-base`, and silence without its length. Each
// test name comes from the legend through LegendName.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, SimOptionErrorTest,
    ::testing::Values(
        ErrorCase{"unknown option", {"--pty", "--fast"}, "unknown option '--fast'"},
        ErrorCase{"value missing", {"--pty", "--seed"}, "--seed needs a value"},
        ErrorCase{"number out of range", {"--tcp", "70000"}, "bad value for --tcp: '70000'"},
        ErrorCase{
            "number with junk", {"--pty", "--noise", "0.5x"}, "bad value for --noise: '0.5x'"},
        ErrorCase{"fractional rate",
                  {"--pty", "--rate", "2.5"},
                  "--rate takes a whole number from 1 to 20"},
        ErrorCase{"rate out of range", {"--pty", "--rate", "21"}, "bad value for --rate: '21'"},
        ErrorCase{"unknown protocol", {"--pty", "--protocol", "ubx"}, "unknown protocol 'ubx'"},
        ErrorCase{"unknown track", {"--pty", "--track", "line"}, "unknown track 'line'"},
        ErrorCase{"unknown parity", {"--pty", "--parity", "even"}, "unknown parity 'even'"},
        ErrorCase{"bad seed", {"--pty", "--seed", "-x"}, "bad seed '-x'"},
        ErrorCase{"start time without seconds",
                  {"--pty", "--start-time", "2026-12-31T23:59Z"},
                  "bad --start-time '2026-12-31T23:59Z': give a UTC time after 1980-01-06 as "
                  "YYYY-MM-DDTHH:MM:SSZ"},
        ErrorCase{"start time without its zone",
                  {"--pty", "--start-time", "2026-12-31T23:59:58"},
                  "bad --start-time '2026-12-31T23:59:58': give a UTC time after 1980-01-06 as "
                  "YYYY-MM-DDTHH:MM:SSZ"},
        ErrorCase{"unknown sentence",
                  {"--pty", "--sentences", "tme,xyz"},
                  "unknown sentence in 'tme,xyz'"},
        ErrorCase{
            "no output", {"--seed", "2"}, "choose an output: --pty, --tcp PORT or --out FILE"},
        ErrorCase{
            "file without length", {"--out", "r.nme"}, "--out needs --duration S or --size MB"},
        ErrorCase{"base position with two numbers",
                  {"--pty", "--rtcm-base", "--base-position", "48,11"},
                  "bad value for --base-position: '48,11'"},
        ErrorCase{"base position with four numbers",
                  {"--pty", "--rtcm-base", "--base-position", "48,11,500,1"},
                  "bad value for --base-position: '48,11,500,1'"},
        ErrorCase{"base latitude out of range",
                  {"--pty", "--rtcm-base", "--base-position", "91,11,500"},
                  "bad value for --base-position: '91,11,500'"},
        ErrorCase{"station id out of range",
                  {"--pty", "--rtcm-base", "--station-id", "4096"},
                  "bad value for --station-id: '4096'"},
        ErrorCase{"station without base mode",
                  {"--pty", "--station-id", "5"},
                  "--base-position and --station-id need --rtcm-base"},
        ErrorCase{"silence without its length",
                  {"--pty", "--silence-after", "1"},
                  "--silence-after needs --silence-for S"}),
    [](const auto& info) { return test::LegendName(info.param.Legend); });

} // namespace
} // namespace veltrano::sim
