// veltrano-sim as a program: on a real pseudo-terminal a program side at the wrong rate hears
// noise and at the right rate clean frames, the baud search works through the port request,
// the TCP port serves clients one after another, the link faults (drop, silence) act on a live
// link, and the shipped samples decode cleanly.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <thread>

#include "core/protocols/binr2_command_id.h"
#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr_command_id.h"
#include "core/protocols/binr_decoder.h"
#include "core/protocols/frame_builder.h"
#include "core/protocols/nmea_reader.h"
#include "core/rtcm/rtcm3.h"
#include "line_settings.h"
#include "sim_process.h"
#include "support/feed.h"
#include "support/text_file.h"

namespace veltrano::sim {
namespace {

using test::Listen;
using test::ReadFor;
using test::Reception;
using test::SimProcess;

std::map<int, int> CountResults(const std::vector<veltrano::test::Result>& results) {
    std::map<int, int> counts;
    for (const auto& r : results)
        ++counts[r.Code];
    return counts;
}

// Opens the pseudo-terminal's slave as the program does: raw, at a rate and parity.
int OpenSlave(const std::string& path, uint32_t baud, bool odd) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) WriteLineSettings(fd, baud, odd);
    return fd;
}

// Switches the program side to another rate and drops what arrived before.
void Retune(int fd, uint32_t baud, bool odd) {
    WriteLineSettings(fd, baud, odd);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the epoch in flight
    tcflush(fd, TCIFLUSH);
}

