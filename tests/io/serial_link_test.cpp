// SerialLink over real pseudo-terminals: what it sends and receives, the line settings the
// other side sees, exclusive opening, plain I/O blocks, the write time-out and a device that
// goes away; and against veltrano-sim, frames the decoders accept.
#include "io/serial_link.h"

#include <QEventLoop>
#include <QTimer>

#include <ctime>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr_decoder.h"
#include "core/protocols/nmea_reader.h"
#include "line_settings.h"
#include "link_test_support.h"
#include "tools/sim/sim_process.h"

namespace veltrano {
namespace {

using test::ChunkRecorder;
using test::Pattern;
using test::PtyPair;
using test::WaitUntil;

class SerialLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Pty.Ok()); }

    PtyPair Pty;
    ChunkRecorder Received;
    int LineErrors = 0;
    int Losses = 0;
    SerialLink Link{false, [this](const uint8_t* d, size_t n) { Received(d, n); },
                    [this] { ++LineErrors; }, [this] { ++Losses; }};
};

TEST_F(SerialLinkTest, SendsAndReceivesInOrderOnTheMainThread) {
    ASSERT_TRUE(Link.OpenPort(Pty.SlavePath, 115200, false, true));
    EXPECT_TRUE(Link.IsOpen());

    const std::vector<uint8_t> command = Pattern(300, 7);
    EXPECT_TRUE(Link.Send(command));
    EXPECT_EQ(Pty.Read(command.size()), command);

    // Three writes with pauses, so the link sees several reads.
    const std::vector<uint8_t> stream = Pattern(30000, 3);
    for (size_t at = 0; at < stream.size(); at += 10000) {
        ASSERT_TRUE(Pty.WriteAll({stream.begin() + at, stream.begin() + at + 10000}));
        test::Spin(20);
    }
    ASSERT_TRUE(WaitUntil([&] { return Received.Bytes.size() >= stream.size(); }, 3000));
    EXPECT_EQ(Received.Bytes, stream);
    EXPECT_TRUE(Received.AllOnMainThread);
    EXPECT_EQ(LineErrors, 0);
    EXPECT_EQ(Losses, 0);
}

// A chunk handler that answers the receiver and runs the event loop, as the window's waits do,
// must not be entered again by the next chunk; that comes after it has returned, and nothing
// is lost.
TEST_F(SerialLinkTest, HandOversNeverNestWhenTheHandlerRunsTheEventLoop) {
    Link.SetChunkHandler([this](const uint8_t* d, size_t n) {
        Received(d, n);
        ++Received.Depth;
        if (Received.Sizes.size() == 1) {
            Pty.WriteAll(Pattern(500, 9)); // arrives meanwhile
            test::Spin(50);
            const uint8_t answer[] = {'$', 'P', '\r', '\n'};
            EXPECT_TRUE(Link.Send(answer));
        }
        test::Spin(100);
        --Received.Depth;
    });
    ASSERT_TRUE(Link.OpenPort(Pty.SlavePath, 115200, false, true));
    const std::vector<uint8_t> first = Pattern(200, 8);
    ASSERT_TRUE(Pty.WriteAll(first));
    ASSERT_TRUE(WaitUntil([&] { return Received.Bytes.size() >= 700; }, 3000));
    test::Spin(150);
    std::vector<uint8_t> expected = first;
    const std::vector<uint8_t> second = Pattern(500, 9);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Received.Bytes, expected);
    EXPECT_EQ(Received.MaxDepth, 1);
}

