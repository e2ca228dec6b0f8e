// veltrano-cli watch as a whole process: its JSON lines on the demo recordings, the same events
// from standard input, and its errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/json_check.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::CliTest;
using test::Lines;

// A line without its wall-clock fields, which differ from run to run.
std::string WithoutWall(std::string line) {
    // Each wall-clock field is cut from its leading comma up to the next comma, so the fields
    // around it stay joined: `{"id":1,"start_wall":5.2,"kind":"x"}` becomes `{"id":1,"kind":"x"}`.
    // A key that is absent is skipped.
    for (const char* key : {",\"start_wall\":", ",\"end_wall\":"}) {
        const size_t at = line.find(key);
        if (at == std::string::npos) continue;
        // The search starts one past the key's own leading comma, so it finds the comma that ends
        // this field's value.
        const size_t end = line.find(',', at + 1);
        line.erase(at, end - at);
    }
    return line;
}

// Returns a field's raw value text, quotes included for strings, or an empty string when the key
// is absent. For `{"id":7,"kind":"fix-lost"}`, Field(line, "kind") gives `"fix-lost"` with its
// quotes, and Field(line, "id") gives `7`.
std::string Field(const std::string& line, const std::string& key) {
    const std::string mark = "\"" + key + "\":";
    const size_t at = line.find(mark);
    if (at == std::string::npos) return {};
    const size_t from = at + mark.size();
    // The value ends at the first comma or closing brace, so a value that is itself an object or
    // holds a comma comes back cut short.
    return line.substr(from, line.find_first_of(",}", from) - from);
}

TEST_F(CliTest, WatchPrintsEachEventOpenThenClosedAsJsonLines) {
    // Each demo has one outage: the fix is lost, then RTK comes back only after a while.
    for (const char* name : {"demo.b2", "demo.dat", "demo_nmea.nme"}) {
        // Names the recording in any failure from this loop, since all three share the same
        // checks.
        SCOPED_TRACE(name);
        const CliRun run =
            Cli("watch --json '" + (fs::path(VELTRANO_SAMPLES) / name).string() + "'");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        const std::vector<std::string> lines = Lines(run.Out);
        // At least one event opened and closed, plus one more opened and closed: the fix-lost and
        // rtk-lost pair checked below.
        ASSERT_GE(lines.size(), 4u);
        // Counts how many lines opened each event id, so an id opened twice shows up as a count
        // above zero on its second open.
        std::map<std::string, int> opened;
        std::set<std::string> closedKinds;
        for (const std::string& line : lines) {
            EXPECT_TRUE(test::JsonCheck::IsValid(line)) << line;
            const std::string id = Field(line, "id");
            ASSERT_FALSE(id.empty()) << line;
            // Every line's start is a quoted timestamp that begins with the demo recordings'
            // shared date-and-hour prefix; rfind with position 0 only matches at the front.
            EXPECT_EQ(Field(line, "start").rfind("\"2024-05-14T09:3", 0), 0u) << line;
            if (Field(line, "end") == "null") {
                // An open line has a null end. The post-increment returns 0 for the first open of
                // an id and 1 or more for any repeat, which fails.
                EXPECT_EQ(opened[id]++, 0) << "opened twice: " << line;
            } else {
                closedKinds.insert(Field(line, "kind"));
                // A closed event must carry a real wall-clock end, not null.
                EXPECT_NE(Field(line, "end_wall"), "null") << line;
            }
        }
        EXPECT_TRUE(closedKinds.count("\"fix-lost\""));
        EXPECT_TRUE(closedKinds.count("\"rtk-lost\""));
        // The demos hold only the outage, so none of the other kinds may appear among closed
        // events.
        for (const std::string& kind : closedKinds)
            EXPECT_TRUE(kind != "\"snr-drop\"" && kind != "\"position-jump\"" &&
                        kind != "\"time-jump\"")
                << kind;
    }
}

