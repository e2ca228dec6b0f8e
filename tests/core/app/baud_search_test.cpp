// The baud search step by step, the port and version requests it sends, the record name a
// version answer offers and the watchdog count.
#include "core/app/baud_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrano {
namespace {

Bytes Binr(uint8_t id, std::vector<uint8_t> body) {
    // Both helpers dereference the builders' optional results, so they assume every frame given
    // here can be built.
    return *BuildBinrFrame(id, body, true);
}

Bytes Binr2(std::vector<uint8_t> payload) {
    return *BuildBinr2Frame(payload);
}

// Rates tried tick by tick until the search fails, and how many ticks that took.
struct SearchRun {
    std::vector<int> Bauds;
    int Ticks = 0;
};

// Ticks up to 20 times and records each TryBaud rate; the failing tick is counted too, so Ticks is
// always the number of rates plus one.
SearchRun RunToFailure(ProtocolKind protocol, int selected) {
    BaudSearch search;
    search.Start(protocol, selected, true);
    SearchRun run;
    // 20 caps a search that never fails, so the loop ends instead of hanging; the cases below need
    // at most 10 ticks.
    for (int i = 0; i < 20; ++i) {
        const SyncAction a = search.Tick();
        ++run.Ticks;
        if (a.What == SyncAction::Kind::Failed) break;
        EXPECT_EQ(a.What, SyncAction::Kind::TryBaud);
        run.Bauds.push_back(a.Baud);
    }
    return run;
}

TEST(BaudSearchTest, CandidatesSkipTheSelectedRateAndFailAfterTheLast) {
    const struct {
        const char* Legend;
        ProtocolKind Protocol;
        int Selected;
        std::vector<int> Bauds;
        int Ticks;
    } kCases[] = {
        {"NMEA, rate not in the list",
         kProtocolNmea,
         1200,
         {19200, 9600, 4800, 38400, 57600, 115200, 230400, 460800, 921600},
         10},
        {"NMEA 19200: first candidate skipped, one tick less",
         kProtocolNmea,
         19200,
         {9600, 4800, 38400, 57600, 115200, 230400, 460800, 921600},
         9},
        {"BINR 115200 skipped at step 2",
         kProtocolBinr,
         115200,
         {19200, 38400, 57600, 230400, 9600, 4800, 460800, 921600},
         9},
        {"BINR2 uses the binary list",
         kProtocolBinr2,
         4800,
         {19200, 115200, 38400, 57600, 230400, 9600, 460800, 921600},
         9},
        {"the last candidate is never skipped",
         kProtocolNmea,
         921600,
         {19200, 9600, 4800, 38400, 57600, 115200, 230400, 460800, 921600},
         10},
    };
    // A selected rate found in a list before its last place is skipped, so that run takes one tick
    // fewer (9 instead of 10). BINR and BINR2 share an order that puts 115200 second, and 921600
    // in last place is still tried.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        const SearchRun run = RunToFailure(c.Protocol, c.Selected);
        EXPECT_EQ(run.Bauds, c.Bauds);
        EXPECT_EQ(run.Ticks, c.Ticks);
    }
}

TEST(BaudSearchTest, BinrReceiverAt57600With115200Selected) {
    BaudSearch search;
    const std::vector<Bytes> request = {Binr(0x26, {}),
                                        Binr(0x0B, {0x00, 0x00, 0xC2, 0x01, 0x00, 0x04})};
    // The click asks at 115200 at once; every candidate asks for 115200 again.
    EXPECT_EQ(search.Start(kProtocolBinr, 115200, true), request);
    EXPECT_EQ(search.SyncStep(), 0);
    // Steps count candidates, not tries: the skipped 115200 still uses step 2, so 38400 is step 3
    // and 57600 step 4, each resending the same two frames.
    const std::pair<int, int> kTried[] = {{19200, 1}, {38400, 3}, {57600, 4}};
    for (const auto& [baud, step] : kTried) {
        const SyncAction a = search.Tick();
        ASSERT_EQ(a.What, SyncAction::Kind::TryBaud);
        EXPECT_EQ(a.Baud, baud);
        EXPECT_EQ(search.SyncStep(), step);
        EXPECT_EQ(a.Frames, request);
        EXPECT_EQ(ConnectionBaudText(a.Baud), "Connection baud: " + std::to_string(baud));
    }
    // Message 50 at 57600: the own port moves to the selected rate.
    EXPECT_EQ(search.PortAnswered(), 115200);
    EXPECT_TRUE(search.Answered());
    // BINR asks for the version with no wait, on every tick until an answer stops it.
    for (int i = 0; i < 3; ++i) { // repeated until the version arrives
        const SyncAction a = search.Tick();
        ASSERT_EQ(a.What, SyncAction::Kind::AskVersion);
        EXPECT_EQ(a.WaitBeforeMs, 0);
        EXPECT_EQ(a.Frames, std::vector<Bytes>{Binr(0x1B, {})});
        EXPECT_EQ(search.SyncStep(), kSyncAnswered);
    }
}

// BINR2 sends one frame at start; after the port answers, the version request waits 100 ms, where
// BINR waits 0.
TEST(BaudSearchTest, Binr2RequestsAndVersionAfterAWait) {
    BaudSearch search;
    EXPECT_EQ(search.Start(kProtocolBinr2, 460800, true),
              std::vector<Bytes>{Binr2({0x02, 0x00, 0x00, 0x00, 0x08, 0x07, 0x00})});
    EXPECT_EQ(search.Tick().Baud, 19200);
    EXPECT_EQ(search.PortAnswered(), 460800);
    const SyncAction a = search.Tick();
    ASSERT_EQ(a.What, SyncAction::Kind::AskVersion);
    EXPECT_EQ(a.WaitBeforeMs, 100);
    EXPECT_EQ(a.Frames, std::vector<Bytes>{Binr2({0x01, 0xC0, 0x01, 0x00, 0x00})});
}