void Write(int fd, const Bytes& bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The port of the address the simulator prints ("127.0.0.1:PORT"); 0 when it printed none.
int PortOf(const std::string& address) {
    return address.rfind("127.0.0.1:", 0) == 0 ? std::stoi(address.substr(10)) : 0;
}

// A client connected to 127.0.0.1:port, or -1.
int ConnectTcp(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

TEST(SimPty, WrongRateHearsNoiseRightRateHearsCleanFrames) {
    SimProcess sim({"--pty", "--protocol", "binr2", "--baud", "57600", "--rate", "10"});
    const std::string path = sim.NextLine();
    ASSERT_FALSE(path.empty());
    const int fd = OpenSlave(path, 9600, false);
    ASSERT_GE(fd, 0);

    Retune(fd, 9600, false);
    const Bytes noise = ReadFor(fd, 700);
    auto wrong = std::make_unique<Binr2Decoder>();
    const auto atWrongRate = CountResults(veltrano::test::FeedAll(*wrong, noise));
    ASSERT_FALSE(noise.empty());
    EXPECT_EQ(atWrongRate.size(), 1u); // nothing but rejected bytes
    EXPECT_EQ(atWrongRate.count(-1), 1u);

    Retune(fd, 57600, false);
    const Bytes clean = ReadFor(fd, 700);
    auto right = std::make_unique<Binr2Decoder>();
    const auto atRightRate = CountResults(veltrano::test::FeedAll(*right, clean));
    EXPECT_EQ(atRightRate.count(-1), 0u);
    EXPECT_GT(atRightRate.count(kBinr2TimeMessage), 0u);
    EXPECT_GT(atRightRate.count(kBinr2PvtMessage), 0u);
    close(fd);
}

TEST(SimPty, BaudSearchFindsTheReceiverAndMovesItToTheSelectedRate) {
    SimProcess sim({"--pty", "--protocol", "binr", "--baud", "57600", "--rate", "10"});
    const std::string path = sim.NextLine();
    ASSERT_FALSE(path.empty());
    const uint32_t selected = 115200;
    Bytes request = *BuildBinrFrame(kBinrRequestPortStatusCommand, Bytes{});
    const Bytes portRequest = *BuildBinrFrame(
        kBinrSetPortCommand,
        Bytes{0x00, static_cast<uint8_t>(selected), static_cast<uint8_t>(selected >> 8),
              static_cast<uint8_t>(selected >> 16), 0x00, 0x04});
    request.insert(request.end(), portRequest.begin(), portRequest.end());

    // The request at a wrong rate goes unheard; the answer comes at the receiver's rate.
    const int fd = OpenSlave(path, 38400, true);
    ASSERT_GE(fd, 0);
    Retune(fd, 38400, true);
    Write(fd, request);
    auto decoder = std::make_unique<BinrDecoder>();
    EXPECT_EQ(CountResults(veltrano::test::FeedAll(*decoder, ReadFor(fd, 400))).count(kBinrPortSet),
              0u);

    Retune(fd, 57600, true);
    Write(fd, request);
    EXPECT_EQ(CountResults(veltrano::test::FeedAll(*decoder, ReadFor(fd, 400))).count(kBinrPortSet),
              1u);

    // The receiver is now at the selected rate, where it answers the version request.
    Retune(fd, selected, true);
    Write(fd, *BuildBinrFrame(kBinrRequestVersionCommand, Bytes{}));
    const auto counts = CountResults(veltrano::test::FeedAll(*decoder, ReadFor(fd, 500)));
    EXPECT_EQ(counts.count(kBinrVersionMessage), 1u);
    EXPECT_GT(counts.count(kBinrPvtMessage), 0u);
    EXPECT_EQ(counts.count(-1), 0u);
    close(fd);
}

TEST(SimTcp, ServesOneClientAfterAnother) {
    SimProcess sim({"--tcp", "0", "--protocol", "binr", "--rate", "10"});
    const int port = PortOf(sim.NextLine());
    ASSERT_NE(port, 0);
    for (int client = 0; client < 2; ++client) {
        const int fd = ConnectTcp(port);
        ASSERT_GE(fd, 0);
        Write(fd, *BuildBinrFrame(kBinrRequestVersionCommand, Bytes{}));
        auto decoder = std::make_unique<BinrDecoder>();
        const auto counts = CountResults(veltrano::test::FeedAll(*decoder, ReadFor(fd, 600)));
        EXPECT_EQ(counts.count(kBinrVersionMessage), 1u) << "client " << client;
        EXPECT_GT(counts.count(kBinrPvtMessage), 0u) << "client " << client;
        close(fd);
    }
}

// The drop is timed from the connection, not from the start: the first client connects well
// after S seconds of running and is still dropped S seconds later, once; the next one stays.
TEST(SimTcp, DropClosesTheClientOnceAndTheNextClientIsServed) {
    SimProcess sim({"--tcp", "0", "--protocol", "binr", "--rate", "10", "--drop-after", "1"});
    const int port = PortOf(sim.NextLine());
    ASSERT_NE(port, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));

    const int first = ConnectTcp(port);
    ASSERT_GE(first, 0);
    const Reception dropped = Listen(first, 3000);
    close(first);
    ASSERT_TRUE(dropped.Closed());
    EXPECT_GE(dropped.ClosedAtMs, 900);
    EXPECT_LE(dropped.ClosedAtMs, 2000);
    auto decoder = std::make_unique<BinrDecoder>();
    EXPECT_GT(CountResults(veltrano::test::FeedAll(*decoder, dropped.Bytes)).count(kBinrPvtMessage),
              0u);

    const int second = ConnectTcp(port);
    ASSERT_GE(second, 0);
    Write(second, *BuildBinrFrame(kBinrRequestVersionCommand, Bytes{}));
    const Reception served = Listen(second, 1600);
    close(second);
    EXPECT_FALSE(served.Closed()) << "closed after " << served.ClosedAtMs << " ms";
    decoder = std::make_unique<BinrDecoder>();
    const auto counts = CountResults(veltrano::test::FeedAll(*decoder, served.Bytes));
    EXPECT_EQ(counts.count(kBinrVersionMessage), 1u);
    EXPECT_GT(counts.count(kBinrPvtMessage), 0u);
    EXPECT_EQ(counts.count(-1), 0u);
}

// A hang-up: the program's device goes dead, a new device is printed on standard output (and
// the --link path follows it), and the receiver serves there, with its state kept.
TEST(SimPty, DropHangsUpAndServesOnANewDevice) {
    const std::string link = ::testing::TempDir() + "veltrano-sim-drop-" + std::to_string(getpid());
    SimProcess sim(
        {"--pty", "--protocol", "binr2", "--rate", "10", "--drop-after", "1", "--link", link});
    const std::string before = sim.NextLine();
    ASSERT_FALSE(before.empty());
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(before, target);

    const int old = OpenSlave(before, 115200, false);
    ASSERT_GE(old, 0);
    const Reception hungUp = Listen(old, 3000);
    ASSERT_TRUE(hungUp.Closed());
    EXPECT_GE(hungUp.ClosedAtMs, 900);
    EXPECT_LE(hungUp.ClosedAtMs, 2200);
    auto decoder = std::make_unique<Binr2Decoder>();
    EXPECT_GT(
        CountResults(veltrano::test::FeedAll(*decoder, hungUp.Bytes)).count(kBinr2TimeMessage), 0u);

    // The old device is still held here, so the new one cannot reuse its name.
    const std::string after = sim.NextLine();
    close(old);
    ASSERT_FALSE(after.empty());
    EXPECT_NE(after, before);
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    ASSERT_GT(length, 0);
    EXPECT_EQ(after, std::string(target, static_cast<size_t>(length)));

    const int fd = OpenSlave(link, 115200, false);
    ASSERT_GE(fd, 0);
    Write(fd,
          *BuildBinr2Frame(Bytes{kBinr2SetOutputCommand, kBinr2VersionMessage, 0x01, 0x00, 0x00}));
    const Reception served = Listen(fd, 1600);
    close(fd);
    EXPECT_FALSE(served.Closed()) << "closed after " << served.ClosedAtMs << " ms";
    decoder = std::make_unique<Binr2Decoder>();
    const auto counts = CountResults(veltrano::test::FeedAll(*decoder, served.Bytes));
    EXPECT_EQ(counts.count(kBinr2VersionMessage), 1u);
    EXPECT_GT(counts.count(kBinr2TimeMessage), 0u);
    EXPECT_EQ(counts.count(-1), 0u);
}

// Silence from 1 s to 2.5 s of receiver time: the client sees one long gap of about 1.5 s with
// data before it and whole epochs after it.
TEST(SimTcp, SilenceStopsTheBytesForItsWindowThenDataResume) {
    SimProcess sim({"--tcp", "0", "--protocol", "nmea", "--rate", "10", "--silence-after", "1",
                    "--silence-for", "1.5"});
    const int port = PortOf(sim.NextLine());
    ASSERT_NE(port, 0);
    const int fd = ConnectTcp(port);
    ASSERT_GE(fd, 0);
    const Reception r = Listen(fd, 3500);
    close(fd);
    ASSERT_FALSE(r.Closed());
    ASSERT_GE(r.Reads.size(), 3u);

    size_t gapEnd = 1; // index of the first read after the longest gap
    for (size_t i = 1; i < r.Reads.size(); ++i)
        if (r.Reads[i].AtMs - r.Reads[i - 1].AtMs > r.Reads[gapEnd].AtMs - r.Reads[gapEnd - 1].AtMs)
            gapEnd = i;
    const int64_t gapMs = r.Reads[gapEnd].AtMs - r.Reads[gapEnd - 1].AtMs;
    EXPECT_GE(gapMs, 1300);
    EXPECT_LE(gapMs, 2600);
    EXPECT_GE(r.Reads[gapEnd - 1].AtMs, 700); // the silence starts on time, not at once

    size_t beforeGap = 0;
    for (size_t i = 0; i < gapEnd; ++i)
        beforeGap += r.Reads[i].Size;
    NmeaReader reader;
    const auto before = CountResults(veltrano::test::FeedAll(
        reader, Bytes(r.Bytes.begin(), r.Bytes.begin() + static_cast<ptrdiff_t>(beforeGap))));
    const auto after = CountResults(veltrano::test::FeedAll(
        reader, Bytes(r.Bytes.begin() + static_cast<ptrdiff_t>(beforeGap), r.Bytes.end())));
    EXPECT_GT(before.count(kSentenceGga), 0u);
    EXPECT_GT(after.count(kSentenceGga), 0u);
    EXPECT_EQ(before.count(-1) + after.count(-1), 0u);
}

TEST(SimSamples, DecodeWithoutErrors) {
    for (const char* name : {"demo_nmea.nme", "demo.dat", "demo.b2"}) {
        const std::string command =
            std::string(VELTRANO_CLI) + " dump --summary " + VELTRANO_SAMPLES + "/" + name;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << name;
        EXPECT_EQ(output.find("\"result\":-1,"), std::string::npos) << name << "\n" << output;
        EXPECT_NE(output.find("\"bytes\":"), std::string::npos) << name;
    }
}

// The path caster -> client -> receiver, with the simulator at both ends: a base station's
// recording carries its message 1005 once a second, and a receiver served on TCP logs each
// RTCM 3 frame a client passes it.
TEST(SimRtcm, BaseRecordingReachesAReceiverFrameByFrame) {
    const std::string base = ::testing::TempDir() + "veltrano_sim_base.rtcm";
    SimProcess writer({"--rtcm-base", "--station-id", "12", "--out", base, "--duration", "3"});
    ASSERT_EQ(writer.Wait(), 0);
    const std::string text = veltrano::test::ReadInputFile(base);
    const Bytes corrections(text.begin(), text.end());
    int stations = 0;
    Rtcm3Scanner scanner;
    scanner.Feed(corrections, [&](const Rtcm3Frame& f) {
        const auto m = DecodeRtcm1005(f.Payload);
        if (f.CrcGood && m && m->StationId == 12) ++stations;
    });
    EXPECT_EQ(stations, 3);

    const std::string logPath = ::testing::TempDir() + "veltrano_sim_rtcm.log";
    SimProcess receiver({"--tcp", "0", "--rate", "10"}, logPath);
    const int port = PortOf(receiver.NextLine());
    ASSERT_NE(port, 0);
    const int fd = ConnectTcp(port);
    ASSERT_GE(fd, 0);
    Write(fd, corrections);
    ReadFor(fd, 500);
    close(fd);
    receiver.Stop();
    const std::string log = receiver.Log();
    size_t logged = 0;
    for (size_t at = log.find("rx RTCM3 1005, 19 bytes, CRC good"); at != std::string::npos;
         at = log.find("rx RTCM3 1005, 19 bytes, CRC good", at + 1))
        ++logged;
    EXPECT_EQ(logged, 3U) << log;
}

} // namespace
} // namespace veltrano::sim
