// How runs end: a stopped playback still ending never ends the recording or synchronisation
// started after it, a receiver that goes away (the serial device hangs up, the TCP server
// closes) ends the recording at once with every byte received on disk and ends a
// synchronisation, and a device path that does not exist is named as such.
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/control/control_form.h"
#include "io/link_test_support.h"
#include "owner_fixture.h"

namespace veltrano {
namespace {

using test::RunUntil;

constexpr int kBaud115200Index = 5;

class RunEndTest : public test::OwnerTest {
protected:
    void SetUp() override {
        test::OwnerTest::SetUp();
        Main->BaudComboBox->setCurrentIndex(kBaud115200Index);
        // Lost links end the recording here instead of searching the receiver again.
        Owner->ControlForm->ResynchronizeCheckBox->setChecked(false);
    }
    std::vector<uint8_t> RecordBytes() const {
        return test::ReadBytes(Path(Main->FileLabel->text()));
    }
};

TEST_F(RunEndTest, StoppedPlaybackStillEndingLeavesTheNextRunGoing) {
    UseFakeLink();
    struct Case {
        const char* Legend;
        std::function<void()> Start;
        ActionState State;
    };
    const Case cases[] = {
        {"record", [&] { Main->RecordButtonClick(true); }, ActionState::Rec},
        {"synchronise", [&] { Main->SynchroButtonClick(true); }, ActionState::Sync},
    };
    SelectProtocol(kProtocolBinr2);
    test::WriteBytes(Path("run.b2"), test::SampleHead("demo.b2", 500000));
    // Only the end of the playback may end the synchronisation, not its own search.
    Owner->Run->SearchTimer().setInterval(60000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Legend);
        Main->FileLabel->setText("run.b2");
        Main->PlayButtonClick(true);
        ASSERT_TRUE(RunUntil([&] { return Owner->Run->ReceivedBytes() > 500; }));
        Main->StopButtonClick(true);
        ASSERT_TRUE(Owner->Run->PlaybackRunning()); // it pauses before it closes its file
        RunUntil([] { return false; }, 50);
        c.Start();
        ASSERT_EQ(Owner->Run->State(), c.State);
        ASSERT_TRUE(RunUntil([&] { return !Owner->Run->PlaybackRunning(); }));
        RunUntil([] { return false; }, 50);
        EXPECT_EQ(Owner->Run->State(), c.State);
        Main->StopButtonClick(true);
    }
}

TEST_F(RunEndTest, SerialDeviceThatHangsUpEndsTheRecordingWithEveryByteOnDisk) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    Main->UseDevicePath(QString::fromStdString(pty.SlavePath));
    Main->FileLabel->setText("lost.nme");
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    const std::vector<uint8_t> bytes = test::SampleHead("demo_nmea.nme", 20000);
    ASSERT_TRUE(pty.WriteAll(bytes));
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->ReceivedBytes() == bytes.size(); }, 5000));

    pty.CloseMaster();
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->State() == ActionState::Stop; }, 1500));
    EXPECT_EQ(Main->InfoLabel->text(), "Connection lost");
    EXPECT_FALSE(Owner->Run->Link().IsOpen());
    EXPECT_EQ(RecordBytes(), bytes);
}

TEST_F(RunEndTest, SerialDeviceThatHangsUpEndsTheSynchronisation) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    Main->UseDevicePath(QString::fromStdString(pty.SlavePath));
    // Only the loss may end it, not the search giving up.
    Owner->Run->SearchTimer().setInterval(60000);
    Main->SynchroButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Sync);

    pty.CloseMaster();
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->State() == ActionState::Stop; }, 1500));
    EXPECT_EQ(Main->InfoLabel->text(), "Connection lost");
    EXPECT_EQ(Main->DeviceLabel->text(), "unknown");
    EXPECT_FALSE(Owner->Run->Link().IsOpen());
}

TEST_F(RunEndTest, TcpServerThatClosesEndsTheRecordingWithEveryByteItSentOnDisk) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    test::SelectTcpEntry(*Main, server.serverPort());
    ASSERT_EQ(Main->SelectedPortName(), "TCP");
    Main->FileLabel->setText("lost.nme");
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    ASSERT_TRUE(server.waitForNewConnection(2000));
    QTcpSocket* peer = server.nextPendingConnection();

    // Far more than the link takes in one poll: most of it is still unread when the server
    // has gone.
    const std::vector<uint8_t> bytes = test::SampleHead("demo_nmea.nme", 300000);
    peer->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // The server takes the program's start commands first: a socket closed with unread data
    // resets the connection, and the reset throws away what the program had not read yet.
    RunUntil([&] { return peer->bytesToWrite() == 0; });
    peer->readAll();
    peer->disconnectFromHost();
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->State() == ActionState::Stop; }, 5000));
    EXPECT_EQ(Main->InfoLabel->text(), "Connection lost");
    EXPECT_EQ(Owner->Run->ReceivedBytes(), bytes.size());
    EXPECT_EQ(RecordBytes(), bytes);
}

TEST_F(RunEndTest, DevicePathThatDoesNotExistIsNamed) {
    const QString path = "/dev/veltrano-no-such-port";
    Main->UseDevicePath(path);
    struct Case {
        const char* Legend;
        std::function<void()> Start;
    };
    const Case cases[] = {
        {"synchronise", [&] { Main->SynchroButtonClick(true); }},
        {"record", [&] { Main->RecordButtonClick(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Legend);
        Main->InfoLabel->clear();
        c.Start();
        EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
        EXPECT_EQ(Main->InfoLabel->text(), "No device " + path);
    }
    EXPECT_EQ(Main->DeviceLabel->text(), "unknown");
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList());
}

} // namespace
} // namespace veltrano
