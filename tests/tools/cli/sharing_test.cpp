// Stream sharing and corrections as a user runs them, process by process on 127.0.0.1: the
// simulator as a reference station behind `record --serve --caster`, gpsd's own NTRIP client
// decoding it, the simulator as a rover fed by `record --ntrip` while gpsd reads its shared
// stream, `ntrip` against our caster, and a client that never reads.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/sim/sim_process.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using sim::test::SimProcess;

constexpr const char* kGpsd = "/usr/sbin/gpsd";
constexpr const char* kGpspipe = "/usr/bin/gpspipe";
constexpr const char* kStdbuf = "/usr/bin/stdbuf";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A port free at the moment of asking.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    close(fd);
    return ntohs(a.sin_port);
}

// A TCP client that connects and reads only when asked.
int Connect(int port) {
    for (int tries = 0; tries < 100; ++tries) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

bool Eventually(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

class SharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() /
              ("veltrano_share_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        // Passwords only from the environment; no user's own files.
        setenv("XDG_CONFIG_HOME", Dir.c_str(), 1);
        setenv("VELTRANO_CASTER_PASSWORD", "base-pw", 1);
        setenv("VELTRANO_NTRIP_PASSWORD", "base-pw", 1);
    }
    void TearDown() override {
        Processes.clear(); // stops them, last started first
        unsetenv("VELTRANO_CASTER_PASSWORD");
        unsetenv("VELTRANO_NTRIP_PASSWORD");
        fs::remove_all(Dir);
    }

    SimProcess& Start(std::vector<std::string> args, const std::string& log,
                      const std::string& program = VELTRANO_SIM) {
        Processes.insert(Processes.begin(), std::make_unique<SimProcess>(
                                                std::move(args), (Dir / log).string(), program));
        return *Processes.front();
    }
    // The simulator on a TCP port; returns the port.
    int Sim(std::vector<std::string> args, const std::string& log) {
        args.insert(args.end(), {"--tcp", "0"});
        const std::string address = Start(args, log).NextLine();
        return std::stoi(address.substr(address.rfind(':') + 1));
    }
    SimProcess& Cli(std::vector<std::string> args, const std::string& log) {
        return Start(std::move(args), log, VELTRANO_CLI);
    }
    std::string Log(const std::string& name) const { return ReadText(Dir / name); }
    // gpspipe -w against gpsd on `port`: lines until one holds all of `parts`, or the time is up.
    std::string WatchFor(int port, const std::vector<std::string>& parts, int ms) {
        // gpsd listens a moment after it starts; gpspipe would give up at once.
        const int probe = Connect(port);
        if (probe < 0) return {};
        close(probe);
        // Line-buffered: gpspipe writes into a pipe here, not a terminal.
        SimProcess& pipe = Start({"-oL", kGpspipe, "-w", "localhost:" + std::to_string(port)},
                                 "gpspipe.log", kStdbuf);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            const std::string line = pipe.NextLine(1000);
            bool all = !line.empty();
            for (const std::string& part : parts)
                all = all && line.find(part) != std::string::npos;
            if (all) return line;
        }
        return {};
    }
    // The simulator as a base station recorded by `record`, which serves it as the caster
    // mountpoint BASE (user "base") on the port returned, once it serves; its log is
    // caster.log.
    std::optional<int> StartBaseCaster(const std::string& stationId = {},
                                       const std::string& basePosition = {}) {
        std::vector<std::string> args = {"--rtcm-base"};
        if (!stationId.empty()) args.insert(args.end(), {"--station-id", stationId});
        if (!basePosition.empty()) args.insert(args.end(), {"--base-position", basePosition});
        const int base = Sim(args, "base.log");
        const int caster = FreePort();
        Cli({"record", "--baud", "115200", "--serve", std::to_string(caster), "--caster", "BASE",
             "--caster-user", "base", "-o", (Dir / "base.rtcm").string(),
             "tcp://127.0.0.1:" + std::to_string(base)},
            "caster.log");
        if (!Eventually([&] { return Log("caster.log").find("serving") != std::string::npos; },
                        5000))
            return std::nullopt;
        return caster;
    }
    void RequireGpsd() {
        if (access(kGpsd, X_OK) != 0 || access(kGpspipe, X_OK) != 0)
            GTEST_SKIP() << "gpsd and gpspipe are not installed (scripts/setup installs them)";
    }

    fs::path Dir;
    std::vector<std::unique_ptr<SimProcess>> Processes;
};

