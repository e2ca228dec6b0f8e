// The main window against the receiver simulator: recording over a pseudo-terminal and over TCP
// (the test relays every byte between the two and compares the record file with what it
// forwarded), the protocol switch the simulator obeys, and a port that vanishes while recording.
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "core/app/file_names.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui_test_support.h"
#include "io/link_test_support.h"
#include "owner_fixture.h"
#include "tools/sim/sim_process.h"

namespace veltrano {
namespace {

using test::PtyPair;
using test::RunUntil;

constexpr int kBaud115200Index = 5;

using Simulator = sim::test::SimProcess;

// The simulator's side of the relay: its pseudo-terminal opened raw, or a TCP connection to it.
int OpenSimulatorSide(const std::string& where) {
    const size_t colon = where.rfind(':');
    if (where.starts_with('/')) {
        const int fd = open(where.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        termios raw{};
        tcgetattr(fd, &raw);
        cfmakeraw(&raw);
        cfsetspeed(&raw, B115200);
        tcsetattr(fd, TCSANOW, &raw);
        return fd;
    }
    if (colon == std::string::npos) return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(where.substr(colon + 1))));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Passes bytes between the simulator and the program's link, on the test's event loop. What
// goes to the program while forwarding is kept: it is what the program received.
class Relay {
public:
    enum class Mode { Discard, Forward, Hold };

    // Program side over a pseudo-terminal: the program opens `pty`'s slave.
    Relay(int simulator, PtyPair& pty) : Simulator(simulator), Pty(&pty) {}
    // Program side over TCP: the program connects to `server`.
    Relay(int simulator, QTcpServer& server) : Simulator(simulator), Server(&server) {}
    ~Relay() {
        if (Simulator >= 0) close(Simulator);
    }

    void Pump() {
        if (Server && !Peer && Server->hasPendingConnections())
            Peer = Server->nextPendingConnection();
        ToSimulator(FromProgram());
        if (SimMode != Mode::Hold) {
            uint8_t buffer[4096];
            ssize_t n;
            while ((n = read(Simulator, buffer, sizeof buffer)) > 0) {
                if (SimMode == Mode::Forward) Pending.insert(Pending.end(), buffer, buffer + n);
            }
        }
        ToProgram();
    }
    // Runs the relay with the event loop until `done` or `ms` have passed.
    bool RunUntil(const std::function<bool()>& done, int ms) {
        return test::RunUntil(
            [&] {
                Pump();
                return done();
            },
            ms);
    }

    Mode SimMode = Mode::Discard;
    Bytes Forwarded;      // handed to the program's side, in order
    Bytes FromProgramAll; // everything the program sent

private:
    Bytes FromProgram() {
        Bytes got;
        if (Pty && Pty->Master >= 0) {
            uint8_t buffer[4096];
            ssize_t n;
            while ((n = read(Pty->Master, buffer, sizeof buffer)) > 0)
                got.insert(got.end(), buffer, buffer + n);
        } else if (Peer) {
            const QByteArray data = Peer->readAll();
            got.assign(data.begin(), data.end());
        }
        FromProgramAll.insert(FromProgramAll.end(), got.begin(), got.end());
        return got;
    }
    void ToSimulator(const Bytes& bytes) {
        size_t done = 0;
        for (int tries = 0; done < bytes.size() && tries < 1000; ++tries) {
            const ssize_t n = write(Simulator, bytes.data() + done, bytes.size() - done);
            if (n > 0) done += static_cast<size_t>(n);
        }
    }
    void ToProgram() {
        if (Pending.empty()) return;
        size_t n = 0;
        if (Pty && Pty->Master >= 0) {
            const ssize_t w = write(Pty->Master, Pending.data(), Pending.size());
            n = w > 0 ? static_cast<size_t>(w) : 0;
        } else if (Peer) {
            const qint64 w = Peer->write(reinterpret_cast<const char*>(Pending.data()),
                                         static_cast<qint64>(Pending.size()));
            n = w > 0 ? static_cast<size_t>(w) : 0;
        }
        Forwarded.insert(Forwarded.end(), Pending.begin(), Pending.begin() + n);
        Pending.erase(Pending.begin(), Pending.begin() + n);
    }

