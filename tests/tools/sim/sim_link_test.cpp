// veltrano-sim as a program: on a real pseudo-terminal a program side at the wrong rate hears
// noise and at the right rate clean frames, the baud search works through the port request,
// the TCP port serves clients one after another, and the shipped samples decode cleanly.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>

#include "line_settings.h"
#include "protocols/binr2_decoder.h"
#include "protocols/binr_decoder.h"
#include "protocols/frame_builder.h"
#include "sim_process.h"
#include "support/feed.h"

namespace veltrano::sim {
namespace {

using test::ReadFor;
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

TEST(SimPty, WrongRateHearsNoiseRightRateHearsCleanFrames) {
    SimProcess sim({"--pty", "--protocol", "binr2", "--baud", "57600", "--rate", "10"});
    const std::string path = sim.FirstLine();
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
    EXPECT_GT(atRightRate.count(0xB5), 0u);
    EXPECT_GT(atRightRate.count(0x90), 0u);
    close(fd);
}

TEST(SimPty, BaudSearchFindsTheReceiverAndMovesItToTheSelectedRate) {
    SimProcess sim({"--pty", "--protocol", "binr", "--baud", "57600", "--rate", "10"});
    const std::string path = sim.FirstLine();
    ASSERT_FALSE(path.empty());
    const uint32_t selected = 115200;
    Bytes request = *BuildBinrFrame(0x26, Bytes{});
    const Bytes portRequest = *BuildBinrFrame(
        0x0B, Bytes{0x00, static_cast<uint8_t>(selected), static_cast<uint8_t>(selected >> 8),
                    static_cast<uint8_t>(selected >> 16), 0x00, 0x04});
    request.insert(request.end(), portRequest.begin(), portRequest.end());

    // The request at a wrong rate goes unheard; the answer comes at the receiver's rate.
    const int fd = OpenSlave(path, 38400, true);
    ASSERT_GE(fd, 0);
    Retune(fd, 38400, true);
    Write(fd, request);
    auto decoder = std::make_unique<BinrDecoder>();
    EXPECT_EQ(CountResults(veltrano::test::FeedAll(*decoder, ReadFor(fd, 400))).count(0x50), 0u);

    Retune(fd, 57600, true);
    Write(fd, request);
    EXPECT_EQ(CountResults(veltrano::test::FeedAll(*decoder, ReadFor(fd, 400))).count(0x50), 1u);

    // The receiver is now at the selected rate, where it answers the version request.
    Retune(fd, selected, true);
    Write(fd, *BuildBinrFrame(0x1B, Bytes{}));
    const auto counts = CountResults(veltrano::test::FeedAll(*decoder, ReadFor(fd, 500)));
    EXPECT_EQ(counts.count(0x70), 1u);
    EXPECT_GT(counts.count(0x88), 0u);
    EXPECT_EQ(counts.count(-1), 0u);
    close(fd);
}

TEST(SimTcp, ServesOneClientAfterAnother) {
    SimProcess sim({"--tcp", "0", "--protocol", "binr", "--rate", "10"});
    const std::string address = sim.FirstLine();
    ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << address;
    const int port = std::stoi(address.substr(10));
    for (int client = 0; client < 2; ++client) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        Write(fd, *BuildBinrFrame(0x1B, Bytes{}));
        auto decoder = std::make_unique<BinrDecoder>();
        const auto counts = CountResults(veltrano::test::FeedAll(*decoder, ReadFor(fd, 600)));
        EXPECT_EQ(counts.count(0x70), 1u) << "client " << client;
        EXPECT_GT(counts.count(0x88), 0u) << "client " << client;
        close(fd);
    }
}

TEST(SimSamples, DecodeWithoutErrors) {
    for (const char* name : {"demo.nme", "demo.dat", "demo.b2"}) {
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

} // namespace
} // namespace veltrano::sim
