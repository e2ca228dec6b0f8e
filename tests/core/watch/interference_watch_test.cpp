// The watch's detectors on NMEA epochs written for each case: every disturbance is found from
// its start to its end, and near misses raise nothing.
#include "core/watch/interference_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "core/app/file_names.h"
#include "support/json_check.h"
#include "watch_scenario.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using test::CleanSky;
using test::EventsOfKind;
using test::RunScenario;
using test::ScenarioEpoch;
using test::ScenarioSeconds;

// A disturbance from epoch 40 to epoch 50 (seconds), 70 epochs in all.
constexpr int kFrom = 40, kTo = 50, kEpochs = 70;

// A half-open window: epochs 40 to 49 are disturbed, and epoch 50 is clean again.
bool During(int i) {
    return i >= kFrom && i < kTo;
}

// Disturb changes the clean epoch i in place. An empty Kind makes this a near-miss case that must
// raise no jamming or spoofing at all.
struct DisturbanceCase {
    const char* Legend;
    std::function<void(int i, ScenarioEpoch&)> Disturb;
    std::string_view Kind; // the event expected; empty: none of jamming or spoofing
    bool Instant = false;  // found at the start only
};

// Gives gtest the legend to print for a case in failure messages.
void PrintTo(const DisturbanceCase& c, std::ostream* os) {
    *os << c.Legend;
}

class DisturbanceTest : public testing::TestWithParam<DisturbanceCase> {};

// For a named kind, exactly one event must be found and it must be closed. It must start within 3
// s of epoch 40. An instant event must end at its start; any other must end between 50 and 55.
// Besides that kind, only sky-count drops and S/N drops are tolerated, and only as long as they
// are not spoofing kinds.
TEST_P(DisturbanceTest, IsFoundFromItsStartToItsEnd) {
    const DisturbanceCase& c = GetParam();
    const std::vector<WatchEvent> events = RunScenario(kEpochs, [&](int i) {
        ScenarioEpoch e;
        e.T = i;
        e.Satellites = CleanSky(i);
        c.Disturb(i, e);
        return e;
    });
    // The near misses stop here, after checking that no event of any jamming or spoofing kind came
    // up.
    if (c.Kind.empty()) {
        for (const WatchEvent& e : events)
            EXPECT_FALSE(IsJammingKind(e.Kind) || IsSpoofingKind(e.Kind)) << WatchEventText(e);
        return;
    }
    const std::vector<WatchEvent> found = EventsOfKind(events, c.Kind);
    ASSERT_EQ(found.size(), 1u) << c.Legend;
    const WatchEvent& e = found.front();
    ASSERT_TRUE(e.End.has_value());
    EXPECT_GE(ScenarioSeconds(e.Start), kFrom);
    EXPECT_LE(ScenarioSeconds(e.Start), kFrom + 3);
    if (c.Instant) {
        EXPECT_EQ(ScenarioSeconds(*e.End), ScenarioSeconds(e.Start));
    } else {
        EXPECT_GE(ScenarioSeconds(*e.End), kTo);
        EXPECT_LE(ScenarioSeconds(*e.End), kTo + 5);
    }
    // Nothing else of jamming or spoofing but what the disturbance explains.
    for (const WatchEvent& other : events)
        if (other.Kind != c.Kind && other.Kind != kWatchSkyCountDrop && other.Kind != kWatchSnrDrop)
            EXPECT_FALSE(IsSpoofingKind(other.Kind)) << WatchEventText(other);
}

// Lowers the S/N of the first `count` satellites by db, clamped at 0. CleanSky must supply at
// least `count` satellites.
void Fall(ScenarioEpoch& e, int count, int db) {
    for (int k = 0; k < count; ++k)
        e.Satellites[static_cast<size_t>(k)].Snr = std::max(0, e.Satellites[k].Snr - db);
}

