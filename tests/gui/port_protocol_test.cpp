// The main window on its real links: the protocol switch commands as a pseudo-terminal sees
// them, the per-protocol looks, the NMEA position source, the "DBG data" box and indicator, the
// port list with its "All COM" filter and TCP entry, the TCP configuration window, and
// recording over a pseudo-terminal and over TCP on 127.0.0.1.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <poll.h>
#include <termios.h>
#include <thread>

#include "core/app/protocol_switch.h"
#include "core/protocols/frame_builder.h"
#include "gui/app/main_form.h"
#include "gui/app/tcp_config_form.h"
#include "gui/app/veltrano.h"
#include "gui_test_support.h"
#include "io/link_test_support.h"
#include "io/serial_link.h"
#include "owner_fixture.h"
#include "support/pipeline_test_access.h"

namespace veltrano {
namespace {

using test::PtyPair;
using test::RunUntil;

// The line settings of the first bytes that reach the master: the switch opens the port only
// for its 200 ms wait, and closing it restores the old settings.
class LineWatcher {
public:
    // Starts a thread that waits up to 3000 ms for the master to become readable. As soon as the
    // first bytes arrive, it reads the terminal settings, while the switch still holds the port
    // open with the settings it chose.
    explicit LineWatcher(int master)
        : Thread([this, master] {
              pollfd p{master, POLLIN, 0};
              // No bytes within the wait leaves Seen false, so the test fails on its assertion
              // instead of hanging on the join.
              if (poll(&p, 1, 3000) != 1) return;
              termios t{};
              tcgetattr(master, &t);
              // Only the odd-parity flag is recorded; the caller compares it with the parity of
              // the protocol being left.
              OddParity = (t.c_cflag & PARODD) != 0;
              Speed = cfgetospeed(&t);
              Seen = true;
          }) {}
    // An assertion can return from the test before Join is called, so the destructor joins any
    // thread still running; destroying a joinable std::thread would call std::terminate.
    ~LineWatcher() {
        if (Thread.joinable()) Thread.join();
    }
    // Called once per watcher; a second join would throw, and the destructor's joinable check
    // makes join-then-destroy harmless.
    void Join() { Thread.join(); }

    // Seen is atomic; OddParity and Speed are plain fields, written only by the thread and read
    // only after Join, which orders the reads after the writes.
    std::atomic<bool> Seen = false;
    bool OddParity = false;
    speed_t Speed = 0;

private:
    std::thread Thread;
};

// The predicate never returns true, so RunUntil runs the whole `ms` window and appends whatever
// each read yields. The result is every byte the master delivered in that time, or an empty vector
// if none came.
std::vector<uint8_t> Drain(PtyPair& pty, int ms = 300) {
    std::vector<uint8_t> got;
    RunUntil(
        [&] {
            uint8_t buffer[4096];
            const ssize_t n = read(pty.Master, buffer, sizeof buffer);
            if (n > 0) got.insert(got.end(), buffer, buffer + n);
            return false;
        },
        ms);
    return got;
}

class PortProtocolTest : public test::OwnerTest {
protected:
    // The pty is checked before the owner is built, so a missing pseudo-terminal fails the test
    // before any window exists.
    void SetUp() override {
        ASSERT_TRUE(Pty.Ok());
        OwnerTest::SetUp();
        // Naming entry 0 as the slave path makes the pty the selected port without filling the
        // list from the system.
        Main->PortComboBox->setItemText(0, QString::fromStdString(Pty.SlavePath + " - pty"));
        Main->BaudComboBox->setCurrentIndex(5); // 115200
    }
    // Sets the index and then calls the change handler directly, so each switch runs its full path
    // at once.
    void Select(int protocol) {
        Main->ProtComboBox->setCurrentIndex(protocol);
        Main->ProtComboBoxChange();
    }

