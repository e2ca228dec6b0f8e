// Synchronisation against the receiver simulator on a pseudo-terminal: the baud search of the
// binary and NMEA protocols, a port with no receiver, and the watchdog that re-synchronises a
// silent recording and records again.
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <string>
#include <utility>
#include <vector>

#include "core/app/baud_search.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/control/control_form.h"
#include "gui_test_support.h"
#include "io/link_test_support.h"
#include "owner_fixture.h"
#include "tools/sim/sim_process.h"

namespace veltrano {
namespace {

using sim::test::SimProcess;
using test::PtyPair;
using test::RunUntil;

constexpr int kBaud9600Index = 1;
constexpr int kBaud115200Index = 5;

class SyncTest : public test::OwnerTest {
protected:
    // The protocol is chosen while the port entry is still "NONE", so that its switch command
    // reaches no receiver; the protocol change also sets the synchro timer's interval.
    void Prepare(int protocol, const std::string& device, int baudIndex, int synchroMs) {
        Main->ProtComboBox->setCurrentIndex(protocol);
        Main->ProtComboBoxChange();
        Main->PortComboBox->setItemText(0, QString::fromStdString(device + " - pty"));
        Main->BaudComboBox->setCurrentIndex(baudIndex);
        Owner->Run->SearchTimer().setInterval(synchroMs);
    }

    // Every text InfoLabel shows until `done`, in order.
    std::vector<std::string> InfoTextsUntil(const std::function<bool()>& done, int timeoutMs) {
        std::vector<std::string> texts;
        RunUntil(
            [&] {
                const std::string now = Main->InfoLabel->text().toStdString();
                if (texts.empty() || texts.back() != now) texts.push_back(now);
                return done();
            },
            timeoutMs);
        return texts;
    }
};

TEST_F(SyncTest, BinrReceiverAt57600IsMovedToTheSelected115200) {
    SimProcess sim({"--pty", "--protocol", "binr", "--baud", "57600"});
    const std::string device = sim.NextLine();
    ASSERT_FALSE(device.empty());
    Prepare(kProtocolBinr, device, kBaud115200Index, 250);

    Main->SynchroButton->click();
    ASSERT_EQ(Owner->Run->State(), ActionState::Sync);
    const auto texts =
        InfoTextsUntil([&] { return Owner->Run->State() == ActionState::Stop; }, 8000);
    // 115200 is tried at the click and skipped at step 2; the receiver answers at step 4.
    EXPECT_EQ(texts, (std::vector<std::string>{"Connection baud: 115200", "Connection baud: 19200",
                                               "Connection baud: 38400", "Connection baud: 57600",
                                               "Connection Ok"}));
    EXPECT_EQ(Main->BaudComboBox->currentText(), "115200");
    EXPECT_EQ(Main->DeviceLabel->text(), "SIMRX 03.05 sim-2405");
    EXPECT_EQ(Main->FileLabel->text(), "SIMRX_c.dat");
    EXPECT_FALSE(Owner->Run->SearchTimer().isActive());
    EXPECT_FALSE(Owner->Run->Link().IsOpen());

    // The receiver now speaks at 115200: a recording there decodes without a single error.
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->ReceivedBytes() > 500; }, 4000));
    EXPECT_EQ(Owner->Run->ErrorCount(), 0u);
    Main->StopButtonClick(true);
}

TEST_F(SyncTest, NmeaReceiverAt4800LeavesItsRateInTheBaudBox) {
    SimProcess sim({"--pty", "--protocol", "nmea", "--baud", "4800"});
    const std::string device = sim.NextLine();
    ASSERT_FALSE(device.empty());
    Prepare(kProtocolNmea, device, kBaud9600Index, 400);

    Main->SynchroButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Sync);
    const auto texts =
        InfoTextsUntil([&] { return Owner->Run->State() == ActionState::Stop; }, 8000);
    EXPECT_EQ(texts, (std::vector<std::string>{"Connection baud: 9600", "Connection baud: 19200",
                                               "Connection baud: 4800", "Connection Ok"}));
    EXPECT_EQ(Main->BaudComboBox->currentText(), "4800");
    EXPECT_EQ(Owner->Pipe.Sync.SyncStep(), kSyncAnswered);
    EXPECT_EQ(Main->ErrorBytesLabel->text(), "0");
    // The version request went out as every command does: shown in the send line.
    EXPECT_EQ(Owner->ControlForm->SendEdit->text(), "POVER");
}