TEST_F(CliTest, WatchReadsStandardInputAsItReadsTheFile) {
    const fs::path demo = fs::path(VELTRANO_SAMPLES) / "demo.b2";
    const CliRun file = Cli("watch --json '" + demo.string() + "'");
    // `-` names standard input, which has no file name to tell the protocol, so --protocol is
    // given. The demo path is passed to Cli as the second argument.
    const CliRun piped = Cli("watch --json --protocol binr2 -", demo.string());
    ASSERT_EQ(file.Exit, 0);
    ASSERT_EQ(piped.Exit, 0) << piped.Err;
    // Both runs must yield the same lines in the same order once the wall-clock fields, which
    // differ between runs, are stripped.
    const std::vector<std::string> a = Lines(file.Out), b = Lines(piped.Out);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(WithoutWall(a[i]), WithoutWall(b[i]));
    // The text for a person names the same events.
    const CliRun text = Cli("watch '" + demo.string() + "'");
    ASSERT_EQ(text.Exit, 0);
    // The text output gives one line per event line of the JSON output.
    ASSERT_EQ(Lines(text.Out).size(), a.size());
    EXPECT_NE(text.Out.find("warning fix-lost started"), std::string::npos) << text.Out;
}

TEST_F(CliTest, WatchUsageErrors) {
    const std::string missing = (Dir / "missing.b2").string();
    struct Case {
        std::string Args;
        int Exit;
        std::string Error;
    };
    // Each case gives the arguments, the expected exit code (2 for a usage error, 1 for a failure
    // at run time) and the expected start of the first stderr line.
    std::vector<Case> cases = {
        {"watch", 2,
         "usage: veltrano-cli watch [--protocol nmea|binr|binr2] [--json] [--baseline PROFILE]"},
        {"watch --jsn x.b2", 2, "veltrano-cli watch: unexpected argument '--jsn'"},
        {"watch run.txt", 2,
         "veltrano-cli watch: the name of 'run.txt' tells no protocol; give --protocol"},
        {"watch '" + missing + "'", 1,
         "veltrano-cli watch: cannot open " + missing + ": No such file or directory"},
    };
    const std::string demo = (fs::path(VELTRANO_SAMPLES) / "demo.b2").string();
    const fs::path notProfile = Dir / "not-a-profile.json";
    // Writes JSON that stops partway. The temporary stream closes at the end of this statement, so
    // the file is complete before any run reads it.
    std::ofstream(notProfile) << "{\"cells\":";
    const std::string bad = "'" + notProfile.string() + "' '" + demo + "'";
    const std::string badStart = "veltrano-cli watch: " + notProfile.string();
    cases.push_back({"watch --baseline " + bad, 1, badStart});
    // A trailing --baseline with no profile is a usage error. The empty Error prefix matches any
    // message, but stderr must still have a line.
    cases.push_back({"watch '" + demo + "' --baseline", 2, ""});
    // stats takes the same --baseline option and reports a bad profile the same way, under its own
    // name.
    cases.push_back({"stats --baseline " + bad, 1, "veltrano-cli stats: " + notProfile.string()});
    for (const auto& c : cases) {
        const CliRun run = Cli(c.Args);
        EXPECT_EQ(run.Exit, c.Exit) << c.Args;
        EXPECT_EQ(run.Out, "") << c.Args;
        const auto lines = Lines(run.Err);
        ASSERT_FALSE(lines.empty()) << c.Args;
        // Only the start of the first stderr line is compared, so the profile cases pass whatever
        // parse detail follows the file name.
        EXPECT_EQ(lines[0].substr(0, c.Error.size()), c.Error) << c.Args;
    }
    const CliRun help = Cli("watch --help");
    EXPECT_EQ(help.Exit, 0);
    EXPECT_EQ(help.Out.rfind("usage: veltrano-cli watch", 0), 0u);
    EXPECT_NE(help.Out.find("--json"), std::string::npos);
    // The top-level help lists watch as an indented subcommand line.
    EXPECT_NE(Cli("--help").Out.find("\n  watch "), std::string::npos);
}