    PtyPair Pty;
};

// Each step switches from the previous step's protocol. The expected command therefore depends on
// both ends, and the parity on the line is that of the protocol left behind.
TEST_F(PortProtocolTest, SwitchCommandsReachThePortAtTheOldProtocolsParity) {
    const struct {
        const char* Legend;
        int To;
        bool OddParity;
        const char* FileName;
        int IntervalMs;
        bool RawDataEnabled;
        bool PopupMenu;
    } kSteps[] = {
        {"NMEA to BINR", kProtocolBinr, false, "rgfile.dat", 500, true, false},
        {"BINR to BINR2, odd parity of BINR", kProtocolBinr2, true, "rgfile.b2", 500, true, false},
        {"BINR2 to NMEA", kProtocolNmea, false, "rgfile.nme", 1000, false, true},
        {"NMEA to BINR2", kProtocolBinr2, false, "rgfile.b2", 500, true, false},
        {"BINR2 to BINR", kProtocolBinr, false, "rgfile.dat", 500, true, false},
        {"BINR to NMEA, odd parity of BINR", kProtocolNmea, true, "rgfile.nme", 1000, false, true},
    };
    // The fixture starts in NMEA, so the first switch is NMEA to BINR.
    int from = kProtocolNmea;
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.Legend);
        Main->FileLabel->setText("chosen.dat");
        Main->FileChosen = true;
        // The watcher is created before the switch so its poll is already waiting when the command
        // is written.
        LineWatcher line(Pty.Master);
        Select(s.To);
        line.Join();
        ASSERT_TRUE(line.Seen);
        EXPECT_EQ(line.Speed, B115200);
        EXPECT_EQ(line.OddParity, s.OddParity);
        // ProtocolSwitchCommand returns an optional; it is dereferenced because every pair in the
        // table has a command.
        EXPECT_EQ(Drain(Pty), *ProtocolSwitchCommand(from, s.To, true));
        EXPECT_FALSE(Owner->Run->Link().IsOpen()); // closed after the wait
        EXPECT_EQ(Owner->Run->Protocol(), s.To);
        // Each switch replaces the chosen file name with the new protocol's default and clears
        // FileChosen.
        EXPECT_EQ(Main->FileLabel->text(), s.FileName);
        EXPECT_FALSE(Main->FileChosen);
        // The search timer interval is 500 ms for the binary protocols and 1000 ms for NMEA, as
        // the table lists.
        EXPECT_EQ(Owner->Run->SearchTimer().interval(), s.IntervalMs);
        EXPECT_EQ(Main->RawDataCheckBox->isEnabled(), s.RawDataEnabled);
        EXPECT_EQ(Main->ProtComboBox->contextMenuPolicy() == Qt::CustomContextMenu, s.PopupMenu);
        from = s.To;
    }
}

// Choosing the protocol already in use must neither write to the port nor reset the file choice.
TEST_F(PortProtocolTest, SameProtocolAgainChangesNothing) {
    Select(kProtocolBinr);
    // Throws away the command from the first switch so the second check sees only new bytes.
    Drain(Pty);
    Main->FileLabel->setText("mine.dat");
    Main->FileChosen = true;
    Select(kProtocolBinr);
    EXPECT_TRUE(Drain(Pty).empty());
    EXPECT_EQ(Main->FileLabel->text(), "mine.dat");
    EXPECT_TRUE(Main->FileChosen);
}

// The listening server detects any connection attempt the switch might make through the TCP entry.
TEST_F(PortProtocolTest, NoPortOrTcpEntrySendsNothingButSwitches) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    Main->TcpHost = "127.0.0.1";
    Main->TcpPort = std::to_string(server.serverPort());
    const struct {
        const char* Legend;
        QString Entry;
    } kCases[] = {
        {"TCP entry", "TCP      - 127.0.0.1"},
        {"start-up entry", "NONE"},
        {"a port that does not open", "ttyVELTRANO9 - gone"},
    };
    // Alternating between BINR and NMEA makes every case a real change of protocol, so the switch
    // path runs each time.
    int to = kProtocolBinr;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        Main->PortComboBox->setItemText(0, c.Entry);
        Select(to);
        EXPECT_EQ(Owner->Run->Protocol(), to);
        EXPECT_EQ(Main->FileLabel->text(), to == kProtocolBinr ? "rgfile.dat" : "rgfile.nme");
        to = to == kProtocolBinr ? kProtocolNmea : kProtocolBinr;
    }
    // Leaves time for a late connection or late bytes before checking that none came.
    RunUntil([] { return false; }, 100);
    EXPECT_FALSE(server.hasPendingConnections());
    EXPECT_TRUE(Drain(Pty, 100).empty());
}