TEST_F(SharingTest, GpsdDecodesTheBaseStationThroughOurCaster) {
    RequireGpsd();
    const std::optional<int> caster = StartBaseCaster("7");
    ASSERT_TRUE(caster) << Log("caster.log");
    const int gpsdPort = FreePort();
    Start({"-N", "-n", "-S", std::to_string(gpsdPort),
           "ntrip://base:base-pw@127.0.0.1:" + std::to_string(*caster) + "/BASE"},
          "gpsd.log", kGpsd);
    const std::string line =
        WatchFor(gpsdPort, {"\"class\":\"RTCM3\"", "\"type\":1005", "\"station_id\":7"}, 20000);
    ASSERT_FALSE(line.empty()) << Log("gpsd.log") << Log("caster.log");
    EXPECT_NE(line.find("\"x\":"), std::string::npos) << line;
    EXPECT_NE(Log("caster.log").find("takes /BASE"), std::string::npos);
    EXPECT_EQ(Log("caster.log").find("base-pw"), std::string::npos);
}

TEST_F(SharingTest, RoverGetsEveryFrameAndGpsdSeesItsFixesFromTheSharedStream) {
    RequireGpsd();
    const std::optional<int> caster = StartBaseCaster("9");
    ASSERT_TRUE(caster) << Log("caster.log");
    const std::string mount = "ntrip://base@127.0.0.1:" + std::to_string(*caster) + "/BASE";
    // A second client of the caster keeps what it got, to compare with the base's recording.
    SimProcess& copy = Cli(
        {"ntrip", "--ntrip-version", "1", "-o", (Dir / "copy.rtcm").string(), mount}, "copy.log");
    const int rover = Sim({}, "rover.log");
    const int shared = FreePort();
    SimProcess& recorder =
        Cli({"record", "--baud", "115200", "--ntrip", mount, "--gga-every", "1", "--serve",
             std::to_string(shared), "-o", (Dir / "rover.nme").string(),
             "tcp://127.0.0.1:" + std::to_string(rover)},
            "rover-record.log");
    ASSERT_TRUE(Eventually(
        [&] { return Log("rover-record.log").find("serving") != std::string::npos; }, 5000));
    const int gpsdPort = FreePort();
    Start({"-N", "-n", "-S", std::to_string(gpsdPort), "tcp://127.0.0.1:" + std::to_string(shared)},
          "gpsd.log", kGpsd);
    std::string fix = WatchFor(gpsdPort, {"\"class\":\"TPV\"", "\"mode\":3"}, 40000);
    if (fix.empty()) fix = WatchFor(gpsdPort, {"\"class\":\"TPV\"", "\"mode\":2"}, 1000);
    ASSERT_FALSE(fix.empty()) << Log("gpsd.log") << Log("rover-record.log");
    EXPECT_NE(fix.find("\"lat\":"), std::string::npos) << fix;

    ASSERT_TRUE(Eventually(
        [&] {
            const std::string log = Log("rover.log");
            size_t n = 0;
            for (size_t at = 0; (at = log.find("rx RTCM3 1005", at)) != std::string::npos; ++at)
                ++n;
            return n >= 3;
        },
        10000))
        << Log("rover.log") << Log("rover-record.log");
    EXPECT_EQ(recorder.End(SIGTERM), 0);
    EXPECT_EQ(copy.End(SIGTERM), 0) << Log("copy.log");
    const std::string roverLog = Log("rover.log");
    EXPECT_EQ(roverLog.find("CRC bad"), std::string::npos) << roverLog;
    EXPECT_NE(roverLog.find("rx RTCM3 1005, 19 bytes, CRC good"), std::string::npos);
    // Byte for byte what the base sent while the client was connected.
    const std::string copied = ReadText(Dir / "copy.rtcm");
    std::string recorded;
    for (const auto& entry : fs::directory_iterator(Dir))
        if (entry.path().filename().string().starts_with("base_"))
            recorded = ReadText(entry.path());
    ASSERT_GE(copied.size(), 3u * 25u);
    EXPECT_NE(recorded.find(copied), std::string::npos);
    EXPECT_EQ(Log("rover-record.log").find("base-pw"), std::string::npos);
}

