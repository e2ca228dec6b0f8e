// The --inject list and --truth: each good form lands in its fields, each kind of mistake gets a
// message that says what is wrong.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sim_options.h"

namespace veltrano::sim {
namespace {

// Builds a full command line with a fixed output file and duration, so only the --inject list and
// the extra words in `more` vary. Returns no options on failure, with the reason in `error`.
std::optional<SimOptions> Parse(const std::string& inject, std::string& error,
                                const std::vector<std::string>& more = {}) {
    std::vector<std::string> words{"veltrano-sim", "--out", "x", "--duration", "5",
                                   "--inject",     inject};
    words.insert(words.end(), more.begin(), more.end());
    // The pointers point into `words`, which lives until the parse returns.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    // Whether help was asked for is not checked here.
    bool help = false;
    return ParseSimOptions(static_cast<int>(argv.size()), argv.data(), error, help);
}

// One list covers all five kinds, in the order given, and both separators: parameters after ':'
// and the optional duration after '+'.
TEST(SimInjectOptions, GoodFormsLandInTheirFields) {
    std::string error;
    const auto o = Parse("jam@30+20,spoof:speed=10:after=2@60.5+30,jump:m=50:bearing=0@70,"
                         "clock:s=-3@80,blockage:from=300:to=30@5,jam:share=0.5:db=8@1+2",
                         error, {"--truth", "t.jsonl"});
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->TruthPath, "t.jsonl");
    const std::vector<Injection>& list = o->Injections;
    ASSERT_EQ(list.size(), 6u);

    EXPECT_EQ(list[0].Kind, InjectKind::Jam);
    EXPECT_EQ(list[0].StartS, 30);
    EXPECT_EQ(list[0].DurationS, 20);
    // Share 0.7 and 15 dB are the jam defaults; the last item overrides both, to 0.5 and 8.
    EXPECT_EQ(list[0].Share, 0.7); // the defaults
    EXPECT_EQ(list[0].DropDb, 15);

    EXPECT_EQ(list[1].Kind, InjectKind::Spoof);
    EXPECT_EQ(list[1].StartS, 60.5);
    EXPECT_EQ(list[1].SpeedMs, 10);
    EXPECT_EQ(list[1].WalkAfterS, 2);
    // The spoof's rise of 0.5 dB/s and bearing of 45° are not given in the item, so they are its
    // defaults.
    EXPECT_EQ(list[1].RiseDbPerS, 0.5);
    EXPECT_EQ(list[1].BearingDeg, 45);

    EXPECT_EQ(list[2].Kind, InjectKind::Jump);
    EXPECT_EQ(list[2].DistanceM, 50);
    EXPECT_EQ(list[2].BearingDeg, 0);
    EXPECT_FALSE(list[2].HasDuration());

    EXPECT_EQ(list[3].Kind, InjectKind::Clock);
    EXPECT_EQ(list[3].StepS, -3);

    EXPECT_EQ(list[4].Kind, InjectKind::Blockage);
    EXPECT_EQ(list[4].FromDeg, 300);
    EXPECT_EQ(list[4].ToDeg, 30);
    // Without +DURATION a blockage has no end and lasts until the run stops.
    EXPECT_FALSE(list[4].HasDuration()); // to the end

    EXPECT_EQ(list[5].Share, 0.5);
    EXPECT_EQ(list[5].DropDb, 8);
}

// A bare jump moves 200 m at bearing 90°, and a bare clock steps by 5 s.
TEST(SimInjectOptions, DefaultsOfTheSteps) {
    std::string error;
    const auto o = Parse("jump@1,clock@2", error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->Injections[0].DistanceM, 200);
    EXPECT_EQ(o->Injections[0].BearingDeg, 90);
    EXPECT_EQ(o->Injections[1].StepS, 5);
}

// Each message is checked as a substring, so only its telling part is fixed. A negative start
// fails like a word in its place, and an empty item between commas is quoted as ''.
TEST(SimInjectOptions, MistakesSayWhatIsWrong) {
    const struct {
        const char* Inject;
        const char* Message;
    } cases[] = {
        {"jam", "bad --inject item 'jam': give KIND@START[+DURATION]"},
        {"flood@3", "unknown kind 'flood' (jam, spoof, jump, clock or blockage)"},
        {"jam@soon", "START must be seconds from the first epoch"},
        {"jam@-2+5", "START must be seconds from the first epoch"},
        {"jam@2+0", "DURATION must be seconds, more than 0"},
        {"jam@2+x", "DURATION must be seconds, more than 0"},
        {"jump@10+5", "jump is a step that stays: it takes no duration"},
        {"clock@10+5", "clock is a step that stays: it takes no duration"},
        {"clock:s=0@10", "a clock step of 0 s"},
        {"jam:share=2@1", "share takes a number from 0.01 to 1"},
        {"jam:db@1", "db takes a number from 1 to 40"},
        {"jam:speed=3@1", "jam has no parameter 'speed'"},
        {"jam@1,,jump@2", "bad --inject item '': give KIND@START"},
        {"jam@1+3,jump@", "bad --inject item 'jump@': START must be"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.Inject, error)) << c.Inject;
        EXPECT_NE(error.find(c.Message), std::string::npos) << c.Inject << ": " << error;
    }
}

// With --rtcm-base the whole message is checked exactly.
TEST(SimInjectOptions, ABaseStationHasNoSolutionsToDisturb) {
    std::string error;
    EXPECT_FALSE(Parse("jam@1+2", error, {"--rtcm-base"}));
    EXPECT_EQ(error, "--inject acts on solutions: a --rtcm-base station sends none");
}

} // namespace
} // namespace veltrano::sim