TEST_F(SyncTest, NoReceiverFailsAfterTheLastCandidate) {
    const struct {
        const char* Legend;
        int Protocol;
        int BaudIndex;
        int Ticks; // the tick that ends the search
        std::vector<int> Tried;
    } kCases[] = {
        {"NMEA, 9600 skipped",
         kProtocolNmea,
         kBaud9600Index,
         9,
         {19200, 4800, 38400, 57600, 115200, 230400, 460800, 921600}},
        {"BINR, 115200 skipped",
         kProtocolBinr,
         kBaud115200Index,
         9,
         {19200, 38400, 57600, 230400, 9600, 4800, 460800, 921600}},
        {"BINR2, 921600 is last and tried again",
         kProtocolBinr2,
         8,
         10,
         {19200, 115200, 38400, 57600, 230400, 9600, 4800, 460800, 921600}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        PtyPair pty; // nothing on the master
        ASSERT_TRUE(pty.Ok());
        Main->PortComboBox->setItemText(0, "NONE");
        Prepare(c.Protocol, pty.SlavePath, c.BaudIndex, 1000);
        Main->DeviceLabel->setText("SIMRX 03.05");
        Main->SynchroButtonClick(true);
        ASSERT_EQ(Owner->Run->State(), ActionState::Sync);
        // The ticks are driven by hand, one candidate each.
        Owner->Run->SearchTimer().stop();
        std::vector<int> tried;
        for (int tick = 1; tick < c.Ticks; ++tick) {
            Owner->Run->SearchTick();
            ASSERT_EQ(Owner->Run->State(), ActionState::Sync) << "tick " << tick;
            tried.push_back(Main->InfoLabel->text().section(' ', 2).toInt());
        }
        EXPECT_EQ(tried, c.Tried);
        Owner->Run->SearchTick();
        EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
        EXPECT_EQ(Main->InfoLabel->text(), "Connection failed");
        EXPECT_EQ(Main->DeviceLabel->text(), "unknown");
        EXPECT_FALSE(Owner->Run->Link().IsOpen());
    }
}

TEST_F(SyncTest, PortThatDoesNotOpenFailsAtOnce) {
    Prepare(kProtocolNmea, "/nonexistent/ttyVELTRANO", kBaud9600Index, 1000);
    // The watchdog's own search, which would lead into a recording.
    EXPECT_FALSE(Owner->Run->Synchronize(true));
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
    // The info line says what is wrong instead of only "Connection failed".
    EXPECT_EQ(Main->InfoLabel->text(), "No device /nonexistent/ttyVELTRANO");
    EXPECT_EQ(Main->DeviceLabel->text(), "unknown");
    EXPECT_FALSE(Owner->Run->SearchTimer().isActive());
    EXPECT_FALSE(Owner->Run->RecordsAfterSearch());
}

TEST_F(SyncTest, SilentRecordingIsResynchronisedAndRecordedAgain) {
    // Any rate: the receiver is found at whichever candidate is tried when it speaks again.
    // The silence starts late enough that the first recording has data even on a busy machine.
    SimProcess sim({"--pty", "--protocol", "nmea", "--silence-after", "3", "--silence-for", "3"});
    const std::string device = sim.NextLine();
    ASSERT_FALSE(device.empty());
    Prepare(kProtocolNmea, device, kBaud9600Index, 400);
    Owner->Run->WatchdogTimer().setInterval(200);
    std::vector<std::pair<int, int>> alarms;
    Owner->Signal = [&](int hz, int ms) { alarms.emplace_back(hz, ms); };
    Main->SoundButtonClick(true);
    ASSERT_TRUE(Main->SoundEnabled);

    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    const QString first = Main->FileLabel->text();
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->ReceivedBytes() > 0; }, 3000));
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->State() == ActionState::Sync; }, 8000));
    EXPECT_GT(QFileInfo(Dir.filePath(first)).size(), 0);
    EXPECT_EQ(alarms, (std::vector<std::pair<int, int>>{{1000, 100}}));
    EXPECT_TRUE(Owner->Run->RecordsAfterSearch());

    ASSERT_TRUE(RunUntil(
        [&] { return Owner->Run->State() == ActionState::Rec && Owner->Run->ReceivedBytes() > 0; },
        8000));
    const QString second = Main->FileLabel->text();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.startsWith("SIMRX_c_")) << second.toStdString(); // named by the version
    EXPECT_FALSE(Owner->Run->RecordsAfterSearch());
    Main->StopButtonClick(true);
    EXPECT_GT(QFileInfo(Dir.filePath(second)).size(), 0);
}

} // namespace
} // namespace veltrano