// Index -1 is stored as the protocol as it is. The file name is kept and nothing is sent, but the
// combo box still gets the context menu NMEA has.
TEST_F(PortProtocolTest, UnknownIndexOnlySetsTheProtocol) {
    Main->FileLabel->setText("kept.nme");
    Main->ProtComboBox->setCurrentIndex(-1);
    Main->ProtComboBoxChange();
    EXPECT_EQ(Owner->Run->Protocol(), -1);
    EXPECT_EQ(Main->FileLabel->text(), "kept.nme");
    EXPECT_EQ(Main->ProtComboBox->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_TRUE(Drain(Pty, 100).empty());
}

TEST_F(PortProtocolTest, NmeaPopupItemsSetThePositionSource) {
    // Each menu item paired with the position source number the NMEA pipeline should then report.
    const std::pair<QAction*, int32_t> kItems[] = {
        {Main->GGAItem, 2}, {Main->RMCItem, 3}, {Main->GNSItem, 10}, {Main->AutoItem, 0}};
    // After each trigger only the triggered item may be checked, so the four items act as one
    // exclusive group.
    for (const auto& [item, source] : kItems) {
        item->trigger();
        EXPECT_EQ(Owner->Pipe.Nmea().PositionSource(), source) << item->text().toStdString();
        for (QAction* other : {Main->AutoItem, Main->GGAItem, Main->RMCItem, Main->GNSItem})
            EXPECT_EQ(other->isChecked(), other == item);
    }
}

TEST_F(PortProtocolTest, PortListFiltersBusyPortsAndEndsWithTheTcpEntry) {
    PtyPair free;
    ASSERT_TRUE(free.Ok());
    // Holding the first pty's slave open makes it busy, so the default filter drops it from the
    // list.
    SerialLink holder; // another program holding the pty open
    ASSERT_TRUE(holder.OpenPort(Pty.SlavePath, 9600, false, false));
    // The entry text uses the description when it has one and the driver name otherwise, as the
    // two expected entries show.
    Main->ListSerialPorts = [&] {
        return std::vector<SerialPortDescription>{{Pty.SlavePath, "busy", ""},
                                                  {free.SlavePath, "", "free-driver"}};
    };
    Main->TcpHost = "gnss.example";
    const auto entries = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < Main->PortComboBox->count(); ++i)
            texts.push_back(Main->PortComboBox->itemText(i).toStdString());
        return texts;
    };
    // Record stays disabled until the list has been filled and a port selected.
    EXPECT_FALSE(Main->RecordButton->isEnabled());
    Main->PortComboBox->showPopup(); // the drop-down fills the list first
    Main->PortComboBox->hidePopup();
    EXPECT_EQ(entries(), (std::vector<std::string>{free.SlavePath + " - free-driver",
                                                   "TCP      - gnss.example"}));
    EXPECT_EQ(Main->PortComboBox->currentIndex(), 0);
    EXPECT_TRUE(Main->RecordButton->isEnabled());

    // "All COM" turns the busy filter off, so the held port is listed again, first.
    Main->AllComItem->trigger();
    EXPECT_TRUE(Main->AllComItem->isChecked());
    Main->PortComboBoxDropDown();
    EXPECT_EQ(entries(), (std::vector<std::string>{Pty.SlavePath + " - busy",
                                                   free.SlavePath + " - free-driver",
                                                   "TCP      - gnss.example"}));

    // No port at all: only the TCP entry, not selected until the user picks it.
    Main->ListSerialPorts = [] { return std::vector<SerialPortDescription>{}; };
    Main->PortComboBoxDropDown();
    EXPECT_EQ(entries(), std::vector<std::string>{"TCP      - gnss.example"});
    EXPECT_EQ(Main->SelectedPortName(), "");
}