    int Simulator;
    PtyPair* Pty = nullptr;
    QTcpServer* Server = nullptr;
    QTcpSocket* Peer = nullptr;
    Bytes Pending;
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time of this process over `ms` of an idle event loop.
double CpuSecondsOverIdleLoop(int ms) {
    const double start = ProcessCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return ProcessCpuSeconds() - start;
}

class LiveLinkTest : public test::OwnerTest {
protected:
    void SetUp() override {
        OwnerTest::SetUp();
        Main->BaudComboBox->setCurrentIndex(kBaud115200Index);
    }

    void SelectProtocol(int protocol) {
        OwnerTest::SelectProtocol(static_cast<ProtocolKind>(protocol));
    }
    void SelectPort(const std::string& device) {
        Main->PortComboBox->setItemText(0, QString::fromStdString(device + " - pty"));
    }
    void SelectTcp(uint16_t port) { test::SelectTcpEntry(*Main, port); }
    std::string LogPath() const { return Dir.filePath("sim.log").toStdString(); }
    Bytes RecordBytes(const std::string& name) const {
        return test::ReadBytes(Dir.filePath(QString::fromStdString(name)).toStdString());
    }

    // Records through `relay` until the program has `bytes` of the simulator's output, then
    // stops; returns the record file's name.
    std::string RecordThrough(Relay& relay, size_t bytes) {
        // What the simulator sent before the recording never reaches the program.
        relay.SimMode = Relay::Mode::Discard;
        relay.Pump();
        Main->RecordButtonClick(true);
        if (Owner->Run->State() != ActionState::Rec) return {};
        const std::string name = Main->FileLabel->text().toStdString();
        relay.SimMode = Relay::Mode::Forward;
        relay.RunUntil([&] { return Owner->Run->ReceivedBytes() >= bytes; }, 6000);
        relay.SimMode = Relay::Mode::Hold;
        relay.RunUntil([&] { return Owner->Run->ReceivedBytes() == relay.Forwarded.size(); }, 2000);
        return name;
    }
};

struct RecordCase {
    const char* Legend;
    bool Tcp;
    int Protocol;
    const char* SimProtocol;
};

class LiveRecordTest : public LiveLinkTest, public testing::WithParamInterface<RecordCase> {};

// The test relays every byte: after the start it forwards all the simulator sends, and the
// record file must be exactly that, decoded without an error.
TEST_P(LiveRecordTest, RecordFileHoldsExactlyWhatTheSimulatorSentAfterTheStart) {
    const RecordCase& c = GetParam();
    std::vector<std::string> args = {"--protocol", c.SimProtocol, "--rate", "10"};
    if (c.Tcp) {
        args.insert(args.end(), {"--tcp", "0"});
    } else {
        args.push_back("--pty");
    }
    Simulator sim(args, LogPath());
    const int simulator = OpenSimulatorSide(sim.NextLine());
    ASSERT_GE(simulator, 0);
    SelectProtocol(c.Protocol);
    PtyPair pty;
    QTcpServer server;
    std::unique_ptr<Relay> relay;
    if (c.Tcp) {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        SelectTcp(server.serverPort());
        relay = std::make_unique<Relay>(simulator, server);
    } else {
        ASSERT_TRUE(pty.Ok());
        SelectPort(pty.SlavePath);
        relay = std::make_unique<Relay>(simulator, pty);
    }

    const std::string name = RecordThrough(*relay, 3000);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(Owner->Run->State(), ActionState::Rec);
    EXPECT_EQ(Owner->Run->ErrorCount(), 0u);
    EXPECT_FALSE(relay->FromProgramAll.empty()); // the start commands went out
    Main->StopButtonClick(true);
    const Bytes recorded = RecordBytes(name);
    EXPECT_GE(recorded.size(), 3000u);
    EXPECT_TRUE(recorded == relay->Forwarded)
        << recorded.size() << " bytes recorded, " << relay->Forwarded.size() << " forwarded";
    if (c.Protocol != kProtocolNmea) {
        // The binary recordings also write the NMEA file, with positions from their solutions.
        const Bytes text = RecordBytes(GeneratedNmeaFileName(name));
        EXPECT_NE(std::string(text.begin(), text.end()).find("GGA,"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, LiveRecordTest,
                         testing::Values(RecordCase{"PtyBinr", false, kProtocolBinr, "binr"},
                                         RecordCase{"PtyBinr2", false, kProtocolBinr2, "binr2"},
                                         RecordCase{"PtyNmea", false, kProtocolNmea, "nmea"},
                                         RecordCase{"TcpBinr", true, kProtocolBinr, "binr"},
                                         RecordCase{"TcpBinr2", true, kProtocolBinr2, "binr2"}),
                         [](const testing::TestParamInfo<RecordCase>& info) {
                             return std::string(info.param.Legend);
                         });

TEST_F(LiveLinkTest, SwitchToBinr2IsObeyedAndDecodedAfterTheNextSynchronisation) {
    Simulator sim({"--pty", "--protocol", "nmea", "--rate", "10"}, LogPath());
    const std::string device = sim.NextLine();
    ASSERT_FALSE(device.empty());
    SelectPort(device);
    SelectProtocol(kProtocolBinr2);
    ASSERT_TRUE(
        RunUntil([&] { return sim.Log().find("NMEA -> BINR2") != std::string::npos; }, 2000))
        << sim.Log();

    Owner->Run->SearchTimer().setInterval(250);
    Main->SynchroButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Sync);
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->State() == ActionState::Stop; }, 5000));
    EXPECT_EQ(Main->InfoLabel->text(), "Connection Ok");
    EXPECT_EQ(Main->FileLabel->text(), "SIMRX_c.b2"); // named by the BINR2 version answer

    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    const std::string name = Main->FileLabel->text().toStdString();
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->ReceivedBytes() > 3000; }, 4000));
    EXPECT_EQ(Owner->Run->ErrorCount(), 0u);
    Main->StopButtonClick(true);
    // GGA lines are written only from decoded BINR2 solutions.
    const Bytes text = RecordBytes(GeneratedNmeaFileName(name));
    EXPECT_NE(std::string(text.begin(), text.end()).find("GGA,"), std::string::npos);
}