TEST(BaudSearchTest, NmeaReceiverAt4800With9600SelectedIsAdopted) {
    BaudSearch search;
    // NMEA sends nothing at start, and its tries carry no frames; only a sentence at a tried rate
    // gives the rate to select and the $POVER request.
    EXPECT_TRUE(search.Start(kProtocolNmea, 9600, true).empty());
    const SyncAction first = search.Tick();
    EXPECT_EQ(first.Baud, 19200);
    EXPECT_TRUE(first.Frames.empty());
    EXPECT_EQ(search.Tick().Baud, 4800); // 9600 skipped
    const auto answer = search.NmeaSentenceArrived();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->BaudToSelect, 4800);
    EXPECT_EQ(answer->VersionRequest, *BuildNmeaCommand("$POVER"));
    EXPECT_EQ(search.SyncStep(), kSyncAnswered);
    // Later sentences of the same tick change nothing; the next tick ends the search.
    EXPECT_FALSE(search.NmeaSentenceArrived());
    EXPECT_EQ(search.Tick().What, SyncAction::Kind::Succeeded);
}

TEST(BaudSearchTest, NmeaAnswerAtTheSelectedRateKeepsTheBox) {
    // A sentence before any tick arrives at the selected rate, so no rate is given to select and
    // the next tick succeeds.
    BaudSearch search;
    search.Start(kProtocolNmea, 115200, true);
    const auto answer = search.NmeaSentenceArrived();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->BaudToSelect);
    EXPECT_EQ(search.Tick().What, SyncAction::Kind::Succeeded);
}

TEST(BaudSearchTest, FailedSearchStaysFailedUntilRestarted) {
    BaudSearch search;
    search.Start(kProtocolBinr, 9600, true);
    while (search.Tick().What != SyncAction::Kind::Failed) {
    }
    EXPECT_TRUE(search.Failed());
    EXPECT_FALSE(search.Answered());
    // Step 10 here is not an answer: no version requests follow.
    EXPECT_EQ(search.Tick().What, SyncAction::Kind::Failed);
    search.Start(kProtocolBinr, 9600, true);
    EXPECT_FALSE(search.Failed());
    EXPECT_EQ(search.Tick().What, SyncAction::Kind::TryBaud);
}

// The cases show the device text cut at its first blank, '/' and tab changed to '_', "_c" added,
// then the part of the port name after "COM" or "tty" up to a blank (none for TCP or a path), and
// an extension per protocol: .dat, .nme or .b2.
TEST(BaudSearchTest, VersionFileNameFromDeviceAndPort) {
    const struct {
        const char* Legend;
        const char* Device;
        const char* Entry;
        ProtocolKind Protocol;
        const char* Expected;
    } kCases[] = {
        {"port number", "RX7 03.05", "COM12 - VCP0", kProtocolBinr, "RX7_c12.dat"},
        {"short name with blanks", "RX7 03.05", "COM3   - VCP0", kProtocolNmea, "RX7_c3.nme"},
        {"TCP has no number", "RX7 1.2 b5", "TCP      - localhost", kProtocolBinr2, "RX7_c.b2"},
        {"linux name", "RX7", "ttyUSB0 - CP2102", kProtocolBinr, "RX7_cUSB0.dat"},
        {"a path keeps out of folders", "RX7 1", "/dev/pts/17 - pty", kProtocolNmea, "RX7_c.nme"},
        {"unknown device", "unknown", "ttyS1 - serial8250", kProtocolNmea, "unknown_cS1.nme"},
        {"the receiver names no folder", "../../etc/RX\t7 1", "ttyS1 - x", kProtocolNmea,
         ".._.._etc_RX_7_cS1.nme"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(VersionFileName(c.Device, c.Entry, c.Protocol), c.Expected);
    }
}

TEST(BaudSearchTest, WatchdogFiresBeyondTheLimitOfTheLink) {
    // Counts silent ticks until Resynchronize is set and returns 0 if it never is in 30 ticks; a
    // serial link fires on the 3rd tick and TCP on the 11th.
    const auto silentTicksUntilFire = [](bool tcp) {
        int ticks = 0;
        for (int i = 1; i <= 30; ++i) {
            const WatchTick t = WatchdogTick(ticks, true, true, tcp);
            ticks = t.WatchTicks;
            if (t.Resynchronize) return i;
        }
        return 0;
    };
    EXPECT_EQ(silentTicksUntilFire(false), 3);
    EXPECT_EQ(silentTicksUntilFire(true), 11);

    // Unchecked: the count stays 0 however long the silence.
    WatchTick t{5, false};
    // With the third argument false the count goes from 5 to 0 and never fires; with the second
    // false, 7 stays 7.
    for (int i = 0; i < 20; ++i) {
        t = WatchdogTick(t.WatchTicks, true, false, false);
        EXPECT_FALSE(t.Resynchronize);
    }
    EXPECT_EQ(t.WatchTicks, 0);
    // Outside REC nothing is counted or fired.
    t = WatchdogTick(7, false, true, false);
    EXPECT_EQ(t.WatchTicks, 7);
    EXPECT_FALSE(t.Resynchronize);
}

} // namespace
} // namespace veltrano
