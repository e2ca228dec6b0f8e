// The run object without a screen: two receivers recorded side by side in one process, and a
// table of the things that happen to a recording (a device that goes away, a file that can no
// longer be written, a port that will not open, a search over TCP, the run taken down).
#include "run/receiver_run.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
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
#include "run_test_support.h"
#include "support/working_folder_test.h"
#include "tools/sim/sim_process.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using sim::test::SimProcess;
using test::PanelsJson;
using test::ReadBytes;
using test::WaitUntil;

std::vector<uint8_t> Sample(const char* name, size_t bytes) {
    std::vector<uint8_t> all = ReadBytes(fs::path(VELTRANO_SAMPLES) / name);
    all.resize(std::min(all.size(), bytes));
    return all;
}

// What a fresh pipeline shows for `bytes`, fed as the stats command feeds a file.
std::string PanelsOf(ProtocolKind protocol, const std::vector<uint8_t>& bytes) {
    auto pipe = std::make_unique<Pipeline>();
    StartPanelRun(*pipe);
    pipe->Feed(protocol, bytes, false, [](size_t, const PipelineStep&) { return true; });
    return PanelsJson(*pipe);
}

class ReceiverRunTest : public test::WorkingFolderTest {
protected:
    // A run that records into the test's folder, with no real pauses between commands.
    std::unique_ptr<ReceiverRun> MakeRun(ProtocolKind protocol, const std::string& name) {
        auto run = std::make_unique<ReceiverRun>();
        run->Use.Protocol = protocol;
        run->Use.FileName = name;
        run->Use.Link.Baud = 115200;
        run->Wait = [](int) {};
        return run;
    }
};

// Two receivers at once: NMEA from a pseudo-terminal, BINR2 from a TCP server. Each file holds
// exactly its receiver's stream and each pipeline shows what its own stream shows.
TEST_F(ReceiverRunTest, TwoRunsRecordTwoReceiversSideBySide) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));

    auto nmea = MakeRun(kProtocolNmea, "left.nme");
    nmea->Use.Link.PortName = pty.SlavePath;
    auto binr2 = MakeRun(kProtocolBinr2, "right.b2");
    binr2->Use.Link.PortName = "TCP";
    binr2->Use.Link.TcpHost = "127.0.0.1";
    binr2->Use.Link.TcpPort = std::to_string(server.serverPort());
    for (ReceiverRun* run : {nmea.get(), binr2.get()}) {
        run->Pipe().SetPanelsOn(true);
        StartPanelRun(run->Pipe());
    }

    ASSERT_TRUE(nmea->Record()) << nmea->FailureText();
    ASSERT_TRUE(binr2->Record()) << binr2->FailureText();
    ASSERT_TRUE(WaitUntil([&] { return server.hasPendingConnections(); }, 3000));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_NE(peer, nullptr);

    const std::vector<uint8_t> left = Sample("demo_nmea.nme", 60000);
    const std::vector<uint8_t> right = Sample("demo.b2", 120000);
    // In turns, so that both runs take their chunks in the same event loop.
    for (size_t at = 0; at < 120000; at += 20000) {
        if (at < left.size()) {
            ASSERT_TRUE(pty.WriteAll(
                {left.begin() + static_cast<long>(at),
                 left.begin() + static_cast<long>(std::min(at + 20000, left.size()))}));
        }
        peer->write(reinterpret_cast<const char*>(right.data() + at), 20000);
        test::Spin(30);
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
            return nmea->ReceivedBytes() == left.size() && binr2->ReceivedBytes() == right.size();
        },
        5000))
        << nmea->ReceivedBytes() << " " << binr2->ReceivedBytes();
    const std::string leftName = nmea->RecordName();
    const std::string rightName = binr2->RecordName();
    nmea->Stop();
    binr2->Stop();

    EXPECT_EQ(ReadBytes(leftName), left);
    EXPECT_EQ(ReadBytes(rightName), right);
    EXPECT_EQ(PanelsJson(nmea->Pipe()), PanelsOf(kProtocolNmea, left));
    EXPECT_EQ(PanelsJson(binr2->Pipe()), PanelsOf(kProtocolBinr2, right));
    EXPECT_NE(PanelsJson(nmea->Pipe()), PanelsJson(binr2->Pipe()));
    // Each run wrote its own NMEA file beside binary data, and only that one.
    EXPECT_EQ(Files(".nme").size(), 2u); // the NMEA recording and the BINR2 run's NMEA file
}

// What ends a recording, and what is left when it ends.
struct EndCase {
    const char* Legend;
    bool Resynchronize;
    enum class How { DeviceGone, FileUnwritable, RunDestroyed } Ending;
    ActionState After;   // the state the run is left in
    const char* Failure; // the start of FailureText; "" for none
    bool SearchesAgain;
};

class ReceiverRunEndTest : public ReceiverRunTest, public testing::WithParamInterface<EndCase> {};

