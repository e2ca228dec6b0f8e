// The run's playback without a screen: a file played to its end shows what `stats` shows, a
// jump lands where the index says and keeps the NMEA file there, step mode pauses at each
// solution, and a recording started just after a stop is not ended by the playback's last block.
#include "run/receiver_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/review/solution_collector.h"
#include "io/link_test_support.h"
#include "io/seek_indexer.h"
#include "run_test_support.h"
#include "support/working_folder_test.h"
#include "tools/sim/sim_process.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using sim::test::SimProcess;
using test::PanelsJson;
using test::ReadBytes;
using test::Spin;
using test::WaitUntil;

class RunPlaybackTest : public test::WorkingFolderTest {
protected:
    // A run set to play the bundled sample `name`, copied into the test's folder.
    std::unique_ptr<ReceiverRun> PlayerOf(const char* name, ProtocolKind protocol) {
        fs::copy_file(fs::path(VELTRANO_SAMPLES) / name, Dir / name);
        auto run = std::make_unique<ReceiverRun>();
        run->Use.Protocol = protocol;
        run->Use.FileName = (Dir / name).string();
        run->Wait = [](int) {};
        return run;
    }
    bool PlayToEnd(ReceiverRun& run) {
        return run.Play(false) && WaitUntil([&] { return !run.PlaybackRunning(); }, 60000) &&
               run.State() == ActionState::Stop;
    }
};

// Fast play to the end: the panels are those `stats` shows for the file, every byte is
// counted, and the NMEA file beside binary data is complete.
TEST_F(RunPlaybackTest, FastPlayToTheEndShowsWhatStatsShows) {
    struct Case {
        const char* Name;
        ProtocolKind Protocol;
    };
    for (const Case c : {Case{"demo_nmea.nme", kProtocolNmea}, Case{"demo.b2", kProtocolBinr2}}) {
        SCOPED_TRACE(c.Name);
        auto run = PlayerOf(c.Name, c.Protocol);
        StartPanelRun(run->Pipe());
        int ended = 0;
        QObject::connect(run.get(), &ReceiverRun::PlaybackEnded, [&] { ++ended; });
        ASSERT_TRUE(PlayToEnd(*run)) << run->FailureText();
        EXPECT_EQ(ended, 1);
        const std::vector<uint8_t> bytes = ReadBytes(Dir / c.Name);
        EXPECT_EQ(run->ReceivedBytes(), bytes.size());
        Pipeline expected;
        StartPanelRun(expected);
        expected.Feed(c.Protocol, bytes, false, [](size_t, const PipelineStep&) { return true; });
        EXPECT_EQ(PanelsJson(run->Pipe()), PanelsJson(expected));
        if (c.Protocol == kProtocolBinr2) {
            const std::vector<uint8_t> nmea = ReadBytes(Dir / "demo.nme");
            ASSERT_GT(nmea.size(), 1000u);
            EXPECT_EQ(nmea.back(), '\n');
        }
    }
}

// A jump while playing lands on the index's solution, reads on from there, and leaves the
// complete NMEA file of an earlier playback as it was.
TEST_F(RunPlaybackTest, AJumpDuringPlaybackLandsWhereTheIndexSaysAndKeepsTheNmeaFile) {
    auto run = PlayerOf("demo.b2", kProtocolBinr2);
    ASSERT_TRUE(PlayToEnd(*run));
    const std::vector<uint8_t> complete = ReadBytes(Dir / "demo.nme");
    ASSERT_FALSE(complete.empty());
    ASSERT_TRUE(WaitUntil([&] { return run->Index() && run->Index()->Complete(); }, 20000));
    const auto span = run->Index()->Indexed();
    ASSERT_TRUE(span);

    ASSERT_TRUE(run->Play(true));
    ASSERT_TRUE(WaitUntil([&] { return run->PlayOffset() > 0; }, 5000));
    const double target = (span->First + span->Last) / 2;
    const std::optional<SeekPoint> point = run->Index()->Find(target);
    ASSERT_TRUE(point);
    QString kept;
    double landed = 0;
    QObject::connect(run.get(), &ReceiverRun::NmeaFileKept, [&](const QString& n) { kept = n; });
    QObject::connect(run.get(), &ReceiverRun::Jumped, [&](bool, double t) { landed = t; });
    ASSERT_TRUE(run->JumpTo(target, false));
    EXPECT_EQ(run->State(), ActionState::Play);
    EXPECT_EQ(run->PlayOffset(), point->Offset);
    EXPECT_EQ(landed, point->TimeS);
    EXPECT_TRUE(kept.startsWith("NMEA file ")) << kept.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return run->PlayOffset() > point->Offset; }, 5000));
    run->Stop();
    ASSERT_TRUE(run->WaitForPlaybackEnd());
    EXPECT_EQ(ReadBytes(Dir / "demo.nme"), complete);
}