TEST_F(SharingTest, NtripCommandRefusalsAndSourcetableAgainstOurCaster) {
    const std::optional<int> caster = StartBaseCaster();
    ASSERT_TRUE(caster) << Log("caster.log");
    const std::string at = "127.0.0.1:" + std::to_string(*caster);
    const struct {
        std::vector<std::string> Args;
        const char* Password;
        int Exit;
        const char* Says;
    } cases[] = {
        {{"ntrip", "-o", (Dir / "a").string(), "ntrip://base@" + at + "/BASE"},
         "wrong",
         1,
         "401 Unauthorized"},
        {{"ntrip", "-o", (Dir / "b").string(), "ntrip://base@" + at + "/ROVER"},
         "base-pw",
         1,
         "Mountpoint not found"},
        {{"ntrip", "--sourcetable", "--position", "48.1,11.5", "ntrip://" + at + "/"},
         "",
         0,
         "BASE"},
        {{"ntrip", "ntrip://base:pw@" + at + "/BASE"}, "", 2, "password on its own"},
        // A user named and no password stored: the setup is missing, not the command wrong.
        {{"ntrip", "ntrip://base@" + at + "/BASE"}, "", 1, "no password: set"},
        {{"ntrip", "--gga-every", "x", "ntrip://" + at + "/BASE"}, "", 2, "--gga-every"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.back());
        setenv("VELTRANO_NTRIP_PASSWORD", c.Password, 1);
        SimProcess& run = Cli(c.Args, "ntrip.log");
        std::string out;
        for (std::string line; !(line = run.NextLine(5000)).empty();)
            out += line + "\n";
        EXPECT_EQ(run.Wait(), c.Exit) << Log("ntrip.log");
        const std::string said = out + Log("ntrip.log");
        EXPECT_NE(said.find(c.Says), std::string::npos) << said;
        EXPECT_EQ(said.find("base-pw"), std::string::npos);
    }
}

// The sourcetable of our caster places an RTCM 3 base where its message 1005 says, not at
// 0, 0 (thousands of kilometres from everyone).
TEST_F(SharingTest, SourcetableShowsTheBaseWhereItsRtcmSaysItIs) {
    const std::optional<int> caster = StartBaseCaster("3", "48.1,11.55,520");
    ASSERT_TRUE(caster) << Log("caster.log");
    // The base sends its 1005 once a second, once the recording has begun.
    std::string out;
    for (int attempt = 0; attempt < 15 && out.find("48.1000") == std::string::npos; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::seconds(1));
        SimProcess& run = Cli({"ntrip", "--sourcetable", "--position", "48.09,11.54",
                               "ntrip://127.0.0.1:" + std::to_string(*caster) + "/"},
                              "table.log");
        out.clear();
        for (std::string line; !(line = run.NextLine(3000)).empty();)
            out += line + "\n";
        EXPECT_EQ(run.Wait(), 0) << Log("table.log");
    }
    ASSERT_NE(out.find("48.1000"), std::string::npos) << out << Log("caster.log");
    const size_t row = out.find("\nBASE ");
    ASSERT_NE(row, std::string::npos) << out;
    const std::string line = out.substr(row + 1, out.find('\n', row + 1) - row - 1);
    EXPECT_NE(line.find("RTCM 3"), std::string::npos) << line;
    EXPECT_NE(line.find("11.5500"), std::string::npos) << line;
    // 48.09,11.54 to 48.1,11.55: 1.3 km.
    EXPECT_NE(line.find(" 1.3 km"), std::string::npos) << line;
}

