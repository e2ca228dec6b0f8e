// The control panel: its commands reach the receiver simulator during a recording and nothing
// leaves outside one, the free command line with its key filter and protocol looks, refused
// commands, the command repeat, and the TCP relay into the serial port.
#include <QApplication>
#include <QKeyEvent>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fake_link.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/control/control_form.h"
#include "gui_test_support.h"
#include "io/link_test_support.h"
#include "owner_fixture.h"
#include "tools/sim/sim_process.h"

namespace veltrano {
namespace {

using test::FakeLink;
using test::PtyPair;
using test::RunUntil;

// Index into the baud combo box, selected in SetUp for every test.
constexpr int kBaud115200Index = 5;

// Joins the bytes as uppercase two-digit hex with single spaces between them and none before the
// first: {0x04, 0x01} gives "04 01", and no bytes give "". This is the bracketed form the
// simulator's log uses.
std::string Hex(const Bytes& bytes) {
    std::string text;
    char byte[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The four-byte buffer holds a space, two digits and the terminating null.
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += byte;
    }
    return text;
}

// Copies the string's characters into bytes, without a terminator, so whole sent lines can be
// compared.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

class ControlFormTest : public test::OwnerTest {
protected:
    // The base set-up comes first because Owner and Main are created there.
    void SetUp() override {
        OwnerTest::SetUp();
        Control = Owner->ControlForm.get();
        Main->BaudComboBox->setCurrentIndex(kBaud115200Index);
    }
    // Chosen while the port entry is "NONE", so no switch command goes out.
    void SelectProtocol(int protocol) {
        OwnerTest::SelectProtocol(static_cast<ProtocolKind>(protocol));
        Control->SetSendLine(protocol);
    }
    // A link that is open from the start.
    FakeLink* UseFakeLink() {
        FakeLink& fake = OwnerTest::UseFakeLink();
        fake.IsOpenNow = true;
        return &fake;
    }
    // This order sets the order of the frames: the expected lists and the byte starts below follow
    // restart, satellite systems, elevation, max RMS, filter, PVT rate, PVT settings and
    // differential, one frame per button.
    void ClickAllCommandButtons() {
        for (QToolButton* button :
             {Control->RestartSpeedButton, Control->SatSystemSpeedButton,
              Control->ElevationSpeedButton, Control->MaxRMSSpeedButton, Control->FilterSpeedButton,
              Control->PVTRateSpeedButton, Control->PVTSetSpeedButton, Control->DiffSpeedButton})
            button->click();
    }
    // Warm restart, BDS added, elevation 15, max RMS 300, filter 2.5, 5 Hz, 2D off, RTK on.
    void SetTestValues() {
        // These values show up in the expected bytes: elevation 15 is 0x0F, max RMS 300 is 0x012C
        // sent as 2C 01, and filter 2.5 as an IEEE single is 0x40200000 sent as 00 00 20 40.
        Control->WarmRadioButton->setChecked(true);
        Control->BDSCheckBox->setChecked(true);
        Control->ElevationUpDown->setValue(15);
        Control->MaxRMSUpDown->setValue(300);
        Control->FilterMaskEdit->setText("2.5");
        // Index 2 is the 5 Hz rate, seen as BINR D7 [02 05].
        Control->PVTRateComboBox->setCurrentIndex(2);
        Control->_2DCheckBox->setChecked(false);
        Control->RTKCheckBox->setChecked(true);
    }
    void Key(QWidget* target, Qt::Key key, const QString& text = {}) {
        // sendEvent delivers the key synchronously to the widget, so the panel's key handling runs
        // exactly as for typing, and the text argument is what would be inserted.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &event);
    }
    bool SendTextIsRed() const {
        // The colour must match pure red exactly; this is how the panel marks a line it cannot
        // send yet.
        return Control->SendEdit->palette().color(QPalette::Text) == QColor(255, 0, 0);
    }