// The seconds after `first` (an event's start) of the first snr-drop line; -1 without one.
double FirstDropAfter(const std::string& out, double first) {
    for (const std::string& line : Lines(out)) {
        if (Field(line, "kind") != "\"snr-drop\"") continue;
        const std::string start = Field(line, "start"); // "YYYY-MM-DDTHH:MM:SS.sssZ"
        // The value keeps its leading quote, so the hour starts at index 12. For
        // `"2024-05-14T09:31:07.250Z"`, the hour is at 12 to 13, the minute at 15 to 16, and
        // seconds with milliseconds at 18 to 23.
        const double h = std::stod(start.substr(12, 2)), m = std::stod(start.substr(15, 2));
        const double s = std::stod(start.substr(18, 6));
        // Returns the first snr-drop's offset from `first` in seconds of the day: a drop at
        // 09:31:09.0 after a start at 09:31:07.25 gives 1.75.
        return h * 3600 + m * 60 + s - first;
    }
    return -1;
}

TEST_F(CliTest, ASiteProfileMakesAJamDetectableBeforeTheWarmUpEnds) {
    // A clean run of the site, its profile, then a run with a jam 10 s in: the watch learns
    // for 30 s on its own, so only the profile lets it see that jam.
    const fs::path clean = Dir / "clean.b2", jammed = Dir / "jammed.b2";
    const fs::path profile = Dir / "site.json", truth = Dir / "truth.jsonl";
    const std::string sim = std::string(VELTRANO_SIM) + " --protocol binr2 --seed 4 --out '";
    // The clean run is 600 s long, far past the watch's own 30 s of learning, so skymap has a full
    // profile of the site.
    ASSERT_EQ(std::system((sim + clean.string() + "' --duration 600").c_str()), 0);
    ASSERT_EQ(std::system((sim + jammed.string() + "' --duration 60 --inject jam@10+15 --truth '" +
                           truth.string() + "'")
                              .c_str()),
              0);
    const CliRun map = Cli("skymap '" + clean.string() + "' -o '" + profile.string() + "'");
    ASSERT_EQ(map.Exit, 0) << map.Err;

    // Without a profile the jam falls inside the watch's own learning time, so no snr-drop may
    // follow it.
    const CliRun alone = Cli("watch --json '" + jammed.string() + "'");
    ASSERT_EQ(alone.Exit, 0) << alone.Err;
    const CliRun based =
        Cli("watch --json --baseline '" + profile.string() + "' '" + jammed.string() + "'");
    ASSERT_EQ(based.Exit, 0) << based.Err;

    // The truth's start, seconds of the day; BINR2 carries UTC as the truth does.
    const std::string truthLine = test::ReadFile(truth);
    const std::string start = Field(truthLine, "start");
    // A quoted timestamp needs 24 characters for substr(18, 6) to reach the last digit of the
    // milliseconds.
    ASSERT_GE(start.size(), 24u) << truthLine;
    const double jamStart = std::stod(start.substr(12, 2)) * 3600 +
                            std::stod(start.substr(15, 2)) * 60 + std::stod(start.substr(18, 6));
    EXPECT_EQ(FirstDropAfter(alone.Out, jamStart), -1) << alone.Out;
    const double after = FirstDropAfter(based.Out, jamStart);
    // With the profile, the first snr-drop must start between half a second before and 3 s after
    // the jam's true start.
    EXPECT_GE(after, -0.5) << based.Out;
    EXPECT_LE(after, 3) << based.Out;

    // stats runs the same watch with the same profile.
    const CliRun stats =
        Cli("stats --baseline '" + profile.string() + "' '" + jammed.string() + "'");
    ASSERT_EQ(stats.Exit, 0) << stats.Err;
    EXPECT_NE(stats.Out.find("\"kind\":\"snr-drop\""), std::string::npos) << stats.Out;
    // stats with --no-watch skips the watch, so its output must lack the events member.
    const CliRun off = Cli("stats --no-watch '" + jammed.string() + "'");
    ASSERT_EQ(off.Exit, 0) << off.Err;
    // The watch's member, not the time marks' count of the same name.
    EXPECT_NE(stats.Out.find("\n\"events\":["), std::string::npos) << stats.Out;
    // The search needs the newline and the opening bracket to match the watch's top-level events
    // array, not another member named events.
    EXPECT_EQ(off.Out.find("\n\"events\":"), std::string::npos) << off.Out;
}

} // namespace
} // namespace veltrano