// The chunk handler closes the port (Stop) and the next open follows at once (a protocol
// switch, then synchronisation): data of the new open reach the handler, none of the old one
// after its close.
TEST_F(SerialLinkTest, CloseAndReopenInsideTheHandler) {
    PtyPair other;
    ASSERT_TRUE(other.Ok());
    bool switched = false;
    Link.SetChunkHandler([&](const uint8_t* d, size_t n) {
        Received(d, n);
        if (switched) return;
        switched = true;
        Link.ClosePort();
        Pty.WriteAll(Pattern(100, 5)); // after the close: never handed over
        ASSERT_TRUE(Link.OpenPort(other.SlavePath, 9600, false, true));
    });
    ASSERT_TRUE(Link.OpenPort(Pty.SlavePath, 115200, false, true));
    ASSERT_TRUE(Pty.WriteAll(Pattern(64, 4)));
    ASSERT_TRUE(WaitUntil([&] { return switched; }, 3000));
    const std::vector<uint8_t> fresh = Pattern(80, 6);
    ASSERT_TRUE(other.WriteAll(fresh));
    ASSERT_TRUE(WaitUntil([&] { return Received.Bytes.size() >= 64 + 80; }, 3000));
    test::Spin(100);
    std::vector<uint8_t> expected = Pattern(64, 4);
    expected.insert(expected.end(), fresh.begin(), fresh.end());
    EXPECT_EQ(Received.Bytes, expected);
}