    TControlForm* Control = nullptr;
};

// One row per protocol, with each expected entry a substring searched for in the simulator's log.
struct SimCase {
    const char* Legend;
    int Protocol;
    const char* SimProtocol;
    std::vector<std::string> Expected; // in the simulator's log, one per command
};

// Builds an 18-byte zero-filled body whose first byte is 0x04 and second the selector, with the
// value copied in at offset at: Binr2Long(0x01, 5, {25}) gives 04 01 00 00 00 19 followed by
// twelve zeros.
Bytes Binr2Long(uint8_t selector, size_t at, Bytes value) {
    Bytes body(18, 0);
    body[0] = 0x04;
    body[1] = selector;
    std::copy(value.begin(), value.end(), body.begin() + static_cast<long>(at));
    return body;
}

// The NMEA entries mostly stop at "*" so the checksum is not matched; the BINR2 long commands are
// built with Hex so their text matches the log byte for byte.
const SimCase kSimCases[] = {
    {"Nmea",
     kProtocolNmea,
     "nmea",
     {"rx NMEA \"$PORST,W*31\": warm restart", "rx NMEA \"$PKON1,0,30,,,0000,A*",
      "rx NMEA \"$PONAV,,15,,,*", "rx NMEA \"$PONAV,,,,,25*", "rx NMEA \"$PONAV,,,5,,*",
      // The free line: an NMEA command and a raw text line.
      "rx NMEA \"$PONAV,,,,,33*", "rx NMEA \"hello\": raw text"}},
    {"Binr",
     kProtocolBinr,
     "binr",
     {"rx BINR 01 [00 01 21 01 00 01]", "rx BINR 0D [02 1E]", "rx BINR 0D [03 0F 64 00 00]",
      "rx BINR 0D [03 7F 64 2C 01]", "rx BINR 0D [04 00 00 20 40]", "rx BINR D7 [02 05]",
      "rx BINR D7 [07 07 00]", "rx BINR D7 [08 33 00]",
      // The free line in hexadecimal.
      "rx BINR A0 [05 07]"}},
    {"Binr2",
     kProtocolBinr2,
     "binr2",
     {"rx BINR2 [06 01]", "rx BINR2 [03 01 00 00 00 17 00 00 00 00]",
      "rx BINR2 [03 02 00 00 00 00 0F 00 00 00]", "rx BINR2 [03 04 00 00 00 00 00 2C 01 00]",
      "rx BINR2 [" + Hex(Binr2Long(0x01, 5, {25})) + "]",
      "rx BINR2 [" + Hex(Binr2Long(0x04, 8, {20, 0})) + "]",
      "rx BINR2 [" + Hex(Binr2Long(0x10, 12, {1, 0})) + "]",
      "rx BINR2 [" + Hex(Binr2Long(0x20, 14, {19, 0})) + "]"}},
};

class ControlSimTest : public ControlFormTest, public testing::WithParamInterface<SimCase> {};

// Against the simulator on a pseudo-terminal: in SYNC, with the port open, the buttons send
// nothing; in REC every command arrives as the receiver reads it.
TEST_P(ControlSimTest, CommandsReachTheReceiverOnlyWhileRecording) {
    const SimCase& c = GetParam();
    // The simulator runs on a pseudo-terminal at rate 5 and writes its log to sim.log; the first
    // line it prints is the terminal's device path.
    sim::test::SimProcess sim({"--pty", "--protocol", c.SimProtocol, "--rate", "5"},
                              Dir.filePath("sim.log").toStdString());
    const std::string device = sim.NextLine();
    ASSERT_FALSE(device.empty());
    SelectProtocol(c.Protocol);
    // Port entry 0 is relabelled with the device path, so starting Sync and Rec goes to the
    // simulator's terminal.
    Main->PortComboBox->setItemText(0, QString::fromStdString(device + " - pty"));
    SetTestValues();
    // Each call searches the whole log text as it stands, so a match may be anywhere in it.
    const auto logged = [&](const std::string& what) {
        return sim.Log().find(what) != std::string::npos;
    };

    Owner->Run->SearchTimer().setInterval(60000); // SYNC lasts while the buttons are pressed
    Main->SynchroButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Sync);
    ClickAllCommandButtons();
    // Half a second gives any command sent by mistake time to reach the log before its absence is
    // checked.
    test::Spin(500);
    Main->StopButtonClick(true);
    for (const std::string& what : c.Expected)
        EXPECT_FALSE(logged(what)) << what;

    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    ClickAllCommandButtons();
    // The free line goes out after the eight buttons, matching its place at the end of the
    // expected list; BINR2 gets no free line because its send button is disabled.
    if (c.Protocol == kProtocolNmea) {
        for (const char* line : {"PONAV,,,,,33", "hello"}) {
            Control->SendEdit->setText(line);
            Control->SendButton->click();
        }
    } else if (c.Protocol == kProtocolBinr) {
        Control->SendEdit->setText("A00507");
        Control->SendButton->click();
    }
    for (const std::string& what : c.Expected)
        EXPECT_TRUE(RunUntil([&] { return logged(what); }, 3000)) << what << "\n" << sim.Log();
    // An empty message label means no command was refused.
    EXPECT_TRUE(Control->MessageLabel->text().isEmpty());
    Main->StopButtonClick(true);
}

// The legend names each instance, for example
// Protocols/ControlSimTest.CommandsReachTheReceiverOnlyWhileRecording/Nmea.
INSTANTIATE_TEST_SUITE_P(Protocols, ControlSimTest, testing::ValuesIn(kSimCases),
                         [](const testing::TestParamInfo<SimCase>& info) {
                             return std::string(info.param.Legend);
                         });

TEST_F(ControlFormTest, ButtonsSendTheControlsValuesOnlyInRec) {
    FakeLink* link = UseFakeLink();
    SelectProtocol(kProtocolBinr);
    SetTestValues();
    // Every state but Rec is tried, and across all five not one frame may be sent.
    for (const ActionState state : {ActionState::Stop, ActionState::Play, ActionState::Pause,
                                    ActionState::Sync, ActionState::Ff}) {
        Main->SetActionState(state);
        ClickAllCommandButtons();
    }
    EXPECT_TRUE(link->Sent.empty());

    Main->SetActionState(ActionState::Rec);
    ClickAllCommandButtons();
    ASSERT_EQ(link->Sent.size(), 8u);
    // DLE, identifier, body, then the CRC trailer and DLE ETX.
    const std::vector<Bytes> starts = {{0x10, 0x01, 0x00, 0x01, 0x21, 0x01, 0x00, 0x01},
                                       {0x10, 0x0D, 0x02, 0x1E},
                                       {0x10, 0x0D, 0x03, 0x0F, 0x64, 0x00, 0x00},
                                       {0x10, 0x0D, 0x03, 0x7F, 0x64, 0x2C, 0x01},
                                       {0x10, 0x0D, 0x04, 0x00, 0x00, 0x20, 0x40},
                                       {0x10, 0xD7, 0x02, 0x05},
                                       {0x10, 0xD7, 0x07, 0x07, 0x00},
                                       {0x10, 0xD7, 0x08, 0x33, 0x00}};
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes& sent = link->Sent[i];
        // Only the start of each frame is compared, and the frame must be at least six bytes
        // longer than that start.
        ASSERT_GE(sent.size(), starts[i].size() + 6);
        EXPECT_EQ(Bytes(sent.begin(), sent.begin() + static_cast<long>(starts[i].size())),
                  starts[i]);
    }
}