TEST_P(ReceiverRunEndTest, EndsWithItsFilesComplete) {
    const EndCase& c = GetParam();
    SimProcess sim({"--pty", "--protocol", "binr2", "--rate", "10"});
    const std::string device = sim.NextLine();
    ASSERT_FALSE(device.empty());
    auto run = MakeRun(kProtocolBinr2, "rec.b2");
    run->Use.Link.PortName = device;
    run->Use.Resynchronize = c.Resynchronize;
    int resyncs = 0;
    int ended = 0;
    QObject::connect(run.get(), &ReceiverRun::Resynchronizing, [&] { ++resyncs; });
    QObject::connect(run.get(), &ReceiverRun::RecordingEnded, [&] { ++ended; });
    ASSERT_TRUE(run->Record()) << run->FailureText();
    const fs::path record = run->RecordName();
    if (c.Ending == EndCase::How::FileUnwritable) {
        // The file is taken away before its first safe point: a folder of the same name
        // stands where it was.
        fs::remove(record);
        fs::create_directory(record);
    }
    ASSERT_TRUE(WaitUntil(
        [&] { return run->ReceivedBytes() > 2000 || run->State() != ActionState::Rec; }, 5000));

    switch (c.Ending) {
    case EndCase::How::DeviceGone:
        sim.Stop();
        ASSERT_TRUE(WaitUntil([&] { return run->State() != ActionState::Rec; }, 5000));
        break;
    case EndCase::How::FileUnwritable:
        ASSERT_TRUE(WaitUntil([&] { return run->State() != ActionState::Rec; }, 5000));
        break;
    case EndCase::How::RunDestroyed:
        run.reset();
        break;
    }
    if (run) {
        EXPECT_EQ(run->State(), c.After) << c.Legend;
        EXPECT_EQ(run->FailureText().rfind(c.Failure, 0), 0u)
            << c.Legend << ": " << run->FailureText();
    }
    EXPECT_EQ(resyncs > 0, c.SearchesAgain) << c.Legend;
    EXPECT_GE(ended, 1) << c.Legend;
    if (c.Ending == EndCase::How::FileUnwritable) return;
    EXPECT_GT(fs::file_size(record), 2000u);
    // The NMEA file beside it ends on a whole sentence.
    const std::vector<fs::path> nmea = Files(".nme");
    ASSERT_EQ(nmea.size(), 1u) << c.Legend;
    const std::vector<uint8_t> text = ReadBytes(nmea.front());
    ASSERT_GE(text.size(), 2u) << c.Legend;
    EXPECT_EQ(text[text.size() - 2], '\r');
    EXPECT_EQ(text.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ReceiverRunEndTest,
    testing::Values(EndCase{"device gone, watchdog off", false, EndCase::How::DeviceGone,
                            ActionState::Stop, "", false},
                    // The search again cannot open the device: the run says why and stops.
                    EndCase{"device gone, watchdog on", true, EndCase::How::DeviceGone,
                            ActionState::Stop, "", true},
                    EndCase{"file no longer writable", true, EndCase::How::FileUnwritable,
                            ActionState::Stop, "File write error", false},
                    EndCase{"run taken down while recording", true, EndCase::How::RunDestroyed,
                            ActionState::Stop, "", false}),
    [](const testing::TestParamInfo<EndCase>& info) {
        return "Case" + std::to_string(info.index);
    });

// The recording timer's start minute retries every second with a port that will not open:
// each try fails with the reason and leaves no file behind.
TEST_F(ReceiverRunTest, APortThatWillNotOpenLeavesNoFileBehind) {
    auto run = MakeRun(kProtocolNmea, "timer.nme");
    run->Use.Link.PortName = (Dir / "no-such-device").string();
    int failures = 0;
    QObject::connect(run.get(), &ReceiverRun::RecordingFailed, [&] { ++failures; });
    for (int attempt = 0; attempt < 3; ++attempt) {
        run->StartByTimer();
        EXPECT_EQ(run->State(), ActionState::Stop);
        EXPECT_FALSE(run->FailureText().empty());
    }
    EXPECT_EQ(failures, 3);
    EXPECT_TRUE(fs::is_empty(Dir));
}

// A search over TCP finds the simulated receiver, names the file after it and records.
TEST_F(ReceiverRunTest, SynchronisesOverTcpAndRecords) {
    SimProcess sim({"--tcp", "0", "--protocol", "binr2", "--rate", "10"});
    const std::string address = sim.NextLine();
    const size_t colon = address.rfind(':');
    ASSERT_NE(colon, std::string::npos) << address;
    auto run = MakeRun(kProtocolBinr2, "rgfile.b2");
    run->Use.Link.PortName = "TCP";
    run->Use.Link.TcpHost = "127.0.0.1";
    run->Use.Link.TcpPort = address.substr(colon + 1);
    bool found = false;
    QObject::connect(run.get(), &ReceiverRun::SyncSucceeded, [&] { found = true; });
    ASSERT_TRUE(run->Synchronize(true)) << run->FailureText();
    EXPECT_EQ(run->State(), ActionState::Sync);
    ASSERT_TRUE(WaitUntil([&] { return run->State() == ActionState::Rec; }, 15000));
    EXPECT_TRUE(found);
    EXPECT_TRUE(run->Answered());
    EXPECT_NE(run->DeviceText(), "unknown");
    ASSERT_TRUE(WaitUntil([&] { return run->ReceivedBytes() > 1000; }, 5000));
    const std::string name = fs::path(run->RecordName()).filename().string();
    // Named after the receiver's answer, not the default name.
    EXPECT_EQ(name.rfind("rgfile", 0), std::string::npos) << name;
    run->Stop();
    EXPECT_EQ(run->ErrorCount(), 0u);
    EXPECT_GT(fs::file_size(run->RecordName()), 1000u);
}

} // namespace
} // namespace veltrano