const DisturbanceCase kDisturbances[] = {
    {"six of eight fall 12 dB",
     [](int i, ScenarioEpoch& e) {
         // A common fall: six of the eight satellites drop 12 dB together for ten epochs.
         if (During(i)) Fall(e, 6, 12);
     },
     kWatchSnrDrop},
    {"three fall, three lose lock",
     [](int i, ScenarioEpoch& e) {
         if (!During(i)) return;
         // Three falls of 10 dB plus three losses of lock (S/N 0) must still count as an S/N drop.
         Fall(e, 3, 10);
         for (int k = 3; k < 6; ++k)
             e.Satellites[static_cast<size_t>(k)].Snr = 0;
     },
     kWatchSnrDrop},
    {"four of eight lose lock: the count falls, not most S/N",
     [](int i, ScenarioEpoch& e) {
         // Four satellites at S/N 0 should show up as a fall in the satellite count, not as an S/N
         // drop.
         if (!During(i)) return;
         for (int k = 0; k < 4; ++k)
             e.Satellites[static_cast<size_t>(k)].Snr = 0;
     },
     kWatchSkyCountDrop},
    {"six fall 12 dB one after another over 12 s: no common fall",
     [](int i, ScenarioEpoch& e) {
         // One satellite falls at 40, two at 42, three at 44, and so on, reaching six from 50
         // onward; the falls never recover. Because they are staggered, no common fall should be
         // found.
         if (i >= kFrom) Fall(e, std::min(6, (i - kFrom) / 2 + 1), 12);
     }},
    {"three fall 15 dB: too few",
     [](int i, ScenarioEpoch& e) {
         // Only three satellites fall, fewer than the detector needs.
         if (During(i)) Fall(e, 3, 15);
     }},
    {"six fall 6 dB: too little",
     [](int i, ScenarioEpoch& e) {
         // Six satellites fall, but only by 6 dB, too little to count.
         if (During(i)) Fall(e, 6, 6);
     }},
    {"every S/N made the same",
     [](int i, ScenarioEpoch& e) {
         // Every satellite reads 44 for ten epochs, which should open a uniform S/N event.
         if (!During(i)) return;
         for (auto& s : e.Satellites)
             s.Snr = 44;
     },
     kWatchSnrUniform},
    {"every S/N rising together above its baseline",
     [](int i, ScenarioEpoch& e) {
         if (!During(i)) return;
         // All S/N values climb together by 2 dB per epoch: +2 at epoch 40, up to +20 at epoch 49.
         for (auto& s : e.Satellites)
             s.Snr += 2 * (i - kFrom + 1);
     },
     kWatchSnrRise},
    {"every satellite 20 degrees round at once",
     [](int i, ScenarioEpoch& e) {
         // From epoch 40 on, every azimuth turns by 20 degrees and stays there, so the event is
         // instant. The modulo keeps azimuths within 0 to 359.
         if (i < kFrom) return;
         for (auto& s : e.Satellites)
             s.Azimuth = (s.Azimuth + 20) % 360;
     },
     kWatchSkyJump, true},
    {"position stepping 200 m north and back",
     [](int i, ScenarioEpoch& e) {
         // The position jumps 200 m north during the window and returns at 50, so the event lasts
         // until the return.
         if (During(i)) e.NorthM = 200;
     },
     kWatchPositionJump},
    {"position stepping 200 m north for good",
     [](int i, ScenarioEpoch& e) {
         // The position moves 200 m north and stays there, so only the step itself is an event.
         if (i >= kFrom) e.NorthM = 200;
     },
     kWatchPositionJump, true},
    {"clock 30 s behind, then right again",
     [](int i, ScenarioEpoch& e) {
         // Receiver time runs 30 s behind during the window, then is right again from 50.
         if (During(i)) e.T -= 30;
     },
     kWatchTimeJump},
    {"clock 30 s ahead, then right again",
     [](int i, ScenarioEpoch& e) {
         if (During(i)) e.T += 30;
     },
     kWatchTimeJump},
    {"a gap of 100 s in the recording",
     [](int i, ScenarioEpoch& e) {
         // Every time from epoch 40 on is 100 s later, as if the recording stopped. Without a live
         // clock this must raise no jamming or spoofing.
         if (i >= kFrom) e.T += 100;
     }},
    {"driving at 20 m/s",
     [](int i, ScenarioEpoch& e) {
         // Steady motion of 20 m per epoch, with the matching speed reported.
         e.EastM = 20.0 * i;
         e.SpeedMs = 20;
     }},
    {"driving at 30 m/s without RMC",
     [](int i, ScenarioEpoch& e) {
         // 30 m per epoch with the RMC sentence left out, so the epochs carry no speed. This must
         // still raise no jamming or spoofing.
         e.EastM = 30.0 * i;
         e.Rmc = false;
     }},
};