TEST_F(ControlFormTest, FreeLineSendsInEveryStateAndRefusalsAreShown) {
    FakeLink* link = UseFakeLink();
    Main->SetActionState(ActionState::Stop);
    // The free line goes out even in Stop, wrapped with "$", its checksum and CR LF.
    Control->SendEdit->setText("PORST,W");
    Control->SendButton->click();
    ASSERT_EQ(link->Sent.size(), 1u);
    EXPECT_EQ(link->Sent[0], Text("$PORST,W*31\r\n"));

    // A filter without digits is no number: nothing goes out, and the panel says why.
    Main->SetActionState(ActionState::Rec);
    // An empty filter is refused, so the count of sent frames stays at one.
    Control->FilterMaskEdit->setText("");
    Control->FilterSpeedButton->click();
    EXPECT_EQ(link->Sent.size(), 1u);
    EXPECT_EQ(Control->MessageLabel->text(), "Dynamic filter is not a number");

    SelectProtocol(kProtocolBinr);
    // A line starting with byte 0x10 is refused with a message naming that byte, and nothing is
    // sent.
    Control->SendEdit->setText("1001");
    Control->SendButton->click();
    EXPECT_EQ(link->Sent.size(), 1u);
    EXPECT_EQ(Control->MessageLabel->text(), "Message 10 cannot be sent");
    Control->SendEdit->setText("0E");
    Control->SendButton->click();
    ASSERT_EQ(link->Sent.size(), 2u);
    // Two hex digits, message 0E with no body, become eight bytes once the panel adds its framing,
    // and the earlier refusal message is cleared.
    EXPECT_EQ(link->Sent[1], (Bytes{0x10, 0x0E, 0x10, 0xFF, 0xCE, 0xE1, 0x10, 0x03}));
    EXPECT_TRUE(Control->MessageLabel->text().isEmpty());
}