// The program-side pseudo-terminal hangs up in REC once every byte forwarded has been received:
// the process stays idle, the watchdog ends the recording and the file keeps those bytes.
TEST_F(LiveLinkTest, PortThatHangsUpDuringRecordingLeavesTheFileIntact) {
    Simulator sim({"--pty", "--protocol", "binr2", "--rate", "10"}, LogPath());
    const int simulator = OpenSimulatorSide(sim.NextLine());
    ASSERT_GE(simulator, 0);
    SelectProtocol(kProtocolBinr2);
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    SelectPort(pty.SlavePath);
    Owner->Run->WatchdogTimer().setInterval(200);
    Owner->Run->SearchTimer().setInterval(50);
    Relay relay(simulator, pty);
    const std::string name = RecordThrough(relay, 3000);
    ASSERT_FALSE(name.empty());
    ASSERT_EQ(Owner->Run->ReceivedBytes(), relay.Forwarded.size());

    pty.CloseMaster();
    EXPECT_LT(CpuSecondsOverIdleLoop(1000), 0.3);
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->State() == ActionState::Stop; }, 3000));
    EXPECT_FALSE(Owner->Run->Link().IsOpen());
    const Bytes recorded = RecordBytes(name);
    EXPECT_TRUE(recorded == relay.Forwarded)
        << recorded.size() << " bytes recorded, " << relay.Forwarded.size() << " forwarded";
}

// The simulator itself goes away while the program records straight from its pseudo-terminal.
TEST_F(LiveLinkTest, SimulatorKilledDuringRecordingLeavesTheFileIntact) {
    Simulator sim({"--pty", "--protocol", "nmea", "--rate", "10"}, LogPath());
    const std::string device = sim.NextLine();
    ASSERT_FALSE(device.empty());
    SelectPort(device);
    Owner->Run->WatchdogTimer().setInterval(200);
    Owner->Run->SearchTimer().setInterval(50);
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    const std::string name = Main->FileLabel->text().toStdString();
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->ReceivedBytes() > 2000; }, 4000));

    sim.Stop();
    EXPECT_LT(CpuSecondsOverIdleLoop(1000), 0.3);
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->State() == ActionState::Stop; }, 3000));
    EXPECT_EQ(Owner->Run->ErrorCount(), 0u);
    EXPECT_EQ(RecordBytes(name).size(), Owner->Run->ReceivedBytes());
}

} // namespace
} // namespace veltrano