// An old caster on 127.0.0.1 that answers every request with `answer` alone and closes, as
// some NTRIP 1.0 casters refuse: no blank line after the status line.
class OneLineCaster {
public:
    explicit OneLineCaster(std::string answer) : Answer(std::move(answer)) {
        Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(Fd, 4);
        socklen_t size = sizeof a;
        getsockname(Fd, reinterpret_cast<sockaddr*>(&a), &size);
        Port = ntohs(a.sin_port);
        Thread = std::thread([this] { Serve(); });
    }
    ~OneLineCaster() {
        shutdown(Fd, SHUT_RDWR); // ends the accept
        Thread.join();
        close(Fd);
    }
    int Port = 0;
    std::atomic<int> Connections = 0;

private:
    void Serve() {
        for (;;) {
            const int c = accept(Fd, nullptr, nullptr);
            if (c < 0) return;
            ++Connections;
            std::string request;
            char buffer[512];
            ssize_t n = 0;
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192 &&
                   (n = read(c, buffer, sizeof buffer)) > 0)
                request.append(buffer, static_cast<size_t>(n));
            [[maybe_unused]] const ssize_t written = write(c, Answer.data(), Answer.size());
            close(c);
        }
    }
    std::string Answer;
    int Fd = -1;
    std::thread Thread;
};

TEST_F(SharingTest, NtripCommandUnderstandsOldCastersOneLineRefusals) {
    const struct {
        const char* Answer;
        int Exit;
        const char* Says;
    } cases[] = {
        {"HTTP/1.0 401 Unauthorized\r\n", 1, "401 Unauthorized: check the user and password"},
        {"ERROR - Bad Password\r\n", 1, "ERROR - Bad Password: check the user and password"},
        {"ERROR - Bad Mountpoint\r\n", 1, "ERROR - Bad Mountpoint: no such mountpoint"},
        // Cut in the middle: no verdict, the command keeps trying until its time is up.
        {"HTTP/1.0 401 Unauth", 0, "the caster closed the connection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        OneLineCaster caster(c.Answer);
        SimProcess& run = Cli({"ntrip", "--duration", "2.5", "-o", (Dir / "out").string(),
                               "ntrip://base@127.0.0.1:" + std::to_string(caster.Port) + "/BASE"},
                              "ntrip.log");
        EXPECT_EQ(run.Wait(), c.Exit) << Log("ntrip.log");
        EXPECT_NE(Log("ntrip.log").find(c.Says), std::string::npos) << Log("ntrip.log");
        if (c.Exit == 1)
            EXPECT_EQ(caster.Connections, 1) << "no retry after a final refusal";
        else
            EXPECT_GE(caster.Connections, 2);
    }
}

TEST_F(SharingTest, AClientThatNeverReadsLeavesTheRecordingWhole) {
    const int rover = Sim({"--rate", "20", "--sentences", "all"}, "rover.log");
    const int shared = FreePort();
    SimProcess& recorder =
        Cli({"record", "--baud", "115200", "--serve", std::to_string(shared), "-o",
             (Dir / "rover.nme").string(), "tcp://127.0.0.1:" + std::to_string(rover)},
            "record.log");
    const int stalled = Connect(shared);
    ASSERT_GE(stalled, 0);
    int small = 4096; // the stalled client's window stays small
    setsockopt(stalled, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const int reader = Connect(shared);
    ASSERT_GE(reader, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<uint8_t> got = sim::test::ReadFor(reader, 4000);
    EXPECT_EQ(recorder.End(SIGTERM), 0);
    close(stalled);
    close(reader);
    std::string recorded;
    for (const auto& entry : fs::directory_iterator(Dir))
        if (entry.path().extension() == ".nme") recorded = ReadText(entry.path());
    ASSERT_GT(got.size(), 10000u);
    EXPECT_NE(recorded.find(std::string(got.begin(), got.end())), std::string::npos);
    const std::string log = Log("record.log");
    const size_t first = log.find(" connected");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(" connected", first + 1), std::string::npos) << log;
}

} // namespace
} // namespace veltrano