// With no serial ports, the TCP entry is the only one; the form's fixed size is checked as well.
TEST_F(PortProtocolTest, TcpConfigWindowEditsHostAndPortShownAtTheNextDropDown) {
    Main->ListSerialPorts = [] { return std::vector<SerialPortDescription>{}; };
    Main->TcpHost = "localhost";
    Main->TcpPort = "8080";
    Main->PortComboBoxDropDown();
    TTcpConfigForm* form = Owner->TcpConfigForm.get();
    ASSERT_EQ(form->StaticText1->text(), "TCP CONFIG");
    EXPECT_EQ(form->size(), QSize(233, 70));

    // Accept: the values go back as typed, the list shows them after the next drop-down.
    QTimer::singleShot(0, form, [&] {
        EXPECT_EQ(form->TcpHostEdit->text(), "localhost");
        EXPECT_EQ(form->TcpPortEdit->text(), "8080");
        form->TcpHostEdit->setText("10.1.2.3");
        form->TcpPortEdit->setText("5017");
        form->onButton->click();
    });
    Main->TcpConfigItem->trigger();
    EXPECT_FALSE(form->isVisible());
    // The window opens at the main window's position plus the info panel's offset inside it.
    EXPECT_EQ(form->pos(), Main->pos() + Main->InfoPanel->mapTo(Main, QPoint(0, 0)));
    EXPECT_EQ(Main->TcpHost, "10.1.2.3");
    EXPECT_EQ(Main->TcpPort, "5017");
    // The list keeps its old text until it is filled again.
    EXPECT_EQ(Main->PortComboBox->itemText(0), "TCP      - localhost");
    Main->PortComboBoxDropDown();
    EXPECT_EQ(Main->PortComboBox->itemText(0), "TCP      - 10.1.2.3");

    // Cancel keeps the old values.
    QTimer::singleShot(0, form, [&] {
        form->TcpHostEdit->setText("elsewhere");
        form->offButton->click();
    });
    // The click handler takes the same path as triggering the menu item; Cancel leaves both values
    // unchanged.
    Main->TcpConfigItemClick();
    EXPECT_EQ(Main->TcpHost, "10.1.2.3");
    EXPECT_EQ(Main->TcpPort, "5017");
}

// A device the system does not list is named by its path from the port box's menu, stays
// first in the list, and records like any port.
TEST_F(PortProtocolTest, DevicePathFromTheMenuIsUsedAndKept) {
    Main->PortComboBox->setItemText(0, "NONE");
    Main->ListSerialPorts = [] { return std::vector<SerialPortDescription>{}; };
    Main->TcpHost = "gnss.example";
    // An empty or blank answer, a bare name, and a path with a space are all refused, and the
    // entry stays "NONE".
    for (const char* refused : {"", "   ", "ttyUSB0", "/dev/with blank"}) {
        Main->AskDevicePath = [refused] { return QString(refused); };
        Main->DevicePathItem->trigger();
        EXPECT_EQ(Main->PortComboBox->currentText(), "NONE") << refused;
    }
    // The surrounding spaces are trimmed before the path is used.
    Main->AskDevicePath = [&] { return QString::fromStdString(" " + Pty.SlavePath + " "); };
    Main->DevicePathItem->trigger();
    EXPECT_EQ(Main->SelectedPortName(), Pty.SlavePath);
    EXPECT_TRUE(Main->RecordButton->isEnabled());
    Main->PortComboBoxDropDown();
    // The path stays first, marked " - device", even though the system lists no port.
    EXPECT_EQ(Main->PortComboBox->itemText(0).toStdString(), Pty.SlavePath + " - device");
    EXPECT_EQ(Main->PortComboBox->itemText(1).toStdString(), "TCP      - gnss.example");
    EXPECT_EQ(Main->SelectedPortName(), Pty.SlavePath);

    // With the debug box disabled, NMEA recording sends only the version request.
    Main->RawDataCheckBox->setEnabled(false);
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    EXPECT_EQ(Drain(Pty, 200), *BuildNmeaCommand("$POVER"));
    Main->StopButtonClick(true);
}