TEST_F(ControlFormTest, SendLineFollowsTheProtocol) {
    // Before any protocol is chosen the label has a colon and different spacing from the one the
    // NMEA case below sets.
    EXPECT_EQ(Control->BeginSendLabel->text(), "NMEA Send:    $");
    EXPECT_EQ(Control->EndSendLabel->text(), "*XX");
    const struct {
        int Protocol;
        const char* Begin;
        const char* End;
        bool Enabled;
        int MaxLength;
    } kCases[] = {
        {kProtocolBinr, "BINR Send    10", "1003", true, 255},
        {kProtocolBinr2, "BINR2 Send  ", "", false, 255},
        {kProtocolNmea, "NMEA Send    $", "*XX", true, 73},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Protocol);
        // Text is put in before each switch so the check below shows that a switch clears the
        // line.
        Control->SendEdit->setText("0D");
        SelectProtocol(c.Protocol);
        EXPECT_EQ(Control->BeginSendLabel->text(), c.Begin);
        EXPECT_EQ(Control->EndSendLabel->text(), c.End);
        EXPECT_TRUE(Control->SendEdit->text().isEmpty());
        EXPECT_EQ(Control->SendButton->isEnabled(), c.Enabled);
        EXPECT_EQ(Control->SendEdit->maxLength(), c.MaxLength);
        EXPECT_FALSE(SendTextIsRed());
    }
    // An NMEA line longer than its limit cannot be put in.
    Control->SendEdit->setText(QString(100, 'A'));
    EXPECT_EQ(Control->SendEdit->text().size(), 73);
}

TEST_F(ControlFormTest, BinrKeysAreHexDigitsAndTheButtonWaitsForWholeBytes) {
    FakeLink* link = UseFakeLink();
    SelectProtocol(kProtocolBinr);
    QLineEdit* edit = Control->SendEdit;

    // A lowercase key comes out uppercase; one hex digit is not a whole byte, so sending is
    // disabled and the text turns red.
    Key(edit, Qt::Key_E, "e");
    EXPECT_EQ(edit->text(), "E");
    EXPECT_FALSE(Control->SendButton->isEnabled());
    EXPECT_TRUE(SendTextIsRed());
    // A non-hex letter and a space are dropped.
    Key(edit, Qt::Key_G, "g");
    Key(edit, Qt::Key_Space, " ");
    EXPECT_EQ(edit->text(), "E");
    Key(edit, Qt::Key_0, "0");
    EXPECT_EQ(edit->text(), "E0");
    EXPECT_TRUE(Control->SendButton->isEnabled());
    EXPECT_FALSE(SendTextIsRed());
    Key(edit, Qt::Key_Backspace, "\b");
    EXPECT_EQ(edit->text(), "E");
    EXPECT_FALSE(Control->SendButton->isEnabled());
    EXPECT_TRUE(SendTextIsRed());

    // Enter sends the line as it stands ("0E": message 0E without a body).
    edit->setText("0");
    Key(edit, Qt::Key_E, "e");
    // Return sends what stands in the line and leaves the line as it was.
    Key(edit, Qt::Key_Return, "\r");
    ASSERT_EQ(link->Sent.size(), 1u);
    EXPECT_EQ(Bytes(link->Sent[0].begin(), link->Sent[0].begin() + 2), (Bytes{0x10, 0x0E}));
    EXPECT_EQ(edit->text(), "0E");
}

TEST_F(ControlFormTest, NmeaTakesEveryKeyAndThePortOnlyDigits) {
    FakeLink* link = UseFakeLink();
    // Under NMEA the keys go in as typed, lowercase kept.
    Key(Control->SendEdit, Qt::Key_P, "p");
    Key(Control->SendEdit, Qt::Key_Comma, ",");
    EXPECT_EQ(Control->SendEdit->text(), "p,");
    EXPECT_TRUE(Control->SendButton->isEnabled());

    QLineEdit* port = Control->Edit_TCPclientPort;
    port->clear();
    // The port field takes digits only, and Return there sends nothing over the link.
    Key(port, Qt::Key_A, "a");
    Key(port, Qt::Key_5, "5");
    Key(port, Qt::Key_Return, "\r"); // confirms nothing and sends nothing
    EXPECT_EQ(port->text(), "5");
    EXPECT_TRUE(link->Sent.empty());
}

