// The simulated receiver in-process: its output decodes cleanly, faults give the expected
// errors, and it answers and applies the program's commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/protocols/binr2_command_id.h"
#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr_command_id.h"
#include "core/protocols/binr_decoder.h"
#include "core/protocols/frame_builder.h"
#include "core/protocols/nmea_reader.h"
#include "receiver_model.h"
#include "scenario.h"
#include "support/feed.h"

namespace veltrano::sim {
namespace {

using test::FeedAll;
using test::Result;

// Every model in these tests uses 10 Hz and file output, so an epoch count divided by ten gives
// seconds.
SimOptions OptionsFor(ProtocolKind protocol, uint64_t seed = 3) {
    SimOptions o;
    o.Protocol = protocol;
    o.Seed = seed;
    o.RateHz = 10;
    o.Output = OutputKind::File;
    return o;
}

// Greeting and `epochs` epochs of a model.
Bytes RunModel(ReceiverModel& model, int epochs) {
    // The greeting comes first, then each epoch's bytes are appended in order, as a receiver would
    // send them.
    Bytes out = model.Greeting();
    for (int i = 0; i < epochs; ++i) {
        const Bytes e = model.NextEpoch();
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}

// Count of every result code of the decoder of `protocol` over `bytes`.
std::map<int, int> Decode(ProtocolKind protocol, const Bytes& bytes) {
    // A result code of -1 counts as a decode error in every test here; other codes are message
    // kinds.
    std::vector<Result> results;
    if (protocol == kProtocolNmea) {
        NmeaReader d;
        results = FeedAll(d, bytes);
    } else if (protocol == kProtocolBinr) {
        auto d = std::make_unique<BinrDecoder>();
        results = FeedAll(*d, bytes);
    } else {
        auto d = std::make_unique<Binr2Decoder>();
        results = FeedAll(*d, bytes);
    }
    std::map<int, int> counts;
    for (const Result& r : results)
        ++counts[r.Code];
    return counts;
}

struct ProtocolCase {
    const char* Legend;
    ProtocolKind Protocol;
    // Each case's Legend becomes the name suffix of the instantiated test.
    std::vector<int> Expected; // result codes every run of a few minutes must contain
};

class SimOutput : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(SimOutput, DecodesWithoutErrorsAndCarriesEveryMessage) {
    ReceiverModel model(OptionsFor(GetParam().Protocol), nullptr);
    // 2000 epochs at 10 Hz make 200 s, long enough for the scenario to pass through every solution
    // state and every listed message.
    const Bytes bytes = RunModel(model, 10 * 200); // 200 s at 10 Hz: every solution state
    const std::map<int, int> counts = Decode(GetParam().Protocol, bytes);
    EXPECT_EQ(counts.count(-1), 0u);
    for (const int code : GetParam().Expected)
        EXPECT_GT(counts.count(code), 0u) << code;
}

// The model must be deterministic in its seed: two seed-5 models give identical bytes for 300
// epochs, and seed 6 gives different bytes.
TEST_P(SimOutput, SameSeedSameBytesOtherSeedOtherBytes) {
    ReceiverModel a(OptionsFor(GetParam().Protocol, 5), nullptr);
    ReceiverModel b(OptionsFor(GetParam().Protocol, 5), nullptr);
    ReceiverModel c(OptionsFor(GetParam().Protocol, 6), nullptr);
    const Bytes first = RunModel(a, 300);
    EXPECT_EQ(first, RunModel(b, 300));
    EXPECT_NE(first, RunModel(c, 300));
}

TEST_P(SimOutput, NoiseGivesRejectedFrames) {
    SimOptions o = OptionsFor(GetParam().Protocol);
    // At this noise rate, 600 epochs must corrupt more than five frames, and each one must show as
    // -1, not as a wrong message.
    o.NoiseRate = 0.002;
    ReceiverModel model(o, nullptr);
    const std::map<int, int> counts = Decode(GetParam().Protocol, RunModel(model, 600));
    ASSERT_EQ(counts.count(-1), 1u);
    EXPECT_GT(counts.at(-1), 5);
}

TEST_P(SimOutput, JunkBetweenFramesCostsOnlyTheJunk) {
    SimOptions o = OptionsFor(GetParam().Protocol);
    o.GarbageBetween = true;
    ReceiverModel junk(o, nullptr);
    ReceiverModel clean(OptionsFor(GetParam().Protocol), nullptr);
    std::map<int, int> withJunk = Decode(GetParam().Protocol, RunModel(junk, 300));
    std::map<int, int> without = Decode(GetParam().Protocol, RunModel(clean, 300));
    // Every frame still arrives; only BINR2 counts each stray byte between frames as an error.
    const int errors = withJunk.count(-1) ? withJunk[-1] : 0;
    withJunk.erase(-1);
    EXPECT_EQ(withJunk, without);
    // BINR2 must report well over 300 errors across 300 epochs, meaning more than one per epoch on
    // average. NMEA and BINR must report none.
    if (GetParam().Protocol == kProtocolBinr2)
        EXPECT_GT(errors, 300);
    else
        EXPECT_EQ(errors, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, SimOutput,
    ::testing::Values(
        ProtocolCase{"nmea", kProtocolNmea, {2, 3, 4, 5, 7, 8, 9, 12, 13, 14}},
        ProtocolCase{"binr",
                     kProtocolBinr,
                     {kBinrPvtMessage, kBinrDopMessage, kBinrPvtStatusMessage,
                      kBinrSatellitesMessage, kBinrHeadingMessage, kBinrVersionMessage}},
        ProtocolCase{"binr2",
                     kProtocolBinr2,
                     {kBinr2PvtMessage, kBinr2SatMasksMessage, kBinr2SatellitesMessage,
                      kBinr2TimeMessage, kBinr2VersionMessage}}),
    [](const auto& info) { return std::string(info.param.Legend); });

// At 1 Hz, 200 epochs must show exactly five distinct fix states. The last epoch must have between
// 20 and 32 satellites above the horizon.
TEST(SimScenario, MovesThroughEverySolutionState) {
    Scenario world(9, false);
    world.SetRateHz(1);
    std::map<FixState, int> seen;
    for (int i = 0; i < 200; ++i)
        ++seen[world.Next().State];
    EXPECT_EQ(seen.size(), 5u);
    int inView = 0;
    for (const SimSatellite& s : world.Last().Satellites)
        inView += s.Elevation > 0 ? 1 : 0;
    EXPECT_GE(inView, 20);
    EXPECT_LE(inView, 32);
}

// Each builder's optional result is dereferenced, so these helpers assume the command builds.
Bytes NmeaCommand(const char* text) {
    return *BuildNmeaCommand(text);
}
Bytes BinrCommand(uint8_t id, Bytes body) {
    return *BuildBinrFrame(id, body);
}
Bytes Binr2Command(Bytes payload) {
    return *BuildBinr2Frame(payload);
}

struct AnswerCase {
    const char* Legend;
    ProtocolKind Protocol;
    Bytes Command;
    int Answer;                      // result code of the decoder of `Protocol`
    std::optional<uint32_t> NewBaud; // rate the receiver moves to after answering
};

class SimAnswers : public ::testing::TestWithParam<AnswerCase> {};

// The reply to a single command must decode to exactly one result kind, the expected answer. The
// baud change must match the case, and the protocol must stay unchanged.
TEST_P(SimAnswers, AnswersAsTheProgramExpects) {
    const AnswerCase& c = GetParam();
    ReceiverModel model(OptionsFor(c.Protocol), nullptr);
    const Bytes reply = model.Receive(c.Command.data(), c.Command.size());
    const std::map<int, int> counts = Decode(c.Protocol, reply);
    EXPECT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts.count(c.Answer), 1u);
    EXPECT_EQ(model.TakeBaudChange(), c.NewBaud);
    EXPECT_EQ(model.Protocol(), c.Protocol);
}

// A port status request is followed by a set-port frame. The baud goes in as three little-endian
// bytes, so only rates below 2^24 fit.
Bytes PortRequestBinr(uint32_t baud) {
    Bytes bytes = BinrCommand(kBinrRequestPortStatusCommand, {});
    const Bytes b = BinrCommand(kBinrSetPortCommand,
                                {0x00, static_cast<uint8_t>(baud), static_cast<uint8_t>(baud >> 8),
                                 static_cast<uint8_t>(baud >> 16), 0x00, 0x04});
    bytes.insert(bytes.end(), b.begin(), b.end());
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SimAnswers,
    ::testing::Values(
        AnswerCase{"nmea_version", kProtocolNmea, NmeaCommand("$POVER"), kSentenceVer, {}},
        AnswerCase{"binr_version",
                   kProtocolBinr,
                   BinrCommand(kBinrRequestVersionCommand, {}),
                   kBinrVersionMessage,
                   {}},
        AnswerCase{"binr2_version",
                   kProtocolBinr2,
                   Binr2Command({kBinr2SetOutputCommand, kBinr2VersionMessage, 0x01, 0x00, 0x00}),
                   kBinr2VersionMessage,
                   {}},
        AnswerCase{"binr_port", kProtocolBinr, PortRequestBinr(115200), kBinrPortSet, 115200u},
        AnswerCase{"binr2_port", kProtocolBinr2,
                   Binr2Command({kBinr2SetPortCommand, 0x00, 0x00, 0x00, 0xC2, 0x01, 0x00}),
                   kBinr2ReplyMessage, 115200u}),
    [](const auto& info) { return std::string(info.param.Legend); });

// After a port change, the BINR2 reply frame is the last result, and its reply code must be 2.
TEST(SimAnswers, Binr2PortReplyCarriesCodeTwo) {
    ReceiverModel model(OptionsFor(kProtocolBinr2), nullptr);
    const Bytes request =
        Binr2Command({kBinr2SetPortCommand, 0x00, 0x00, 0x00, 0x96, 0x00, 0x00}); // 38400
    const Bytes reply = model.Receive(request.data(), request.size());
    auto d = std::make_unique<Binr2Decoder>();
    ASSERT_EQ(FeedAll(*d, reply).back().Code, kBinr2ReplyMessage);
    EXPECT_EQ(d->Reply().ReplyCode, 2);
}

TEST(SimAnswers, NmeaVersionHasSixFields) {
    ReceiverModel model(OptionsFor(kProtocolNmea), nullptr);
    const Bytes request = NmeaCommand("$POVER");
    NmeaReader reader;
    FeedAll(reader, model.Receive(request.data(), request.size()));
    // The version sentence must have exactly six fields, with field 3 holding the text the program
    // expects.
    EXPECT_EQ(reader.FieldCount(kSentenceVer), 6);
    EXPECT_EQ(reader.Field(kSentenceVer, 3), "0305");
}

struct SwitchCase {
    const char* Legend;
    ProtocolKind From;
    Bytes Command;
    ProtocolKind To;
};

class SimSwitch : public ::testing::TestWithParam<SwitchCase> {};

// One epoch runs before the command, so the switch happens mid-stream. The next 20 epochs must
// then decode cleanly in the new protocol, with at least three message kinds.
TEST_P(SimSwitch, SwitchesAndThenSpeaksTheNewProtocol) {
    const SwitchCase& c = GetParam();
    ReceiverModel model(OptionsFor(c.From), nullptr);
    model.NextEpoch();
    model.Receive(c.Command.data(), c.Command.size());
    EXPECT_EQ(model.Protocol(), c.To);
    Bytes after;
    for (int i = 0; i < 20; ++i) {
        const Bytes e = model.NextEpoch();
        after.insert(after.end(), e.begin(), e.end());
    }
    const std::map<int, int> counts = Decode(c.To, after);
    EXPECT_EQ(counts.count(-1), 0u);
    EXPECT_GE(counts.size(), 3u);
}

// The sentence text is sent with a terminating zero byte appended.
Bytes PorzaText(const char* text) {
    Bytes b(text, text + std::strlen(text));
    b.push_back(0);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SimSwitch,
    ::testing::Values(
        SwitchCase{"nmea_to_binr", kProtocolNmea, PorzaText("$PORZA,0,0,3*49\r\n"), kProtocolBinr},
        SwitchCase{"nmea_to_binr2", kProtocolNmea, PorzaText("$PORZA,0,0,4*4E\r\n"),
                   kProtocolBinr2},
        SwitchCase{"binr_to_nmea", kProtocolBinr,
                   BinrCommand(kBinrSetPortCommand, {0, 0, 0, 0, 0, 0x02}), kProtocolNmea},
        SwitchCase{"binr_to_binr2", kProtocolBinr,
                   BinrCommand(kBinrSetPortCommand, {0, 0, 0, 0, 0, 0x05}), kProtocolBinr2},
        SwitchCase{"binr2_to_nmea", kProtocolBinr2,
                   Binr2Command({kBinr2SetPortCommand, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}),
                   kProtocolNmea},
        SwitchCase{"binr2_to_binr", kProtocolBinr2,
                   Binr2Command({kBinr2SetPortCommand, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00}),
                   kProtocolBinr}),
    [](const auto& info) { return std::string(info.param.Legend); });

TEST(SimControl, AppliesRateRestartMaskAndLogsEachCommand) {
    std::vector<std::string> log;
    ReceiverModel model(OptionsFor(kProtocolBinr2),
                        [&](const std::string& l) { log.push_back(l); });
    // 400 epochs at 10 Hz make 40 s, long enough to have a fix before the commands.
    for (int i = 0; i < 10 * 40; ++i)
        model.NextEpoch(); // 40 s: a fix
    ASSERT_TRUE(model.Sky().Last().Valid());

    const Bytes rate = Binr2Command(
        {kBinr2SetSolutionCommand, 0x04, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    model.Receive(rate.data(), rate.size());
    EXPECT_EQ(model.IntervalMs(), 500); // period 50 x 10 ms: 2 Hz

    const Bytes restart = Binr2Command({kBinr2RestartCommand, 0x00});
    model.Receive(restart.data(), restart.size());
    // The epoch right after the restart must lose the fix. At the new 2 Hz, 30 epochs make 15 s,
    // enough for the fix to return.
    model.NextEpoch();
    EXPECT_FALSE(model.Sky().Last().Valid());
    for (int i = 0; i < 2 * 15; ++i)
        model.NextEpoch(); // 15 s at 2 Hz
    EXPECT_TRUE(model.Sky().Last().Valid());

    const Bytes mask = Binr2Command({kBinr2SetNavigationCommand, 0x02, 0, 0, 0, 0x00, 25, 0, 0, 0});
    model.Receive(mask.data(), mask.size());
    model.NextEpoch();
    ASSERT_TRUE(model.Sky().Last().Valid());
    // Satellites below the mask may still be listed; only those used in the solution must be at 25
    // degrees or higher.
    for (const SimSatellite& s : model.Sky().Last().Satellites)
        if (s.Used) {
            EXPECT_GE(s.Elevation, 25.0);
        }

    // The model logs exactly one line per command, in the order the commands were sent.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[0].find("PVT rate 2 Hz"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("cold restart"), std::string::npos) << log[1];
    EXPECT_NE(log[2].find("elevation mask 25"), std::string::npos) << log[2];
}

// After the command, every listed satellite, not only those used, must be GPS.
TEST(SimControl, NmeaSystemsCommandLeavesOnlyThoseSystems) {
    ReceiverModel model(OptionsFor(kProtocolNmea), nullptr);
    const Bytes gpsOnly = NmeaCommand("$PKON1,0,1,,,0000,A");
    model.Receive(gpsOnly.data(), gpsOnly.size());
    model.NextEpoch();
    ASSERT_FALSE(model.Sky().Last().Satellites.empty());
    for (const SimSatellite& s : model.Sky().Last().Satellites)
        EXPECT_EQ(s.System, GnssSystem::Gps);
}

TEST(SimDebug, NmeaDebugDataAreDleFramesAmongTheSentences) {
    ReceiverModel model(OptionsFor(kProtocolNmea), nullptr);
    // The debug command is a BINR frame, yet the NMEA model accepts it and mixes DLE frames into
    // the sentences without any decode error.
    const Bytes on = BinrCommand(kBinrSetDebugDataCommand, {0x01});
    model.Receive(on.data(), on.size());
    NmeaReader reader;
    const std::vector<Result> results = FeedAll(reader, RunModel(model, 20));
    EXPECT_TRUE(reader.DleSeen());
    for (const Result& r : results)
        EXPECT_NE(r.Code, -1);

    const Bytes off = BinrCommand(kBinrSetDebugDataCommand, {0x00});
    model.Receive(off.data(), off.size());
    const Bytes quiet = model.NextEpoch();
    // Once debug output is off, the next epoch must hold no DLE byte at all.
    EXPECT_EQ(std::find(quiet.begin(), quiet.end(), 0x10), quiet.end());
}

TEST(SimDebug, BinrReceiverAsksWhileDebugDataFlow) {
    SimOptions o = OptionsFor(kProtocolBinr);
    o.DebugOutput = true;
    ReceiverModel model(o, nullptr);
    const std::map<int, int> counts = Decode(kProtocolBinr, RunModel(model, 30));
    // With debug output on, the BINR stream must include at least one sync answer and still decode
    // without errors.
    EXPECT_GE(counts.count(kBinrSyncAnswer), 1u);
    EXPECT_EQ(counts.count(-1), 0u);
}

TEST(SimFaults, SilenceSendsNothingForItsWindow) {
    SimOptions o = OptionsFor(kProtocolBinr);
    o.SilenceAfterS = 2;
    o.SilenceForS = 3;
    ReceiverModel model(o, nullptr);
    // 80 epochs at 10 Hz make 8 s. Epochs from 2 s up to 5 s must be empty, and all others must
    // carry bytes.
    for (int i = 0; i < 80; ++i) {
        const Bytes e = model.NextEpoch();
        const bool silent = model.ElapsedMs() >= 2000 && model.ElapsedMs() < 5000;
        EXPECT_EQ(e.empty(), silent) << model.ElapsedMs();
    }
}

// A scenario started just before a new year crosses midnight between two epochs: the date
// turns with the epoch at 00:00:00.000 and the GPS week and time of week follow.
TEST(ScenarioStart, CrossesMidnightExactlyAtTheEpochDue) {
    Scenario world(1, false);
    // At 5 Hz, epochs are 200 ms apart. Starting one second before midnight, the first epoch is at
    // 23:59:59.000, and five more epochs reach 00:00:00.000 of the new year.
    world.SetRateHz(5);
    world.StartAt((int64_t{1798761600} - 1) * 1000); // 2026-12-31T23:59:59Z
    const SimEpoch first = world.Next();
    EXPECT_EQ(std::vector<int>({first.Year, first.Month, first.Day, first.Hour, first.Minute,
                                first.Second, first.Millisecond}),
              std::vector<int>({2026, 12, 31, 23, 59, 59, 0}));
    SimEpoch epoch = first;
    for (int i = 0; i < 5; ++i)
        epoch = world.Next();
    EXPECT_EQ(std::vector<int>({epoch.Year, epoch.Month, epoch.Day, epoch.Hour, epoch.Minute,
                                epoch.Second, epoch.Millisecond}),
              std::vector<int>({2027, 1, 1, 0, 0, 0, 0}));
    // GPS time is UTC plus 18 s, counted from 1980-01-06.
    EXPECT_EQ(int64_t{epoch.GpsWeek} * 604800000 + epoch.TimeOfWeekMs,
              (int64_t{1798761600} - 315964800 + 18) * 1000);
}

} // namespace
} // namespace veltrano::sim