TEST_F(SerialLinkTest, LineSettingsAsTheOtherSideSeesThem) {
    const struct {
        const char* Legend;
        int Baud;
        bool Odd;
    } kCases[] = {
        {"standard rate, no parity", 115200, false},
        {"BINR: odd parity", 57600, true},
        {"slow", 4800, true},
        {"a rate outside the standard list", 250000, false},
        {"fastest listed", 921600, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        ASSERT_TRUE(Link.OpenPort(Pty.SlavePath, c.Baud, c.Odd, true));
        sim::LineSettings seen;
        ASSERT_TRUE(sim::ReadLineSettings(Pty.Master, seen));
        EXPECT_EQ(seen.Baud, static_cast<uint32_t>(c.Baud));
        EXPECT_EQ(seen.OddParity, c.Odd); // the kernel clears PARENB on a pty, PARODD stays
        Link.ClosePort();
        EXPECT_FALSE(Link.IsOpen());
    }

    ASSERT_TRUE(Link.OpenPort(Pty.SlavePath, 19200, true, true));
    for (const int baud : {38400, 230400, 460800, 9600}) {
        EXPECT_TRUE(Link.SetPortBaud(baud));
        sim::LineSettings seen;
        ASSERT_TRUE(sim::ReadLineSettings(Pty.Master, seen));
        EXPECT_EQ(seen.Baud, static_cast<uint32_t>(baud));
        EXPECT_TRUE(seen.OddParity);
    }
}

TEST_F(SerialLinkTest, TheSamePortCannotBeOpenedTwice) {
    ASSERT_TRUE(Link.OpenPort(Pty.SlavePath, 115200, false, true));
    SerialLink second;
    EXPECT_FALSE(second.OpenPort(Pty.SlavePath, 115200, false, false));
    EXPECT_FALSE(second.IsOpen());
    Link.ClosePort();
    EXPECT_TRUE(second.OpenPort(Pty.SlavePath, 115200, false, false));
    EXPECT_FALSE(Link.OpenPort(Pty.SlavePath, 115200, false, true));
}

TEST_F(SerialLinkTest, FailedOpensLeaveNothingOpen) {
    const struct {
        const char* Legend;
        std::string Name;
        int Baud;
    } kCases[] = {
        {"start-up entry", "NONE", 115200},
        {"empty name", "", 115200},
        {"no such device", "/dev/pts/999999", 115200},
        {"not a terminal", "/dev/null", 115200},
        {"no rate", Pty.SlavePath, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_FALSE(Link.OpenPort(c.Name, c.Baud, false, true));
        EXPECT_FALSE(Link.IsOpen());
    }
    // With nothing open, writing and changing the rate do nothing; closing twice is harmless.
    const uint8_t byte = 0x55;
    EXPECT_EQ(Link.WritePort(&byte, 1), 0);
    EXPECT_FALSE(Link.Send(std::span<const uint8_t>(&byte, 1)));
    EXPECT_FALSE(Link.SetPortBaud(9600));
    Link.ClosePort();
    Link.ClosePort();
    // Through the link interface the port name of the selector entry is used.
    LinkSettings settings;
    settings.PortName = Pty.SlavePath;
    settings.Baud = 38400;
    settings.OddParity = true;
    EXPECT_TRUE(Link.Open(settings));
    sim::LineSettings seen;
    ASSERT_TRUE(sim::ReadLineSettings(Pty.Master, seen));
    EXPECT_EQ(seen.Baud, 38400u);
    EXPECT_TRUE(seen.OddParity);
}

TEST_F(SerialLinkTest, WithoutTheReaderNothingIsHandedOver) {
    ASSERT_TRUE(Link.OpenPort(Pty.SlavePath, 115200, false, false));
    ASSERT_TRUE(Pty.WriteAll(Pattern(100)));
    test::Spin(200);
    EXPECT_TRUE(Received.Sizes.empty());
}

TEST(SerialLinkPlainIo, DataAreHandedOverInWholeBlocks) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ChunkRecorder received;
    SerialLink link(true, [&](const uint8_t* d, size_t n) { received(d, n); });
    ASSERT_TRUE(link.OpenPort(pty.SlavePath, 115200, false, true));
    const std::vector<uint8_t> stream = Pattern(70000, 11);
    ASSERT_TRUE(pty.WriteAll({stream.begin(), stream.begin() + 40000}));
    ASSERT_TRUE(WaitUntil([&] { return !received.Sizes.empty(); }, 3000));
    test::Spin(200);
    EXPECT_EQ(received.Sizes, std::vector<size_t>{SerialLink::kPlainBlock});
    ASSERT_TRUE(pty.WriteAll({stream.begin() + 40000, stream.end()}));
    ASSERT_TRUE(WaitUntil([&] { return received.Sizes.size() >= 2; }, 3000));
    test::Spin(200);
    EXPECT_EQ(received.Sizes,
              (std::vector<size_t>{SerialLink::kPlainBlock, SerialLink::kPlainBlock}));
    EXPECT_TRUE(std::equal(received.Bytes.begin(), received.Bytes.end(), stream.begin()));
}

// Nobody reads the other side: the pty's buffer fills and a write gives up after its time-out
// instead of blocking; once the other side reads again the link writes normally.
TEST_F(SerialLinkTest, AWriteThatCannotGoOutGivesUp) {
    ASSERT_TRUE(Link.OpenPort(Pty.SlavePath, 115200, false, true));
    const std::vector<uint8_t> block = Pattern(SerialLink::kWriteBufferSize, 2);
    QElapsedTimer clock;
    int result = -1;
    for (int i = 0; i < 20 && result != 0; ++i) {
        clock.start();
        result = Link.WritePort(block.data(), block.size());
    }
    ASSERT_EQ(result, 0);
    EXPECT_GE(clock.elapsed(), SerialLink::kWriteTimeoutMs - 50);
    EXPECT_LT(clock.elapsed(), SerialLink::kWriteTimeoutMs + 1500);
    EXPECT_TRUE(Link.IsOpen());

    Pty.Read(SIZE_MAX, 300); // drain
    const std::vector<uint8_t> hello = {'H', 'E', 'L', 'L', 'O'};
    EXPECT_EQ(Link.WritePort(hello.data(), hello.size()), 5);
    const std::vector<uint8_t> after = Pty.Read(SIZE_MAX, 300);
    ASSERT_GE(after.size(), hello.size());
    EXPECT_TRUE(std::equal(hello.begin(), hello.end(), after.end() - 5));
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The cable is pulled: what arrived is handed over, the loss is reported once, the port is
// closed, and the idle event loop uses next to no processor time afterwards.
TEST_F(SerialLinkTest, ADeviceThatGoesAwayIsClosedAndReported) {
    ASSERT_TRUE(Link.OpenPort(Pty.SlavePath, 115200, false, true));
    const std::vector<uint8_t> last = Pattern(1000, 13);
    ASSERT_TRUE(Pty.WriteAll(last));
    ASSERT_TRUE(WaitUntil([&] { return Received.Bytes.size() >= last.size(); }, 3000));
    Pty.CloseMaster();
    ASSERT_TRUE(WaitUntil([&] { return Losses > 0; }, 3000));
    EXPECT_FALSE(Link.IsOpen());
    EXPECT_EQ(Received.Bytes, last);

    const double before = ProcessCpuSeconds();
    QEventLoop idle;
    QTimer::singleShot(1000, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_LT(ProcessCpuSeconds() - before, 0.2);
    EXPECT_EQ(Losses, 1);

    const uint8_t byte = 0x55;
    EXPECT_EQ(Link.WritePort(&byte, 1), 0);
    Link.ClosePort();
}

// On a pseudo-terminal the line-error counters cannot be read (no framing or parity errors
// exist there), so the link reports none; the counting itself is checked on the counters.
TEST_F(SerialLinkTest, APseudoTerminalHasNoLineErrorCounters) {
    ASSERT_TRUE(Link.OpenPort(Pty.SlavePath, 115200, true, true));
    EXPECT_FALSE(Link.CountsLineErrors());
}

TEST(LineErrorEventsTest, EventsAreTheRiseOfTheCounters) {
    const struct {
        const char* Legend;
        LineErrorCounts Before;
        LineErrorCounts After;
        uint64_t Expected;
    } kCases[] = {
        {"no change", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 0},
        {"one framing error", {}, {1, 0, 0, 0, 0}, 1},
        {"one parity error", {}, {0, 1, 0, 0, 0}, 1},
        {"one overrun", {}, {0, 0, 1, 0, 0}, 1},
        {"one break", {}, {0, 0, 0, 1, 0}, 1},
        {"one buffer overrun", {}, {0, 0, 0, 0, 1}, 1},
        {"several kinds at once", {10, 20, 0, 0, 0}, {13, 22, 1, 0, 0}, 6},
        {"a counter wraps", {0xFFFFFFFFu, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(LineErrorEvents(c.Before, c.After), c.Expected);
    }
}

struct SimCase {
    const char* Protocol;
    const char* Baud;
    bool Odd;
};

void PrintTo(const SimCase& c, std::ostream* out) {
    *out << c.Protocol << " at " << c.Baud << (c.Odd ? " odd parity" : "");
}

class SerialLinkSimTest : public ::testing::TestWithParam<SimCase> {};

// The simulator serves on a pty at the rate the link opens with: the link's chunks decode
// without a single rejected byte.
TEST_P(SerialLinkSimTest, ReadsCleanFrames) {
    const SimCase& c = GetParam();
    sim::test::SimProcess sim(
        {"--pty", "--protocol", c.Protocol, "--baud", c.Baud, "--rate", "10"});
    const std::string path = sim.NextLine();
    ASSERT_FALSE(path.empty());
    ChunkRecorder received;
    SerialLink link(false, [&](const uint8_t* d, size_t n) { received(d, n); });
    ASSERT_TRUE(link.OpenPort(path, std::stoi(c.Baud), c.Odd, true));
    ASSERT_TRUE(WaitUntil([&] { return received.Bytes.size() > 2000; }, 4000));
    link.ClosePort();
    EXPECT_TRUE(received.AllOnMainThread);

    std::map<int, int> counts;
    const std::string protocol = c.Protocol;
    auto nmea = std::make_unique<NmeaReader>();
    auto binr = std::make_unique<BinrDecoder>();
    auto binr2 = std::make_unique<Binr2Decoder>();
    for (const uint8_t b : received.Bytes) {
        const int code = protocol == "nmea"   ? nmea->FeedByte(b)
                         : protocol == "binr" ? binr->FeedByte(b)
                                              : binr2->FeedByte(b);
        if (code != 0) ++counts[code];
    }
    EXPECT_EQ(counts.count(-1), 0u);
    int accepted = 0;
    for (const auto& [code, n] : counts)
        if (code > 0) accepted += n;
    EXPECT_GT(accepted, 5);
}

INSTANTIATE_TEST_SUITE_P(Protocols, SerialLinkSimTest,
                         ::testing::Values(SimCase{"nmea", "9600", false},
                                           SimCase{"binr", "57600", true},
                                           SimCase{"binr2", "115200", false}),
                         [](const auto& info) { return std::string(info.param.Protocol); });

} // namespace
} // namespace veltrano