TEST_F(PortProtocolTest, RecordingOverThePseudoTerminalKeepsEveryByte) {
    Main->RawDataCheckBox->setEnabled(false); // NMEA at start: the version request alone
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    EXPECT_EQ(Drain(Pty, 200), *BuildNmeaCommand("$POVER"));
    // The pattern is written in one go, and recording must store it byte for byte.
    const std::vector<uint8_t> stream = test::Pattern(50000, 9);
    ASSERT_TRUE(Pty.WriteAll(stream));
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->ReceivedBytes() >= stream.size(); }, 5000));
    // The file name is read before stopping; the comparison then reads that file from the test
    // directory.
    const std::string name = Main->FileLabel->text().toStdString();
    Main->StopButtonClick(true);
    EXPECT_FALSE(Owner->Run->Link().IsOpen());
    EXPECT_EQ(test::ReadBytes(Dir.filePath(QString::fromStdString(name)).toStdString()), stream);
}

TEST_F(PortProtocolTest, RecordingOverTcpSendsCommandsThereAndKeepsEveryByte) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // After selecting the TCP entry the selected port name is "TCP", and recording opens a socket
    // instead of a serial port.
    test::SelectTcpEntry(*Main, server.serverPort());
    ASSERT_EQ(Main->SelectedPortName(), "TCP");
    Select(kProtocolBinr2);

    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    EXPECT_TRUE(Owner->Run->Link().IsOpen());
    EXPECT_EQ(Main->windowTitle(), "VELTRANO - TCP");
    ASSERT_TRUE(RunUntil([&] { return server.hasPendingConnections(); }, 2000));
    QTcpSocket* peer = server.nextPendingConnection();
    // The start commands went out over TCP; the "DBG data" box adds message 0C in REC.
    Main->RawDataCheckBox->setChecked(true);
    Main->RawDataCheckBoxClick();
    // The expected stream is every start-recording frame for BINR2, in order, followed by the
    // debug-on command.
    Bytes expected;
    for (const CommandStep& s : StartRecordingCommands(kProtocolBinr2, {true, false}, true))
        expected.insert(expected.end(), s.Frame.begin(), s.Frame.end());
    const Bytes debugOn = DebugDataCommand(true, true);
    expected.insert(expected.end(), debugOn.begin(), debugOn.end());
    QByteArray got;
    RunUntil(
        [&] {
            got += peer->readAll();
            return got.size() >= static_cast<qsizetype>(expected.size());
        },
        2000);
    EXPECT_EQ(Bytes(got.begin(), got.end()), expected);

    const std::vector<uint8_t> stream = test::Pattern(20000, 5);
    peer->write(reinterpret_cast<const char*>(stream.data()), static_cast<qint64>(stream.size()));
    peer->flush();
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->ReceivedBytes() >= stream.size(); }, 5000));
    const std::string name = Main->FileLabel->text().toStdString();
    Main->StopButtonClick(true);
    EXPECT_FALSE(Owner->Run->Link().IsOpen());
    EXPECT_EQ(test::ReadBytes(Dir.filePath(QString::fromStdString(name)).toStdString()), stream);
    // Recording BINR2 also creates an NMEA file with the same base name next to the raw file.
    EXPECT_TRUE(
        QFile::exists(Dir.filePath(QString::fromStdString(name).section('.', 0, 0) + ".nme")));
}

// Checking the box in STOP writes nothing; the setting is read when the next recording starts.
TEST_F(PortProtocolTest, DebugBoxSendsOnlyOutsideStopAfterThePortListOpened) {
    Select(kProtocolBinr);
    Drain(Pty);
    Main->ListSerialPorts = [&] {
        return std::vector<SerialPortDescription>{{Pty.SlavePath, "pty", ""}};
    };
    Main->PortComboBoxDropDown();
    ASSERT_TRUE(Main->RecordButton->isEnabled());
    Main->RawDataCheckBox->setChecked(true);
    Main->RawDataCheckBoxClick();
    EXPECT_TRUE(Drain(Pty, 100).empty()); // read at the next recording instead
}