TEST_F(ControlFormTest, RepeatSendsTheLineUntilStopped) {
    FakeLink* link = UseFakeLink();
    EXPECT_TRUE(Control->BitBtn_CommandRepeat->isVisibleTo(Control));
    // A 20 ms interval lets two sends arrive well within the 3 s wait.
    Control->Timer_CmdRepeat->setInterval(20);
    Control->BitBtn_CommandRepeat->click();
    EXPECT_EQ(Control->BitBtn_CommandRepeat->text(), "&Stop");
    // An empty NMEA line is a bare "$" with its checksum.
    ASSERT_TRUE(RunUntil([&] { return link->Sent.size() >= 2; }, 3000));
    EXPECT_EQ(link->Sent[0], Text("$*00\r\n"));
    EXPECT_EQ(link->Sent[1], Text("$*00\r\n"));

    Control->BitBtn_CommandRepeat->click();
    EXPECT_EQ(Control->BitBtn_CommandRepeat->text(), "&Repeat");
    // After Stop nothing more arrives within 100 ms, about five intervals.
    const size_t sent = link->Sent.size();
    test::Spin(100);
    EXPECT_EQ(link->Sent.size(), sent);
}

// The relay takes what a local source sends into the serial port, and after a silence of more
// than 2 s it connects again.
TEST_F(ControlFormTest, RelayCopiesSourceBytesIntoThePortAndReconnectsAfterSilence) {
    // The run's link is opened on the terminal's slave side, and pty.Read returns what the relay
    // wrote there.
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    LinkSettings port;
    port.PortName = pty.SlavePath;
    port.Baud = 115200;
    ASSERT_TRUE(Owner->Run->Link().Open(port));
    QTcpServer server;
    // The server listens on a free localhost port whose number goes into the relay's port field.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    Control->Edit_TCPclientPort->setText(QString::number(server.serverPort()));

    Control->BitBtn_TCP->click();
    EXPECT_EQ(Control->BitBtn_TCP->text(), "&Disconnect");
    ASSERT_TRUE(RunUntil([&] { return server.hasPendingConnections(); }, 3000));
    QTcpSocket* first = server.nextPendingConnection();
    // More than one poll takes.
    const Bytes burst = test::Pattern(20000);
    first->write(reinterpret_cast<const char*>(burst.data()), static_cast<qint64>(burst.size()));
    // The whole burst must come back through the port within 5 s, byte for byte.
    EXPECT_EQ(pty.Read(burst.size(), 5000), burst);

    // The timer starts once the burst is through; 1800 ms, below the 2 s silence, leaves room for
    // timing slack.
    QElapsedTimer silence;
    silence.start();
    ASSERT_TRUE(RunUntil([&] { return server.hasPendingConnections(); }, 5000));
    EXPECT_GE(silence.elapsed(), 1800);
    // The relay closes the first socket when it reconnects.
    EXPECT_TRUE(
        RunUntil([&] { return first->state() == QAbstractSocket::UnconnectedState; }, 2000));
    QTcpSocket* second = server.nextPendingConnection();
    const Bytes more = Text("again");
    second->write(reinterpret_cast<const char*>(more.data()), static_cast<qint64>(more.size()));
    EXPECT_EQ(pty.Read(more.size(), 3000), more);
    EXPECT_TRUE(Control->RelayConnected());

    // Disconnecting also stops the relay's timer.
    Control->BitBtn_TCP->click();
    EXPECT_EQ(Control->BitBtn_TCP->text(), "&Connect");
    EXPECT_FALSE(Control->Timer_TCP->isActive());
}

TEST_F(ControlFormTest, RelayPortTexts) {
    // Not a number, or no port: said in the panel, and the relay stays off.
    for (const char* text : {"", "52oo1", "0", "70000"}) {
        SCOPED_TRACE(text);
        Control->Edit_TCPclientPort->setText(text);
        Control->BitBtn_TCP->click();
        EXPECT_FALSE(Control->RelayConnected());
        EXPECT_EQ(Control->BitBtn_TCP->text(), "&Connect");
        EXPECT_FALSE(Control->Timer_TCP->isActive());
        EXPECT_FALSE(Control->MessageLabel->text().isEmpty());
    }
    // A port nobody listens on: connected as far as the panel goes, retrying without a word.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 unused = probe.serverPort();
    probe.close();
    Control->Edit_TCPclientPort->setText(QString::number(unused));
    Control->BitBtn_TCP->click();
    // 300 ms lets the connection attempts fail before the panel is checked.
    test::Spin(300);
    EXPECT_TRUE(Control->RelayConnected());
    EXPECT_EQ(Control->BitBtn_TCP->text(), "&Disconnect");
    EXPECT_TRUE(Control->MessageLabel->text().isEmpty());
    EXPECT_TRUE(Control->Timer_TCP->isActive());
}

} // namespace
} // namespace veltrano
