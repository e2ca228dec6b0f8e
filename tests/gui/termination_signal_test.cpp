// The whole program under a termination signal: it plays a recording given at start, gets
// SIGTERM, SIGINT or SIGHUP, and ends as a closed window ends it: exit status 0, the NMEA file
// ending in a whole line, the settings saved. And a recording under SIGTERM: the record file
// holds every byte received, the NMEA file beside it ends in a whole line.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/types.h>

#include "io/termination_signals.h"
#include "owner_fixture.h"

namespace veltrano {
namespace {

using test::RunUntil;

class TerminationSignalTest : public testing::TestWithParam<int> {};

TEST_P(TerminationSignalTest, ProgramClosesItsWindowSavesAndExitsNormally) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    // Several copies, so that the signal comes while the recording still plays.
    const std::vector<uint8_t> demo = test::ReadBytes(std::string(VELTRANO_SAMPLES) + "/demo.b2");
    std::vector<uint8_t> recording;
    for (int copy = 0; copy < 10; ++copy)
        recording.insert(recording.end(), demo.begin(), demo.end());
    test::WriteBytes(folder + "/demo.b2", recording);
    const std::string settings = "[Checked]\r\nPositionCheckBox=1\r\n";
    test::WriteBytes(folder + "/veltrano.ini", {settings.begin(), settings.end()});

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(VELTRANO_PROGRAM, {dir.filePath("demo.b2")});
    ASSERT_TRUE(program.waitForStarted(5000));
    const std::string nmea = folder + "/demo.nme";
    ASSERT_TRUE(RunUntil(
        [&] {
            return QFileInfo(QString::fromStdString(nmea)).size() > 0 ||
                   program.state() != QProcess::Running;
        },
        20000));
    ASSERT_EQ(program.state(), QProcess::Running);

    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), GetParam()), 0);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(test::Text(test::ReadBytes(nmea)).ends_with("\r\n"));
    const std::string saved = test::Text(test::ReadBytes(folder + "/veltrano.ini"));
    EXPECT_NE(saved.find("PositionCheckBox=1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("BaudComboBox="), std::string::npos) << saved;
}

class RecordingSignalTest : public test::OwnerTest {};

TEST_F(RecordingSignalTest, SigtermWhileRecordingEndsTheFilesWhole) {
    test::FakeLink& link = UseFakeLink();
    SelectProtocol(kProtocolBinr2);
    Main->FileLabel->setText("site.b2");
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    ASSERT_TRUE(link.IsOpen());
    const std::string name = std::string("site") + kStamp + ".b2";
    ASSERT_EQ(Main->FileLabel->text().toStdString(), name);

    // As the program wires it: the signal closes the main window on the event loop.
    TerminationSignals termination([this](int) { Owner->TerminationRequested(); });
    ASSERT_TRUE(termination.Installed());
    const std::vector<uint8_t> bytes = test::SampleHead("demo.b2", 200000);
    Feed({bytes.begin(), bytes.begin() + 120000}, 4096);
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->State() == ActionState::Stop; }, 10000));

    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(test::ReadBytes(Path(QString::fromStdString(name))),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 120000));
    const std::string nmea = test::Text(test::ReadBytes(Path("site" + QString(kStamp) + ".nme")));
    EXPECT_NE(nmea.find("GGA,"), std::string::npos);
    EXPECT_TRUE(nmea.ends_with("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "Term"
                                                : info.param == SIGINT ? "Int"
                                                                       : "Hup");
                         });

} // namespace
} // namespace veltrano
