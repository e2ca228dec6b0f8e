// The interference watch against the simulator's ground truth: each injected disturbance, in
// each protocol, short and long, alone and overlapping another, is flagged by an event of a kind
// that answers it, starting within 3 s of the truth and ending within 5 s of its end (a jump
// back to where the position was ends the jump event instead).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/watch/watch_event.h"
#include "inject_run.h"

namespace veltrano::sim::test {
namespace {

constexpr double kStartToleranceS = 3;
constexpr double kEndToleranceS = 5;

// The event kinds that answer an injected kind (as the watch's header maps them).
std::set<std::string> AnswersTo(InjectKind kind) {
    switch (kind) {
    case InjectKind::Jam:
        return {"snr-drop"};
    case InjectKind::Spoof:
        return {"snr-uniform", "snr-rise", "position-jump"};
    case InjectKind::Jump:
        return {"position-jump"};
    case InjectKind::Clock:
        return {"time-jump"};
    case InjectKind::Blockage:
        return {"sky-count-drop", "snr-drop"};
    }
    return {};
}

struct Scenario {
    const char* Name;
    const char* Inject;
    double Seconds;
};

// The S/N detectors learn for 30 s: every disturbance starts after that.
constexpr Scenario kScenarios[] = {
    {"JamShort", "jam@40+8", 70},
    {"JamLong", "jam@40+60", 110},
    {"SpoofShort", "spoof@40+12", 70},
    {"SpoofLong", "spoof@40+50", 100},
    {"Jump", "jump@45", 70},
    {"JumpBack", "jump:m=500@40,jump:m=500:bearing=270@60", 80},
    {"ClockForward", "clock@45", 70},
    {"ClockBack", "clock:s=-8@45", 70},
    {"BlockageShort", "blockage@40+8", 70},
    {"BlockageLong", "blockage@40+50", 100},
    {"JamDuringBlockage", "blockage@40+40,jam@50+15", 90},
    {"JumpDuringJam", "jam@40+30,jump@55", 80},
    {"ClockDuringSpoof", "spoof@40+30,clock@52", 80},
};

constexpr ProtocolKind kProtocols[] = {kProtocolNmea, kProtocolBinr, kProtocolBinr2};

const char* LowerName(ProtocolKind p) {
    return p == kProtocolNmea ? "nmea" : p == kProtocolBinr ? "binr" : "binr2";
}

using Param = std::tuple<Scenario, ProtocolKind>;

class WatchScenarioTest : public testing::TestWithParam<Param> {};

std::string Describe(const std::vector<WatchEvent>& events) {
    std::ostringstream out;
    for (const WatchEvent& e : events)
        out << "  " << WatchEventText(e) << "\n";
    return out.str();
}

// A truth time (the receiver's, as it showed it) on the true timeline, as the watch reports
// its events: the clock steps injected before `elapsedS` taken out.
double TrueTime(const InjectRun& run, const std::string& iso, double elapsedS) {
    double t = run.TimeOf(iso);
    for (const TruthEvent& e : run.Truth)
        if (e.What.Kind == InjectKind::Clock && e.StartS <= elapsedS + 1e-6) t -= e.What.StepS;
    return t;
}

TEST_P(WatchScenarioTest, EveryInjectedEventIsFlaggedInTime) {
    const auto& [scenario, protocol] = GetParam();
    // The simulator is watched as a live receiver: a forward step of its clock shows against
    // the computer's (in a recording it cannot be told from a gap in the data).
    WatchSettings settings;
    settings.LiveClock = true;
    InterferenceWatch watch(settings);
    const InjectRun run = RunInjected(protocol, scenario.Inject, scenario.Seconds, &watch);
    ASSERT_FALSE(run.Truth.empty());
    const std::vector<WatchEvent>& events = watch.Events();
    for (const TruthEvent& truth : run.Truth) {
        const std::set<std::string> kinds = AnswersTo(truth.What.Kind);
        const double start = TrueTime(run, truth.Start, truth.StartS);
        const bool ends = !truth.End.empty();
        // A step back to where the position was is the end of the jump event it closes.
        const bool step = truth.What.Kind == InjectKind::Jump;
        const double end = ends ? TrueTime(run, truth.End, truth.EndS) : 0;
        bool found = false;
        for (const WatchEvent& e : events) {
            if (!kinds.count(e.Kind) || !e.Start.Known) continue;
            const bool startsThere = std::abs(e.Start.TimeOfDay() - start) <= kStartToleranceS;
            const bool endsThere = step && e.End && e.End->Known &&
                                   std::abs(e.End->TimeOfDay() - start) <= kStartToleranceS;
            if (!startsThere && !endsThere) continue;
            if (ends &&
                (!e.End || !e.End->Known || std::abs(e.End->TimeOfDay() - end) > kEndToleranceS))
                continue;
            found = true;
            break;
        }
        EXPECT_TRUE(found) << InjectKindName(truth.What.Kind) << " " << truth.Start << " .. "
                           << (ends ? truth.End : "(step)") << " not flagged; events:\n"
                           << Describe(events);
    }
}

INSTANTIATE_TEST_SUITE_P(Watch, WatchScenarioTest,
                         testing::Combine(testing::ValuesIn(kScenarios),
                                          testing::ValuesIn(kProtocols)),
                         [](const testing::TestParamInfo<Param>& info) {
                             return std::string(std::get<0>(info.param).Name) + "_" +
                                    LowerName(std::get<1>(info.param));
                         });

// An undisturbed hour raises no sign of jamming or spoofing in any protocol.
TEST(WatchCleanRunTest, AnHourRaisesNoJammingOrSpoofing) {
    for (const ProtocolKind protocol : kProtocols) {
        InterferenceWatch watch;
        RunInjected(protocol, "", 3600, &watch);
        std::vector<WatchEvent> alarms;
        for (const WatchEvent& e : watch.Events())
            if (IsJammingKind(e.Kind) || IsSpoofingKind(e.Kind)) alarms.push_back(e);
        EXPECT_TRUE(alarms.empty()) << LowerName(protocol) << ":\n" << Describe(alarms);
    }
}

} // namespace
} // namespace veltrano::sim::test
