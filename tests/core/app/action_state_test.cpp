// Action-state rules: size and progress texts, pacing, reopen blocks, control table, titles,
// icons and the recording command sequences.
#include <gtest/gtest.h>

#include "core/app/action_state.h"
#include "core/app/action_state_commands.h"

namespace veltrano {
namespace {

// Each unit is checked one byte below and at its power of two: 1048575 bytes is 1023.999 kB, shown
// as "1024.0 kB", and 1048576 switches to "1.0 MB".
TEST(ActionStateTest, SizeTextSwitchesUnitAtPowersOfTwo) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0.0 kB"},
        {1048575, "1024.0 kB"},
        {1048576, "1.0 MB"},
        {(uint64_t{1} << 30) - 1, "1024.0 MB"},
        {uint64_t{5} << 30, "5.0 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ReceivedSizeText(bytes), text) << bytes;
}

TEST(ActionStateTest, ProgressTextUsesSixtyFourBitLengths) {
    EXPECT_EQ(PlaybackProgressText(10, 1024), "File reading... 100%");
    EXPECT_EQ(PlaybackProgressText(0, 4096), "File reading... 0%");
    // 3 GiB does not fit a 32-bit int, so both arguments must keep 64 bits: half of it, 3 << 29,
    // reads 50%.
    const int64_t big = int64_t{3} << 30; // beyond 2 GiB
    EXPECT_EQ(PlaybackProgressText(uint64_t{3} << 29, big), "File reading... 50%");
    EXPECT_EQ(PlaybackProgressText(static_cast<uint64_t>(big), big), "File reading... 100%");
}

TEST(ActionStateTest, ReopenRule) {
    // Reopen is due for 0 to 1023 and for 131072 to 132095, but not for 1024, 131071 or 132096;
    // every case fits a window of 1024 at the start of each 131072.
    for (uint64_t total : {uint64_t{0}, uint64_t{1023}, uint64_t{131072}, uint64_t{132095}})
        EXPECT_TRUE(RecordReopenDue(total)) << total;
    for (uint64_t total : {uint64_t{1024}, uint64_t{131071}, uint64_t{132096}})
        EXPECT_FALSE(RecordReopenDue(total)) << total;
}

TEST(ActionStateTest, StopKeepsDebugBoxForNmeaAndEnablesItForBinaryProtocols) {
    // After Stop the raw-data control is kept for NMEA but switched on for BINR2; Rec and Open
    // leave their controls as they are.
    EXPECT_EQ(ControlsAfter(ActionState::Stop, kProtocolNmea).RawData, Enable::Keep);
    EXPECT_EQ(ControlsAfter(ActionState::Stop, kProtocolBinr2).RawData, Enable::On);
    EXPECT_EQ(ControlsAfter(ActionState::Rec, kProtocolBinr).RawData, Enable::Keep);
    EXPECT_EQ(ControlsAfter(ActionState::Open, kProtocolBinr).Stop, Enable::Keep);
}

TEST(ActionStateTest, TitlesAndLabels) {
    // FF puts the state name in the title, while REC puts the port text before " - "; labels are
    // padded to four characters, "  FF" and " REC".
    EXPECT_EQ(ApplicationTitle(ActionState::Ff, "COM3"), "VELTRANO - FF");
    EXPECT_EQ(ApplicationTitle(ActionState::Rec, "COM3 - USB serial"), "VELTRANO - COM3");
    EXPECT_EQ(ApplicationTitle(ActionState::Rec, "TCP"), "VELTRANO - TCP");
    EXPECT_EQ(ActionLabelText(ActionState::Ff), "  FF");
    EXPECT_EQ(ActionLabelText(ActionState::Rec), " REC");
}

TEST(ActionStateTest, IconsOfStopPauseAndRecord) {
    // The icons are sized 25 by 25. The second pause bar starts at 2 * 25 / 3 + 1 = 16 + 1 = 17 in
    // integer arithmetic, and the record icon is a red ellipse with no polylines.
    const ActionIcon stop = ActionIconShape(ActionState::Stop, 25, 25);
    ASSERT_EQ(stop.PolylineCount, 1);
    EXPECT_EQ(stop.Polylines[0].Count, 5);
    EXPECT_EQ(stop.Polylines[0].Points[2].X, 24);
    EXPECT_EQ(stop.Polylines[0].Points[2].Y, 23);
    const ActionIcon pause = ActionIconShape(ActionState::Pause, 25, 25);
    ASSERT_EQ(pause.PolylineCount, 2);
    EXPECT_EQ(pause.Polylines[1].Points[0].X, 2 * 25 / 3 + 1);
    const ActionIcon rec = ActionIconShape(ActionState::Rec, 25, 25);
    EXPECT_TRUE(rec.Red && rec.Ellipse);
    EXPECT_EQ(rec.PolylineCount, 0);
}

// Steps with an empty frame are left out, so wait-only steps count in TotalWait but not in frame
// lists.
std::vector<Bytes> Frames(const std::vector<CommandStep>& steps) {
    std::vector<Bytes> frames;
    for (const CommandStep& s : steps)
        if (!s.Frame.empty()) frames.push_back(s.Frame);
    return frames;
}

// Sums WaitBeforeMs over all steps, those without a frame included.
int TotalWait(const std::vector<CommandStep>& steps) {
    int ms = 0;
    for (const CommandStep& s : steps)
        ms += s.WaitBeforeMs;
    return ms;
}

TEST(RecordingCommandsTest, NmeaAsksForTheVersionAndSetsDebugOutputWhenTheBoxIsEnabled) {
    // For NMEA, the 0x0C frame is sent only when the first flag is true, with a payload of 1 at
    // start and 0 at end; with both flags false, the end sends no frame but still waits 200 ms.
    const Bytes pover = *BuildNmeaCommand("$POVER");
    EXPECT_EQ(Frames(StartRecordingCommands(kProtocolNmea, {false, true}, true)),
              (std::vector<Bytes>{pover}));
    EXPECT_EQ(Frames(StartRecordingCommands(kProtocolNmea, {true, true}, true)),
              (std::vector<Bytes>{pover, *BuildBinrFrame(0x0C, std::vector<uint8_t>{1})}));
    EXPECT_EQ(Frames(EndRecordingCommands(kProtocolNmea, {true, false}, true)),
              (std::vector<Bytes>{*BuildBinrFrame(0x0C, std::vector<uint8_t>{0})}));
    EXPECT_EQ(TotalWait(EndRecordingCommands(kProtocolNmea, {false, false}, true)), 200);
}

TEST(RecordingCommandsTest, BinrSequenceWithRatesAndDebugOutput) {
    // With both flags, BINR starts with 13 frames and 7 waits of 200 ms; without the second flag
    // it has one frame fewer. False as the third argument changes the first frame to
    // BuildBinrFrame's false form.
    const auto steps = StartRecordingCommands(kProtocolBinr, {true, true}, true);
    const auto frames = Frames(steps);
    ASSERT_EQ(frames.size(), 13u);
    EXPECT_EQ(frames[0], *BuildBinrFrame(0x0E, {}));
    EXPECT_EQ(frames[1], *BuildBinrFrame(0x1B, {}));
    EXPECT_EQ(frames[3], *BuildBinrFrame(0xA0, std::vector<uint8_t>{0x03, 0x04}));
    EXPECT_EQ(frames[7], *BuildBinrFrame(0xA0, std::vector<uint8_t>{0x03, 0x06}));
    EXPECT_EQ(frames[8], *BuildBinrFrame(0x0C, std::vector<uint8_t>{0x01}));
    EXPECT_EQ(frames[12], *BuildBinrFrame(0x24, std::vector<uint8_t>{0x01}));
    EXPECT_EQ(TotalWait(steps), 7 * 200);
    EXPECT_EQ(Frames(StartRecordingCommands(kProtocolBinr, {true, false}, true)).size(), 12u);
    EXPECT_EQ(Frames(StartRecordingCommands(kProtocolBinr, {true, false}, false))[0],
              *BuildBinrFrame(0x0E, {}, false));
}

TEST(RecordingCommandsTest, Binr2SequenceWaitsFiftyMillisecondsBetweenPayloads) {
    const std::vector<uint8_t> first = {0x01, 0x00, 0xFF, 0x00, 0x00};
    const std::vector<uint8_t> last = {0x01, 0xCF, 0x03, 0x01, 0x00};
    // BINR2 without the second flag sends 6 frames with 7 waits of 50 ms. With it, the start has
    // three more frames and two more waits, 9 * 50 = 450 ms, and the end sends only the first
    // payload.
    const auto plain = StartRecordingCommands(kProtocolBinr2, {true, false}, true);
    EXPECT_EQ(Frames(plain).size(), 6u);
    EXPECT_EQ(TotalWait(plain), 7 * 50);
    const auto debug = StartRecordingCommands(kProtocolBinr2, {true, true}, true);
    ASSERT_EQ(Frames(debug).size(), 9u);
    EXPECT_EQ(Frames(debug)[0], *BuildBinr2Frame(first));
    EXPECT_EQ(Frames(debug)[8], *BuildBinr2Frame(last));
    EXPECT_EQ(TotalWait(debug), 9 * 50);
    EXPECT_EQ(Frames(EndRecordingCommands(kProtocolBinr2, {}, true)),
              (std::vector<Bytes>{*BuildBinr2Frame(first)}));
}

} // namespace
} // namespace veltrano