// Step mode: each solution at the receiver's pace pauses the playback; Play goes on to the
// next one.
TEST_F(RunPlaybackTest, StepModePausesAtEachSolution) {
    auto run = PlayerOf("demo_nmea.nme", kProtocolNmea);
    int solutions = 0;
    QObject::connect(run.get(), &ReceiverRun::StepTaken, [&](const PipelineStep& step) {
        if (step.Solution) ++solutions;
    });
    run->StepMode = true;
    ASSERT_TRUE(run->Play(true));
    for (int step = 1; step <= 3; ++step) {
        ASSERT_TRUE(WaitUntil([&] { return run->State() == ActionState::Pause; }, 5000));
        Spin(100);
        EXPECT_EQ(solutions, step);
        EXPECT_EQ(run->State(), ActionState::Pause);
        ASSERT_TRUE(run->Play(true));
    }
    run->Stop();
    EXPECT_TRUE(run->WaitForPlaybackEnd());
}

// Record pressed 50 ms after a playback stopped: the playback's last block, still on its way,
// neither ends the recording nor reaches its file.
TEST_F(RunPlaybackTest, RecordJustAfterAPlaybackStopsIsNotEndedByIt) {
    SimProcess sim({"--pty", "--protocol", "nmea"});
    const std::string device = sim.NextLine();
    ASSERT_FALSE(device.empty());
    // A played file no receiver sends: any of its bytes in the recording came from it.
    {
        std::ofstream played(Dir / "played.nme", std::ios::binary);
        for (int i = 0; i < 200000; ++i)
            played << "PLAYED\r\n";
    }
    auto run = std::make_unique<ReceiverRun>();
    run->Use.FileName = (Dir / "played.nme").string();
    run->Wait = [](int) {};
    ASSERT_TRUE(run->Play(false));
    ASSERT_TRUE(WaitUntil([&] { return run->ReceivedBytes() > 0; }, 5000));
    run->Stop();
    Spin(50);
    run->Use.FileName = "live.nme";
    run->Use.Link.PortName = device;
    run->Use.Link.Baud = 115200;
    ASSERT_TRUE(run->Record()) << run->FailureText();
    // Play and pause are for files: a recording goes on.
    EXPECT_FALSE(run->Play(true));
    run->Pause();
    EXPECT_EQ(run->State(), ActionState::Rec);
    ASSERT_TRUE(WaitUntil([&] { return !run->PlaybackRunning(); }, 10000));
    Spin(1500);
    EXPECT_EQ(run->State(), ActionState::Rec);
    run->Stop();
    const std::vector<uint8_t> recorded = ReadBytes(run->RecordName());
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.size(), run->ReceivedBytes());
    // Only the receiver's sentences, none of the played file's.
    const std::string text(recorded.begin(), recorded.end());
    EXPECT_EQ(text.find("PLAYED"), std::string::npos);
    EXPECT_NE(text.find("GGA,"), std::string::npos);
}

} // namespace
} // namespace veltrano