// Cases are named by their index, since the legends hold spaces, which gtest test names cannot
// contain.
INSTANTIATE_TEST_SUITE_P(Watch, DisturbanceTest, testing::ValuesIn(kDisturbances),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Quality 2 marks the fix as corrected, and the speed is never set. From epoch 40 the position
// moves 10 m north per epoch.
TEST(InterferenceWatchTest, ACorrectedPositionWalkingAwayWhileTheSpeedSaysItStandsIsAJump) {
    const std::vector<WatchEvent> events = RunScenario(kEpochs, [](int i) {
        ScenarioEpoch e;
        e.T = i;
        e.Quality = 2;
        e.Satellites = CleanSky(i);
        if (i >= kFrom) e.NorthM = 10.0 * (i - kFrom);
        return e;
    });
    const std::vector<WatchEvent> jumps = EventsOfKind(events, kWatchPositionJump);
    ASSERT_FALSE(jumps.empty());
    EXPECT_GE(ScenarioSeconds(jumps.front().Start), kFrom);
    // 10 m/s walks 100 m beyond the margins within 11 s.
    EXPECT_LE(ScenarioSeconds(jumps.front().Start), kFrom + 12);
}

// Live, the computer's clock tells a receiver's clock step (data kept coming) from a gap (the
// data stopped for as long).
TEST(InterferenceWatchTest, LiveAForwardStepOfTheClockIsAJumpAndAGapIsNot) {
    // With LiveClock set, the fourth RunScenario argument supplies the computer's time for each
    // epoch.
    WatchSettings live;
    live.LiveClock = true;
    auto sky = [](double stepS) {
        return [stepS](int i) {
            ScenarioEpoch e;
            // Receiver time runs 0 to 39, then jumps to i + stepS from epoch 40 on.
            e.T = i < kFrom ? i : i + stepS;
            e.Satellites = CleanSky(i);
            return e;
        };
    };
    // The receiver's time steps 30 s ahead at epoch 40, for good: found at once, ending there.
    const std::vector<WatchEvent> stepped =
        EventsOfKind(RunScenario(kEpochs, sky(30), live, [](int i) { return i; }), kWatchTimeJump);
    // The computer's clock keeps running evenly while the receiver's jumps by 30 s. This gives one
    // time jump, opened and closed at 40, with a step_s figure of about 30.
    ASSERT_EQ(stepped.size(), 1u);
    EXPECT_EQ(ScenarioSeconds(stepped[0].Start), kFrom);
    ASSERT_TRUE(stepped[0].End.has_value());
    EXPECT_EQ(ScenarioSeconds(*stepped[0].End), kFrom);
    ASSERT_TRUE(stepped[0].Figure("step_s"));
    EXPECT_NEAR(*stepped[0].Figure("step_s"), 30, 0.01);
    // The data stop for 30 s: the computer's clock went on with the receiver's.
    const std::vector<WatchEvent> gap = EventsOfKind(
        RunScenario(kEpochs, sky(30), live, [](int i) { return i < kFrom ? i : i + 30.0; }),
        kWatchTimeJump);
    // Here the computer's clock also jumps by 30 s, so this reads as a gap and raises no time
    // jump.
    EXPECT_TRUE(gap.empty());
}

// Base is the fix quality outside the window; it defaults to 1, and Disturb changes it inside the
// window.
struct IntegrityCase {
    const char* Legend;
    std::function<void(int i, ScenarioEpoch&)> Disturb;
    std::string_view Kind;
    int Base = 1; // the fix quality outside the disturbance
};

void PrintTo(const IntegrityCase& c, std::ostream* os) {
    *os << c.Legend;
}

class IntegrityTest : public testing::TestWithParam<IntegrityCase> {};

// Integrity events follow the receiver's state exactly: they open at 40 and close at 50, with none
// of the disturbance tests' tolerances. No jamming or spoofing may appear.
TEST_P(IntegrityTest, OpensAndClosesWithTheReceiversState) {
    const IntegrityCase& c = GetParam();
    const std::vector<WatchEvent> events = RunScenario(kEpochs, [&](int i) {
        ScenarioEpoch e;
        e.T = i;
        e.Satellites = CleanSky(i);
        e.Quality = c.Base;
        c.Disturb(i, e);
        return e;
    });
    const std::vector<WatchEvent> found = EventsOfKind(events, c.Kind);
    ASSERT_EQ(found.size(), 1u) << c.Legend;
    EXPECT_EQ(ScenarioSeconds(found.front().Start), kFrom);
    ASSERT_TRUE(found.front().End.has_value());
    EXPECT_EQ(ScenarioSeconds(*found.front().End), kTo);
    for (const WatchEvent& e : events)
        EXPECT_FALSE(IsJammingKind(e.Kind) || IsSpoofingKind(e.Kind)) << WatchEventText(e);
}

const IntegrityCase kIntegrity[] = {
    {"no fix",
     [](int i, ScenarioEpoch& e) {
         // A fix quality of 0 during the window means no fix.
         if (During(i)) e.Quality = 0;
     },
     kWatchFixLost},
    {"RTK fixed to float",
     [](int i, ScenarioEpoch& e) {
         // Base 4 (RTK fixed) drops to 5 (RTK float) during the window, as in the GGA quality
         // codes.
         if (During(i)) e.Quality = 5;
     },
     kWatchRtkLost, 4},
    {"HDOP 7",
     [](int i, ScenarioEpoch& e) {
         // An HDOP of 7 during the window.
         if (During(i)) e.Hdop = 7;
     },
     kWatchDop},
    {"corrections 45 s old", [](int i, ScenarioEpoch& e) { e.DiffAgeS = During(i) ? 45 : 3; },
     kWatchDiffAge, 2},
};

INSTANTIATE_TEST_SUITE_P(Watch, IntegrityTest, testing::ValuesIn(kIntegrity),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Feeds NMEA text through a Pipeline by hand, with wall time 100 + i. TakeNew drains the events
// raised since it was last called, so lines collects the event once when it opens and once when it
// closes.
TEST(InterferenceWatchTest, AnEventComesOpenThenClosedAsJsonLinesWithItsEvidence) {
    auto pipe = std::make_unique<Pipeline>();
    StartPanelRun(*pipe);
    InterferenceWatch watch;
    std::vector<WatchEvent> lines;
    for (int i = 0; i < kEpochs; ++i) {
        ScenarioEpoch e;
        e.T = i;
        e.Satellites = CleanSky(i);
        if (During(i)) Fall(e, 6, 12);
        const std::string text = test::ScenarioText(e);
        pipe->Feed(kProtocolNmea,
                   std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), false,
                   [&](size_t, const PipelineStep& step) {
                       // The watch reads each step the pipeline parses. The callback returns true
                       // so that feeding goes on.
                       watch.Take(*pipe, kProtocolNmea, step, 100.0 + i);
                       for (WatchEvent& n : watch.TakeNew())
                           lines.push_back(std::move(n));
                       return true;
                   });
    }
    // Finish runs after the last input; the test expects the closing line once it has run.
    watch.Finish();
    // Both lines carry the same Id and the same start. Only the first still has a null end.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].Open());
    EXPECT_FALSE(lines[1].Open());
    EXPECT_EQ(lines[0].Id, lines[1].Id);
    const std::string open = WatchEventJson(lines[0]);
    const std::string closed = WatchEventJson(lines[1]);
    for (const std::string& line : {open, closed}) {
        EXPECT_TRUE(test::JsonCheck::IsValid(line)) << line;
        EXPECT_NE(line.find("\"kind\":\"snr-drop\""), std::string::npos) << line;
        EXPECT_NE(line.find("\"start\":\"2026-12-17T12:00:4"), std::string::npos) << line;
        EXPECT_NE(line.find("\"band\":1"), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    EXPECT_NE(open.find("\"end\":null"), std::string::npos) << open;
    EXPECT_NE(closed.find("\"end\":\"2026-12-17T12:00:5"), std::string::npos) << closed;
    // The closed event carries the six satellites that fell and a mean drop of about 12 dB. Its
    // wall start lies between 140 and 143.
    EXPECT_EQ(lines[1].Satellites.size(), 6u);
    ASSERT_TRUE(lines[1].Figure("mean_drop_db"));
    EXPECT_NEAR(*lines[1].Figure("mean_drop_db"), 12, 2.5);
    EXPECT_GE(lines[1].StartWallS, 100 + kFrom);
    EXPECT_LE(lines[1].StartWallS, 100 + kFrom + 3);
}

// The baseline callback gives 50 dB-Hz for band 1 and nothing for other bands. BaselineMinSamples
// of 1000 is more than the 70 epochs provide, so the run learns no baseline of its own. The clean
// sky, which stays below 50, must then show one S/N drop, and the callback must have been asked at
// least once.
TEST(InterferenceWatchTest, ASiteProfileIsTheBaselineWhereTheRunHasLearntNothing) {
    WatchSettings settings;
    int asked = 0;
    // The site usually sees 50 dB-Hz; the run's satellites never come near it.
    settings.Baseline = [&asked](int, int band, double, double) -> std::optional<double> {
        ++asked;
        return band == 1 ? std::optional(50.0) : std::nullopt;
    };
    settings.BaselineMinSamples = 1000; // nothing learnt within the run
    const std::vector<WatchEvent> events = RunScenario(
        kEpochs,
        [](int i) {
            ScenarioEpoch e;
            e.T = i;
            e.Satellites = CleanSky(i);
            return e;
        },
        settings);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(EventsOfKind(events, kWatchSnrDrop).size(), 1u);
}

// Real receivers' logs and the demo recordings: no jamming and no spoofing.
TEST(InterferenceWatchTest, RealLogsAndDemoRecordingsRaiseNoJammingOrSpoofing) {
    // Collects every .log file under nmea-logs plus three demo recordings, and requires more than
    // 20 files in all.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(VELTRANO_TEST_DATA) / "nmea-logs"))
        if (entry.path().extension() == ".log") files.push_back(entry.path());
    for (const char* name : {"demo.b2", "demo.dat", "demo_nmea.nme"})
        files.push_back(fs::path(VELTRANO_SAMPLES) / name);
    ASSERT_GT(files.size(), 20u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        // .log files are read as NMEA. Other files take their protocol from the file name, falling
        // back to NMEA.
        const ProtocolKind protocol =
            file.extension() == ".log"
                ? kProtocolNmea
                : ProtocolFromFileName(file.filename().string()).value_or(kProtocolNmea);
        std::ifstream in(file, std::ios::binary);
        // Reads the whole file into memory; an empty read fails the test for that file.
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(bytes.empty());
        auto pipe = std::make_unique<Pipeline>();
        StartPanelRun(*pipe);
        InterferenceWatch watch;
        pipe->Feed(protocol,
                   std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), false,
                   [&](size_t, const PipelineStep& step) {
                       // Wall time 0 throughout, since no live clock is set.
                       watch.Take(*pipe, protocol, step, 0);
                       return true;
                   });
        watch.Finish();
        // Events() holds every event recorded once Finish has run.
        for (const WatchEvent& e : watch.Events())
            EXPECT_FALSE(IsJammingKind(e.Kind) || IsSpoofingKind(e.Kind)) << WatchEventText(e);
    }
}

} // namespace
} // namespace veltrano