TEST_F(PortProtocolTest, DebugIndicatorLightsForOneWatchTickAfterADleByte) {
    // A 30 ms watchdog tick keeps the indicator's lit period short enough to see both of its
    // changes.
    Owner->Run->WatchdogTimer().setInterval(30);
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    Main->RawDataCheckBox->setEnabled(true); // as a version sentence with debug support does
    // A sentence fragment holding a DLE byte (0x10) marks debug data seen, which lights the box
    // for one tick.
    ASSERT_TRUE(Pty.WriteAll({'$', 'G', 0x10, '\r', '\n'}));
    ASSERT_TRUE(RunUntil([&] { return Main->RawDataCheckBox->text() == "DBG"; }, 2000));
    EXPECT_TRUE(Main->RawDataCheckBox->font().bold());
    EXPECT_EQ(Main->RawDataCheckBox->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    ASSERT_TRUE(RunUntil([&] { return Main->RawDataCheckBox->text() == "DBG data"; }, 2000));
    EXPECT_FALSE(Main->RawDataCheckBox->font().bold());

    // A disabled box never lights.
    Main->RawDataCheckBox->setEnabled(false);
    // Marks a DLE seen without any traffic, so only the disabled state can keep the box unlit.
    PipelineTestAccess::Nmea(Owner->Pipe).SetDleSeen(true);
    Main->DebugDataIndicator();
    EXPECT_EQ(Main->RawDataCheckBox->text(), "DBG data");
    Main->StopButtonClick(true);
}

TEST_F(PortProtocolTest, CustomBaudIsTypedInAnEditableBox) {
    // Index 9 is the "custom" entry, which makes the box editable; SelectedBaud yields no rate
    // until a number is typed.
    Main->BaudComboBox->setCurrentIndex(9);
    Main->BaudComboBoxCloseUp();
    ASSERT_TRUE(Main->BaudComboBox->isEditable());
    EXPECT_FALSE(Main->SelectedBaud()); // "custom" is no rate
    Main->BaudComboBox->setEditText("250000");
    EXPECT_EQ(Main->SelectedBaud(), 250000);
    // A port list needs a rate to test-open the ports at; without one it stays as it is.
    Main->BaudComboBox->setEditText("custom");
    // With no rate to test-open ports at, the drop-down leaves the single existing entry
    // untouched.
    Main->PortComboBoxDropDown();
    ASSERT_EQ(Main->PortComboBox->count(), 1);
    EXPECT_EQ(Main->PortComboBox->itemText(0).toStdString(), Pty.SlavePath + " - pty");
    // Any fixed rate makes the box read-only again; index 1 is 9600.
    Main->BaudComboBox->setCurrentIndex(1);
    Main->BaudComboBoxCloseUp();
    EXPECT_FALSE(Main->BaudComboBox->isEditable());
    EXPECT_EQ(Main->SelectedBaud(), 9600);
}

// A baud text that is no number stops every action that reads it, and says so: no record file
// is created, no port opened, the port list stays as it is.
TEST_F(PortProtocolTest, BaudThatIsNoNumberIsSaidAndNothingElseHappens) {
    Main->BaudComboBox->setCurrentIndex(9);
    Main->BaudComboBoxCloseUp();
    Main->BaudComboBox->setEditText("fast");
    // Record, synchronise, timed start and the port drop-down all read the baud rate. Each one
    // must stop at the text and show the message.
    const std::vector<std::function<void()>> actions = {
        [&] { Main->RecordButtonClick(true); }, [&] { Main->SynchroButtonClick(true); },
        [&] { Owner->Run->StartByTimer(); }, [&] { Main->PortComboBoxDropDown(); }};
    for (const auto& action : actions) {
        Main->InfoLabel->setText("");
        action();
        EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
        EXPECT_EQ(Main->InfoLabel->text(), "Baud rate is not a number");
        EXPECT_FALSE(Owner->Run->Link().IsOpen());
        // No record file may have been created in the test directory.
        EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(Main->PortComboBox->count(), 1);
    }
}

} // namespace
} // namespace veltrano
