// The main window driven through its handlers: playback through the real thread, the state
// table, step mode, recording with a fixed clock and a fake link, dispatch and counters.
#include <QFile>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "core/panels/position_texts.h"
#include "core/protocols/frame_builder.h"
#include "core/rtcm/rtcm3.h"
#include "fake_link.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/control/control_form.h"
#include "gui/panels/position_form.h"
#include "gui/panels/profile_form.h"
#include "gui/panels/satellites_form.h"
#include "gui/panels/snr_form.h"
#include "gui/panels/statistic_form.h"
#include "gui/plot/visual_form.h"
#include "gui_test_support.h"
#include "io/output_file.h"
#include "owner_fixture.h"
#include "support/make_time.h"

namespace veltrano {
namespace {

using test::RunUntil;

using test::FakeLink;

// Recording starts at 2017-10-23 10:<minute>:07.
std::tm FixedTime(int minute) {
    return test::MakeTime(2017, 10, 23, 10, minute, 7);
}

// Fixture for the main window: on top of OwnerTest it routes the link through a FakeLink and pins
// the owner's clock, so recordings get predictable names and every frame sent can be inspected.
class MainFormTest : public test::OwnerTest {
protected:
    void SetUp() override {
        OwnerTest::SetUp();
        // Tests read Link->Sent and Link->Opened after a press, and set Link->OpenSucceeds before
        // one, to control what the recording sees.
        Link = &UseFakeLink();
        // The lambda reads Minute at each call, not at SetUp: with Minute at 15 the clock gives
        // 10:15:07 and a recording is stamped _20171023_101507; setting Minute to 16 before the
        // next Record gives _101607.
        Owner->Clock = [this] { return FixedTime(Minute); };
    }
    // Enabled state of the controls of the state table, in its column order.
    std::string Controls() const {
        std::string s;
        for (QWidget* w : std::initializer_list<QWidget*>{
                 Main->SynchroButton, Main->EjectButton, Main->PlayButton, Main->RewindButton,
                 Main->PauseButton, Main->StopButton, Main->RecordButton, Main->ProtComboBox,
                 Main->PortComboBox, Main->BaudComboBox})
            s += w->isEnabled() ? '1' : '0';
        return s;
    }
    // Hands the text's bytes straight to the run's Incoming, as a link or playback would deliver
    // them; nothing is appended, so the caller supplies the line ending.
    void Feed(std::string_view text) {
        Owner->Run->Incoming(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    FakeLink* Link = nullptr;
    // Minute of the fixed clock; only the clock lambda reads it.
    int Minute = 15;
};

// One playback per protocol: Sample is copied from the samples under FileName, and Protocol is the
// combo index the program must select from that name.
struct PlaybackCase {
    const char* Legend;
    const char* Sample;
    const char* FileName;
    ProtocolKind Protocol;
};

// Makes gtest print only the legend for a failing case instead of the struct's raw bytes.
void PrintTo(const PlaybackCase& c, std::ostream* out) {
    *out << c.Legend;
}

class PlaybackTest : public MainFormTest, public testing::WithParamInterface<PlaybackCase> {};

// What the program must show and write, from the core decoders and writer fed the same bytes.
struct Expected {
    // One per -1 from a binary decoder or per rejected NMEA sentence.
    uint32_t Errors = 0;
    std::string Device;
    PositionTexts Position;
    // Set once any solution message has been decoded; the position texts mean nothing without it.
    bool HasSolution = false;
};

// Feeds the bytes one at a time into fresh decoders and an NmeaFileWriter; only the decoder for
// the given protocol is ever fed, and for NMEA input no file is opened, so nothing is written to
// nmeaPath.
Expected Reference(const std::vector<uint8_t>& bytes, ProtocolKind protocol,
                   const std::string& nmeaPath) {
    Expected e;
    auto nmea = std::make_unique<NmeaReader>();
    auto binr = std::make_unique<BinrDecoder>();
    auto binr2 = std::make_unique<Binr2Decoder>();
    NmeaFileWriter writer;
    writer.SetOutput(std::make_unique<OutputFile>());
    if (protocol != kProtocolNmea) writer.OpenNmeaFile(nmeaPath);
    for (uint8_t b : bytes) {
        if (protocol == kProtocolBinr) {
            // FeedByte returns -1 on a bad frame and a message kind once a frame completes; each
            // -1 counts as one error.
            const int r = binr->FeedByte(b);
            if (r == -1) ++e.Errors;
            if (r == kBinrSatellitesMessage) writer.WriteBinrGsv(*binr);
            if (r == kBinrVersionMessage) {
                e.Device = binr->Version().VersionText.data();
                writer.WriteBinrVersion(*binr);
            }
            // A solution produces GGA, RMC, GSA and RMS in that order; the byte comparison of the
            // NMEA files only holds if the program writes the same sentences in the same order.
            if (r == kBinrPvtMessage) {
                writer.WriteBinrGga(*binr);
                writer.WriteBinrRmc(*binr);
                writer.WriteBinrGsa(*binr);
                writer.WriteBinrRms(*binr);
                e.Position = BinrPositionTexts(*binr);
                e.HasSolution = true;
            }
        } else if (protocol == kProtocolBinr2) {
            const int r = binr2->FeedByte(b);
            if (r == -1) ++e.Errors;
            if (r == kBinr2SatellitesMessage) writer.WriteBinr2Gsv(*binr2);
            if (r == kBinr2VersionMessage) {
                const Binr2Version& v = binr2->Version();
                // The device line is "name major.minor build"; snprintf cuts anything past 95
                // characters rather than overflowing.
                char text[96];
                std::snprintf(text, sizeof text, "%s %s.%s %s", v.DeviceName.data(),
                              v.VersionMajor.data(), v.VersionMinor.data(), v.BuildText.data());
                e.Device = text;
                writer.WriteBinr2Version(*binr2);
            }
            // In BINR2 the time message is the one that carries the solution.
            if (r == kBinr2TimeMessage) {
                writer.WriteBinr2Gga(*binr2);
                writer.WriteBinr2Rmc(*binr2);
                writer.WriteBinr2Gsa(*binr2);
                writer.WriteBinr2Rms(*binr2);
                e.Position = Binr2PositionTexts(*binr2);
                e.HasSolution = true;
            }
        } else {
            const int k = nmea->FeedByte(b);
            if (k == kSentenceRejected) ++e.Errors;
            // GNS always updates the position; GGA only while no GNS has been seen; RMC only while
            // neither GGA nor GNS has been seen. After the first GGA, later RMC sentences
            // therefore leave the position alone.
            const bool gga = k == kSentenceGga && nmea->GnsCount() == 0;
            const bool rmc = k == kSentenceRmc && nmea->GgaCount() == 0 && nmea->GnsCount() == 0;
            if (gga || rmc || k == kSentenceGns) {
                e.Position = NmeaPositionTexts(*nmea, false);
                e.HasSolution = true;
            }
        }
    }
    // Closing flushes the reference file so its bytes can be compared with the program's.
    writer.CloseNmeaFile();
    return e;
}

TEST_P(PlaybackTest, StartupFilePlaysFastToTheEndWithLabelsCountersAndNmeaFile) {
    const PlaybackCase& c = GetParam();
    // The first 60000 bytes of the sample: enough for solutions, short enough for fast play to
    // finish quickly.
    const std::vector<uint8_t> bytes = test::SampleHead(c.Sample, 60000);
    test::WriteBytes(Path(c.FileName), bytes);
    // The settings of the folder the program starts in open the position panel; those lying
    // beside the recording are not the user's and stay unread.
    const auto writeIni = [](const QString& path, const char* text) {
        QFile ini(path);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    };
    // The start folder's settings tick the position panel and the recording's folder's settings
    // untick it, so the checked box at the end shows which file was read.
    QTemporaryDir start;
    ASSERT_TRUE(start.isValid());
    writeIni(start.filePath("veltrano.ini"), "[Checked]\r\nPositionCheckBox=1\r\n");
    writeIni(Dir.filePath("veltrano.ini"), "[Checked]\r\nPositionCheckBox=0\r\n");
    QDir::setCurrent(start.path());

    // Opening a startup file starts fast play at once, selects the protocol from the name, and
    // makes the file's folder the current one, while settings still come from the start folder.
    Main->OpenStartupFile({Dir.filePath(c.FileName)});
    EXPECT_EQ(Owner->Run->State(), ActionState::Ff);
    EXPECT_EQ(Main->ProtComboBox->currentIndex(), c.Protocol);
    EXPECT_EQ(Main->FileLabel->text(), c.FileName);
    EXPECT_EQ(QDir::currentPath(), QDir(Dir.path()).canonicalPath());
    EXPECT_EQ(Main->SettingsFile(), QDir(start.path()).absoluteFilePath("veltrano.ini"));
    ASSERT_TRUE(Main->PositionCheckBox->isChecked());
    // Everything below needs the whole file to have been read.
    ASSERT_TRUE(WaitForStop());

    // Written beside run.nme, so both NMEA files come from the same bytes in the same folder.
    const Expected e = Reference(bytes, c.Protocol, Path("expected.nme"));
    EXPECT_EQ(Owner->Run->ReceivedBytes(), bytes.size());
    // 60000 bytes / 1024 = 58.59, shown with one decimal as 58.6 kB.
    EXPECT_EQ(Main->ReceiveBytesLabel->text(), "58.6 kB");
    EXPECT_EQ(Main->ErrorBytesLabel->text(), QString::number(e.Errors));
    // Over before the window is looked at: the info line says how to see the panels move.
    EXPECT_EQ(Main->InfoLabel->text(), "Press Play to watch it at the receiver's pace");
    EXPECT_EQ(Main->ActionLabel->text(), "STOP");
    // After the end of the file: only Pause and Stop are disabled.
    EXPECT_EQ(Controls(), "1111001111");
    ASSERT_TRUE(e.HasSolution);
    const TPositionForm& position = *Owner->PositionForm;
    EXPECT_EQ(position.UTCLabel->text().toStdString(), e.Position.Utc.Text);
    EXPECT_EQ(position.LatLabel->text().toStdString(), e.Position.Lat.Text);
    EXPECT_EQ(position.StatusLabel->text().toStdString(), e.Position.Status.Text);
    // NMEA input writes no NMEA file, and the reference opened none either.
    if (c.Protocol == kProtocolNmea) {
        EXPECT_FALSE(QFile::exists(Dir.filePath("expected.nme")));
        return;
    }
    EXPECT_EQ(Main->DeviceLabel->text().toStdString(), e.Device);
    EXPECT_FALSE(Owner->Pipe.NmeaFile.IsOpen());
    const auto written = test::ReadBytes(Path("run.nme"));
    // Over 1000 bytes, so the equality below cannot pass with two empty files.
    EXPECT_GT(written.size(), 1000u);
    EXPECT_EQ(written, test::ReadBytes(Path("expected.nme")));
}

// Test names come from each Legend, e.g. Protocols/PlaybackTest.Startup…/binr2.
INSTANTIATE_TEST_SUITE_P(
    Protocols, PlaybackTest,
    testing::Values(PlaybackCase{"binr2", "demo.b2", "run.b2", kProtocolBinr2},
                    PlaybackCase{"binr", "demo.dat", "run.dat", kProtocolBinr},
                    PlaybackCase{"nmea", "demo_nmea.nme", "run.nme", kProtocolNmea}),
    [](const testing::TestParamInfo<PlaybackCase>& info) { return info.param.Legend; });

TEST_F(MainFormTest, PlayingAMissingFileShowsFileOpenErrorAndChangesNothingElse) {
    // Set beforehand to show that a failed open leaves the error counter as it was.
    Main->ErrorBytesLabel->setText("7");
    Main->FileLabel->setText("missing.b2");
    Main->PlayButtonClick(true);
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
    EXPECT_EQ(Main->InfoLabel->text(), "File open error");
    EXPECT_EQ(Main->ErrorBytesLabel->text(), "7");
    EXPECT_FALSE(Owner->Run->PlaybackRunning());
}

TEST_F(MainFormTest, TransportHandlersFollowTheStateTable) {
    SelectProtocol(kProtocolBinr2);
    // Long enough that fast play cannot reach the end during the steps, even on a busy machine.
    std::vector<uint8_t> recording;
    // Eight copies of 500000 bytes, 4000000 in all.
    const std::vector<uint8_t> sample = test::SampleHead("demo.b2", 500000);
    for (int i = 0; i < 8; ++i)
        recording.insert(recording.end(), sample.begin(), sample.end());
    test::WriteBytes(Path("run.b2"), recording);
    Main->FileLabel->setText("run.b2");
    // Record is off until a port list arrives, and Pause and Stop are off while stopped.
    EXPECT_EQ(Controls(), "1111000111"); // at start Record waits for the port list

    struct Step {
        const char* Legend;
        std::function<void()> Press;
        ActionState State;
        const char* Controls;
        const char* Title;
        // When false, the next press comes at once, without spinning the event loop in between.
        bool RunAfter = true; // let the playback run a moment before the next press
    };
    const Step steps[] = {
        {"play", [&] { Main->PlayButtonClick(true); }, ActionState::Play, "0001110000",
         "VELTRANO - PLAY"},
        {"fast", [&] { Main->RewindButtonClick(true); }, ActionState::Ff, "0010110000",
         "VELTRANO - FF"},
        {"pause", [&] { Main->PauseButtonClick(true); }, ActionState::Pause, "0011010000",
         "VELTRANO - PAUSE"},
        {"fast again", [&] { Main->RewindButtonClick(true); }, ActionState::Ff, "0010110000",
         "VELTRANO - FF"},
        // Back at normal pace, the block fast play read already plays out at the receiver's
        // pace; press Stop at once instead of waiting through it.
        {"play", [&] { Main->PlayButtonClick(true); }, ActionState::Play, "0001110000",
         "VELTRANO - PLAY", false},
        {"stop", [&] { Main->StopButtonClick(true); }, ActionState::Stop, "1111001111",
         "VELTRANO - STOP"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Legend);
        step.Press();
        EXPECT_EQ(Owner->Run->State(), step.State);
        EXPECT_EQ(Controls(), step.Controls);
        EXPECT_EQ(Main->windowTitle(), step.Title);
        // An always-false predicate just spins the event loop for about 20 ms, so the playback
        // thread actually advances between presses.
        if (step.RunAfter) RunUntil([] { return false; }, 20);
    }
    // Stopped before the end: no NMEA file stays open, and raw data is available again.
    EXPECT_FALSE(Owner->Pipe.NmeaFile.IsOpen());
    EXPECT_TRUE(Main->RawDataCheckBox->isEnabled());
    ASSERT_TRUE(WaitForStop());
    // The ending thread's progress is gone; what stays is why no NMEA file was written.
    EXPECT_EQ(Main->InfoLabel->text(), "No NMEA file written: the playback stopped before the end");
    // Fewer bytes than the recording, proving the Stop cut the run short and the end of file was
    // never reached.
    EXPECT_LT(Owner->Run->ReceivedBytes(), recording.size());
}

TEST_F(MainFormTest, StepModeAdvancesOneSolutionPerPlayUntilFastPlay) {
    SelectProtocol(kProtocolBinr2);
    Main->PositionCheckBox->setChecked(true);
    test::WriteBytes(Path("run.b2"), test::SampleHead("demo.b2", 200000));
    Main->FileLabel->setText("run.b2");
    // Play followed by Pause switches the run into step mode.
    Main->PlayButtonClick(true);
    Main->PauseButtonClick(true);
    EXPECT_TRUE(Owner->Run->StepMode);
    const QLabel* utc = Owner->PositionForm->UTCLabel;
    QString last = utc->text();
    // Each Play runs until the next solution, then the run returns to Pause on its own; the UTC
    // label must change each time.
    for (int solution = 0; solution < 3; ++solution) {
        SCOPED_TRACE(solution);
        Main->PlayButtonClick(true);
        ASSERT_EQ(Owner->Run->State(), ActionState::Play);
        ASSERT_TRUE(RunUntil([&] { return Owner->Run->State() == ActionState::Pause; }));
        EXPECT_TRUE(Owner->Run->StepMode);
        EXPECT_NE(utc->text(), last);
        last = utc->text();
        // About 30 ms of event loop while paused, to show that no further solution slips through.
        RunUntil([] { return false; }, 30);
        EXPECT_EQ(utc->text(), last); // nothing more arrives while paused
    }
    // Fast play leaves step mode and runs to the end, so all 200000 bytes are counted.
    Main->RewindButtonClick(true);
    EXPECT_FALSE(Owner->Run->StepMode);
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(Owner->Run->ReceivedBytes(), 200000u);
}

TEST_F(MainFormTest, NewRunWaitsForThePreviousPlaybackToEnd) {
    SelectProtocol(kProtocolBinr2);
    // Long enough that fast play is still busy after 20 ms even on a quick machine.
    const std::vector<uint8_t> demo = test::ReadBytes(std::string(VELTRANO_SAMPLES) + "/demo.b2");
    std::vector<uint8_t> bytes;
    for (int copy = 0; copy < 8; ++copy)
        bytes.insert(bytes.end(), demo.begin(), demo.end());
    test::WriteBytes(Path("run.b2"), bytes);
    Main->FileLabel->setText("run.b2");
    Main->RewindButtonClick(true);
    RunUntil([] { return false; }, 20);
    // Stop returns at once, while the thread is still finishing the block it had read.
    Main->StopButtonClick(true);
    ASSERT_TRUE(Owner->Run->PlaybackRunning()); // still finishing its block
    // The new fast play blocks until the old thread has ended, then starts from the beginning.
    Main->RewindButtonClick(true);              // waits for it, then starts a new run
    EXPECT_EQ(Owner->Run->State(), ActionState::Ff);
    ASSERT_TRUE(WaitForStop());
    // A full count shows the old thread's closing Stop did not end the new run.
    EXPECT_EQ(Owner->Run->ReceivedBytes(),
              bytes.size()); // the old thread's final Stop did not end this run
}

// A playback ended before the end of its file leaves the NMEA file there as it was: it may be
// the complete one of an earlier run.
TEST_F(MainFormTest, ClosingOrStoppingWhilePlayingStopsFirstAndKeepsTheNmeaFile) {
    SelectProtocol(kProtocolBinr);
    test::WriteBytes(Path("run.dat"), test::SampleHead("demo.dat", 400000));
    // A known, earlier NMEA file, which an interrupted run must leave byte for byte as it was.
    const std::string complete = "$GPGGA,complete\r\n";
    const std::vector<uint8_t> old(complete.begin(), complete.end());
    test::WriteBytes(Path("run.nme"), old);
    // Two ways to end a run; the close case has no note because the window is gone and its info
    // line is not checked.
    const struct {
        const char* Legend;
        std::function<void()> End;
        const char* Note; // on the info line, where the user stopped
    } kEnds[] = {
        {"stop", [&] { Main->StopButtonClick(true); },
         "NMEA file run.nme kept: the playback stopped before the end"},
        {"close", [&] { Main->close(); }, nullptr},
    };
    for (const auto& end : kEnds) {
        SCOPED_TRACE(end.Legend);
        Main->FileLabel->setText("run.dat");
        Main->RewindButtonClick(true);
        // Waits until the run is well into the 400000-byte file, so it is surely ended before the
        // end.
        RunUntil([&] { return Owner->Run->ReceivedBytes() > 50000; });
        end.End();
        EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
        EXPECT_FALSE(Owner->Pipe.NmeaFile.IsOpen());
        EXPECT_EQ(test::ReadBytes(Path("run.nme")), old);
        // No hidden files remain in the folder, so nothing half-written is left behind.
        EXPECT_EQ(QDir(Dir.path()).entryList({".*"}, QDir::Hidden | QDir::Files), QStringList());
        if (end.Note) {
            EXPECT_EQ(Main->InfoLabel->text(), end.Note);
        }
        // The thread must be gone before the next case starts a new run on the same files.
        ASSERT_TRUE(WaitForStop());
    }
}

// The NMEA start of a recording asks for the version as every command goes out: the same
// bytes, and shown in the control panel's send line.
TEST_F(MainFormTest, NmeaRecordingShowsItsVersionRequestInTheSendLine) {
    // The protocol is left as it is; the nme name selects the NMEA start of a recording.
    Main->FileLabel->setText("rgfile.nme");
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    ASSERT_FALSE(Link->Sent.empty());
    // The first frame sent must be byte for byte the one BuildNmeaCommand makes from "$POVER".
    EXPECT_EQ(Link->Sent.front(), *BuildNmeaCommand("$POVER"));
    // The send line shows the command without its leading '$'.
    EXPECT_EQ(Owner->ControlForm->SendEdit->text(), "POVER");
}

TEST_F(MainFormTest, RecordingNamesFilesByTheClockAndSendsStartAndEndCommands) {
    SelectProtocol(kProtocolBinr);
    // Only the part before " - " becomes the port name opened, here COM3.
    Main->PortComboBox->setItemText(0, "COM3 - test");
    // The test expects index 5 of the baud list to open the link at 115200.
    Main->BaudComboBox->setCurrentIndex(5);
    Main->FileLabel->setText("rgfile.dat");
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    // The clock stamp is inserted before the extension: rgfile.dat becomes
    // rgfile_20171023_101507.dat at 10:15:07.
    EXPECT_EQ(Main->FileLabel->text(), "rgfile_20171023_101507.dat");
    EXPECT_TRUE(QFile::exists(Dir.filePath("rgfile_20171023_101507.dat")));
    EXPECT_TRUE(Owner->Pipe.NmeaFile.IsOpen());
    EXPECT_EQ(Link->Opened.PortName, "COM3");
    EXPECT_EQ(Link->Opened.Baud, 115200);
    EXPECT_TRUE(Link->Opened.OddParity);
    EXPECT_EQ(Main->windowTitle(), "VELTRANO - COM3");
    EXPECT_EQ(Main->ActionLabel->text(), " REC");
    EXPECT_EQ(Main->InfoLabel->text(), "Wait...");
    EXPECT_TRUE(Main->ControlCheckBox->isEnabled());
    EXPECT_EQ(Controls(), "0000010000");
    // The expected start frames are the steps' frames for BINR, with empty frames skipped because
    // those steps send nothing.
    std::vector<Bytes> start;
    for (const CommandStep& s : StartRecordingCommands(kProtocolBinr, {true, false}, true))
        if (!s.Frame.empty()) start.push_back(s.Frame);
    EXPECT_EQ(Link->Sent, start);

    std::vector<uint8_t> stream;
    // Ten chunks of 100 bytes, each filled with its own index so misplaced chunks would show; 1000
    // bytes in all.
    for (int chunk = 0; chunk < 10; ++chunk) {
        std::vector<uint8_t> bytes(100, static_cast<uint8_t>(chunk));
        Owner->Run->Incoming(bytes.data(), bytes.size());
        stream.insert(stream.end(), bytes.begin(), bytes.end());
        // Every chunk in the first KiB closes and reopens the file, so it is all on disk.
        EXPECT_EQ(test::ReadBytes(Path("rgfile_20171023_101507.dat")), stream);
    }
    // 1000 / 1024 = 0.98, shown with one decimal as 1.0 kB.
    EXPECT_EQ(Main->ReceiveBytesLabel->text(), "1.0 kB");
    EXPECT_EQ(Main->InfoLabel->text(), "Receive...");

    // Cleared so that only what Stop sends remains to be compared.
    Link->Sent.clear();
    Main->ControlCheckBox->setChecked(true);
    Main->StopButtonClick(true);
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
    // With the control box ticked, Stop sends exactly one BINR frame, built from 0x0E with no
    // data.
    EXPECT_EQ(Link->Sent, (std::vector<Bytes>{*BuildBinrFrame(0x0E, {})}));
    EXPECT_FALSE(Link->IsOpen());
    EXPECT_FALSE(Owner->Pipe.NmeaFile.IsOpen());
    // Stop both unticks and disables the control box, so it cannot carry over into the next run.
    EXPECT_FALSE(Main->ControlCheckBox->isChecked());
    EXPECT_FALSE(Main->ControlCheckBox->isEnabled());
    // The NMEA file takes the same stamped base name as the recording.
    EXPECT_TRUE(QFile::exists(Dir.filePath("rgfile_20171023_101507.nme")));

    // Recording again from the stamped name replaces the stamp.
    Minute = 16;
    Main->RecordButtonClick(true);
    // The old stamp is replaced, not appended to: rgfile_20171023_101507 becomes
    // rgfile_20171023_101607.
    EXPECT_EQ(Main->FileLabel->text(), "rgfile_20171023_101607.dat");
    Main->StopButtonClick(true);
}

// A base station's RTCM 3: recorded as it comes, nothing asked of it, frames with a bad CRC
// counted as errors; no search, no debug data, no NMEA file, no panel changes.
TEST_F(MainFormTest, Rtcm3IsRecordedAsItComesWithBadFramesAsErrors) {
    SelectProtocol(kProtocolRtcm3);
    EXPECT_EQ(Main->ProtComboBox->currentText(), "RTCM3");
    // Selecting RTCM3 switches the file name to the rtcm3 extension.
    EXPECT_EQ(Main->FileLabel->text(), "rgfile.rtcm3");
    EXPECT_FALSE(Main->SynchroButton->isEnabled());
    EXPECT_FALSE(Main->RawDataCheckBox->isEnabled());
    Main->PortComboBox->setItemText(0, "COM3 - test");
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    EXPECT_TRUE(Link->Sent.empty());
    EXPECT_FALSE(Owner->Pipe.NmeaFile.IsOpen());

    // Two bytes that belong to no frame, ahead of the first one.
    std::vector<uint8_t> stream = {0x00, 0x42};
    AppendRtcm3Frame(stream, EncodeRtcm1005(Rtcm1005{.StationId = 12}));
    // Offset where the second frame starts; a bit of that frame is flipped below so its CRC fails.
    const size_t spoiled = stream.size();
    AppendRtcm3Frame(stream, EncodeRtcm1005(Rtcm1005{.StationId = 13}));
    stream[spoiled + 5] ^= 0x40;
    AppendRtcm3Frame(stream, EncodeRtcm1005(Rtcm1005{.StationId = 14}));
    // In two pieces, the cut inside a frame.
    Owner->Run->Incoming(stream.data(), 20);
    Owner->Run->Incoming(stream.data() + 20, stream.size() - 20);
    // Only the spoiled frame counts as an error.
    EXPECT_EQ(Main->ErrorBytesLabel->text(), "1");
    // The count of 3 matches the three frames appended.
    EXPECT_EQ(Owner->Pipe.Rtcm3Frames(), 3u);
    // Every byte is counted, the two leading ones included.
    EXPECT_EQ(Owner->Run->ReceivedBytes(), stream.size());
    EXPECT_FALSE(Owner->Pipe.Plot().HasPosition);

    Main->StopButtonClick(true);
    EXPECT_TRUE(Link->Sent.empty());
    // The file holds exactly what arrived, junk and the spoiled frame included.
    EXPECT_EQ(test::ReadBytes(Path("rgfile_20171023_101507.rtcm3")), stream);
    EXPECT_FALSE(QFile::exists(Dir.filePath("rgfile_20171023_101507.nme")));
    // Synchro stays disabled while RTCM3 is selected; switching back to NMEA enables it again.
    EXPECT_EQ(Controls(), "0111001111");
    SelectProtocol(kProtocolNmea);
    EXPECT_EQ(Controls(), "1111001111");
}

TEST_F(MainFormTest, RecordingThatCannotOpenItsLinkEndsInStop) {
    // The link's open fails, so the recording cannot start.
    Link->OpenSucceeds = false;
    Main->FileLabel->setText("rgfile.nme");
    Main->RecordButtonClick(true);
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
    // The stamp is already in the name although the recording never started.
    EXPECT_EQ(Main->FileLabel->text(), "rgfile_20171023_101507.nme");
    EXPECT_TRUE(Link->Sent.empty());
}

TEST_F(MainFormTest, FailedReopenStopsTheRecordingAndWritesNothingMore) {
    Main->FileLabel->setText("rec.nme");
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    const QString name = Main->FileLabel->text();
    // The first sentence is written while the file is still in place.
    Feed("$GPTXT,first*00\r\n");
    // The file is taken away: a folder of the same name stands where it was.
    ASSERT_TRUE(QFile::remove(Dir.filePath(name)));
    ASSERT_TRUE(QDir(Dir.path()).mkdir(name));
    Feed("$GPTXT,second*00\r\n");
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
    // The reason is the system's own.
    EXPECT_EQ(Main->InfoLabel->text(), "File write error: Is a directory");
    // After the stop, further bytes are not counted.
    const uint64_t counted = Owner->Run->ReceivedBytes();
    Feed("$GPTXT,third*00\r\n");
    EXPECT_EQ(Owner->Run->ReceivedBytes(), counted);
}

TEST_F(MainFormTest, ChunksInStopChangeNothing) {
    const std::string gga = "$GPGGA,093123.00,4805.26,N,01132.57,E,1,08,0.9,520.0,M,,M,,*00\r\n";
    // A complete GGA arriving while stopped: no bytes are counted and nothing is decoded.
    Feed(gga);
    EXPECT_EQ(Owner->Run->ReceivedBytes(), 0u);
    EXPECT_EQ(Main->ErrorBytesLabel->text(), "0");
    EXPECT_EQ(Owner->Pipe.Nmea().GgaCount(), 0u);
}

TEST_F(MainFormTest, NmeaVersionSentenceSetsTheDeviceLabel) {
    struct Case {
        const char* Legend;
        const char* Sentence;
        const char* Device;
        bool RawDataEnabled;
    };
    // Four digits split as 01.23; two digits give "01." with an empty minor part; six fields add
    // the boot version and enable raw data.
    const Case cases[] = {
        {"four fields", "$ALVER,ZRK,SIMRX,0123", "SIMRX 01.23", false},
        {"short version", "$ALVER,ZRK,SIMRX,01", "SIMRX 01.", false},
        {"six fields", "$ALVER,ZRK,SIMRX,0305,BOOT,0102", "SIMRX 03.05  BOOT 01.02", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Legend);
        // Reset for each case, so a previous case's enabled box or state cannot carry over.
        Main->RawDataCheckBox->setEnabled(false);
        Main->SetActionState(ActionState::Ff);
        // The sentence as BuildNmeaCommand frames it, fed as one chunk.
        const Bytes line = *BuildNmeaCommand(c.Sentence);
        Owner->Run->Incoming(line.data(), line.size());
        EXPECT_EQ(Main->DeviceLabel->text(), c.Device);
        EXPECT_EQ(Main->RawDataCheckBox->isEnabled(), c.RawDataEnabled);
    }
}

TEST_F(MainFormTest, RejectedSentencesCountOutsideSynchronisationOnly) {
    // A sentence the reader rejects.
    const std::string bad = "$GPGGA,093123.00,,,,,0,00,99.9,,M,,M,,*FF\r\n";
    // During synchronisation rejections are not counted.
    Main->SetActionState(ActionState::Sync);
    Feed(bad);
    EXPECT_EQ(Main->ErrorBytesLabel->text(), "0");
    // In Pause each rejection counts, so two feeds give 2.
    Main->SetActionState(ActionState::Pause);
    Feed(bad);
    Feed(bad);
    EXPECT_EQ(Main->ErrorBytesLabel->text(), "2");
    EXPECT_EQ(Owner->Run->ReceivedBytes(), 0u); // decoded but not counted in PAUSE
}

TEST_F(MainFormTest, PanelCheckBoxesPlaceTheDockedWindowsAndTheTitleBarDragsThem) {
    Main->move(100, 50);
    // Panels stack from the main window's foot.
    const int h = Main->height(); // the windows under it start at its foot
    QWidget* position = Owner->PositionForm.get();
    QWidget* statistic = Owner->StatisticForm.get();
    Main->PositionCheckBox->setChecked(true);
    Main->StatisticCheckBox->setChecked(true);
    // Position goes first at the foot; statistic sits 60 pixels lower, under it.
    EXPECT_EQ(position->pos(), QPoint(100, 50 + h));
    EXPECT_EQ(statistic->pos(), QPoint(100, 50 + h + 60));
    // Hiding a panel lifts the ones below it into its place.
    Main->PositionCheckBox->setChecked(false);
    EXPECT_FALSE(position->isVisible());
    EXPECT_EQ(statistic->pos(), QPoint(100, 50 + h));
    Main->PositionCheckBox->setChecked(true);
    EXPECT_EQ(statistic->pos(), QPoint(100, 50 + h + 60));
    Main->VisualCheckBox->setChecked(true);
    // The plot sits to the right of the main window, 421 pixels across, level with its top.
    EXPECT_EQ(Owner->VisualForm->pos(), QPoint(100 + 421, 50));

    QWidget* top = Main->TopPanel;
    const QPoint hiddenSnr = Owner->SNRForm->pos();
    // Sends a left-button mouse event to the top panel at the given local point, with the matching
    // global position.
    auto send = [&](QEvent::Type type, QPoint at) {
        QMouseEvent event(type, at, top->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(top, &event);
    };
    // A drag from (200,10) to (230,5) is a move of (+30,-5): the window goes from (100,50) to
    // (130,45).
    send(QEvent::MouseButtonPress, {200, 10});
    send(QEvent::MouseMove, {230, 5});
    send(QEvent::MouseButtonRelease, {230, 5});
    EXPECT_EQ(Main->pos(), QPoint(130, 45));
    EXPECT_EQ(position->pos(), QPoint(130, 45 + h));
    // Hidden panels move by the same offset, so they reappear in their place.
    EXPECT_EQ(Owner->SNRForm->pos(), hiddenSnr + QPoint(30, -5)); // hidden ones move too
    // The timer form is not moved by the drag.
    EXPECT_EQ(Owner->TimerForm->pos(), QPoint(0, 0));
}

// The height and S/N strips stack from the main window's left edge under the plot's height.
TEST_F(MainFormTest, PlotColumnStacksTheHeightAndSnrStrips) {
    Main->move(100, 50);
    QWidget* profile = Owner->ProfileForm.get();
    QWidget* snr = Owner->SNRForm.get();
    const int plotH = Owner->VisualForm->height();
    Main->SNRCheckBox->setChecked(true);
    // With the profile hidden, the S/N strip sits right under the plot.
    EXPECT_EQ(snr->pos(), QPoint(100, 50 + plotH));
    Main->ProfileCheckBox->setChecked(true);
    EXPECT_EQ(profile->pos(), QPoint(100, 50 + plotH));
    // The profile comes first under the plot, and the S/N strip under it.
    EXPECT_EQ(snr->pos(), QPoint(100, 50 + plotH + profile->height()));
    Main->ProfileCheckBox->setChecked(false);
    EXPECT_FALSE(profile->isVisible());
    EXPECT_EQ(snr->pos(), QPoint(100, 50 + plotH));
}

// With every panel ticked the stack under the main window (and its seek strip) reaches below
// the plot: the height and S/N strips go under that stack instead of over its last panel, and
// come back up to the plot's foot when the stack shrinks.
TEST_F(MainFormTest, PlotColumnNeverOverlapsTheStackUnderTheMainWindow) {
    Main->move(100, 50);
    QWidget* profile = Owner->ProfileForm.get();
    QWidget* snr = Owner->SNRForm.get();
    QWidget* satellites = Owner->SatellitesForm.get();
    const int plotFoot = 50 + Owner->VisualForm->height();
    // Ticking every panel makes the stack under the main window taller than the plot.
    for (QCheckBox* box : {Main->ProfileCheckBox, Main->SNRCheckBox, Main->PositionCheckBox,
                           Main->StatisticCheckBox, Main->SatellitesCheckBox, Main->VisualCheckBox})
        box->setChecked(true);
    // The satellites panel is the last in the stack, so its foot is the stack's foot.
    const int stackFoot = satellites->y() + satellites->height();
    ASSERT_GT(stackFoot, plotFoot); // the case that used to overlap
    EXPECT_EQ(profile->pos(), QPoint(100, stackFoot));
    EXPECT_EQ(snr->pos(), QPoint(100, stackFoot + profile->height()));
    // With satellites unticked the stack is shorter than the plot, and the strips return to the
    // plot's foot.
    Main->SatellitesCheckBox->setChecked(false);
    EXPECT_EQ(profile->pos(), QPoint(100, plotFoot));
    EXPECT_EQ(snr->pos(), QPoint(100, plotFoot + profile->height()));
    Main->SatellitesCheckBox->setChecked(true);
    EXPECT_EQ(profile->pos(), QPoint(100, stackFoot));
}

TEST_F(MainFormTest, DroppedFilesSelectTheProtocolByName) {
    struct Case {
        const char* Name;
        int Protocol; // -1: ignored
    };
    // Per this table a.NME is accepted while d.Nme is ignored, so the extension's case matters
    // beyond a plain case-insensitive match.
    const Case cases[] = {{"a.NME", 0}, {"b.B2", 2}, {"c.dat", 1}, {"d.Nme", -1}, {"e.txt", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Reset before each case, so an accepted drop does not carry over into the next one.
        Main->FileLabel->setText("before");
        Main->ProtComboBox->setCurrentIndex(1);
        Owner->Run->Use.Protocol = kProtocolBinr;
        Main->AcceptDroppedFile(Dir.filePath(c.Name));
        EXPECT_EQ(Main->FileLabel->text(), c.Protocol < 0 ? "before" : c.Name);
        // An ignored name leaves the protocol at BINR.
        EXPECT_EQ(Owner->Run->Protocol(), c.Protocol < 0 ? kProtocolBinr : c.Protocol);
        EXPECT_EQ(Owner->Run->State(), ActionState::Stop); // nothing starts playing
    }
}

// Every caption must fit its place with the widest text it shows.
TEST_F(MainFormTest, CaptionsFitTheirLabels) {
    // Text fits when its advance in the label's own font is no wider than the label.
    auto fits = [](const QLabel* label, const QString& text) {
        QFontMetrics metrics(label->font());
        return metrics.horizontalAdvance(text) <= label->width();
    };
    const TPositionForm& p = *Owner->PositionForm;
    // Kept in a named array, so constData stays valid while the table uses it.
    const QByteArray title = Main->TopPanel->text().toUtf8();
    // Some labels appear twice, once for each of their widest texts.
    const std::pair<const QLabel*, const char*> widest[] = {
        {p.LatLabel, "88°88.888888N"},
        {p.LonLabel, "188°88.888888W"},
        {p.AltLabel, "+12345.678"},
        {p.rms2DLabel, "******"},
        {p.rms2DLabel, "999.900"},
        {p.HDOPLabel, "99.9"},
        {p.VDOPLabel, "****"},
        {p.SpeedLabel, "1888.8 km/h"},
        {p.CourseLabel, "359.9 °"},
        {p.DiffAgeLabel, "***"},
        {p.UTCLabel, "  ---:---:---"},
        {p.UTCLabel, "88:88:88.88"},
        {p.DateLabel, "---.---.---"},
        {p.StatusLabel, "RTK Float"},
        {Main->ReceiveBytesLabel, "1024.0 MB"},
        {Main->ErrorBytesLabel, "4294967295"},
        {Main->InfoLabel, "Connection baud: 921600"},
        {Main->ActionLabel, "PAUSE"},
        {Main->SoundLabel, "sound off"},
        {Main->TimerLabel, "timer off"},
        {Main->TopPanel, title.constData()},
    };
    for (const auto& [label, text] : widest) {
        SCOPED_TRACE(label->objectName().toStdString() + " " + text);
        EXPECT_TRUE(fits(label, QString::fromUtf8(text)));
    }
    // Every check box's preferred width must fit the width it was given.
    for (QCheckBox* box : Main->findChildren<QCheckBox*>()) {
        SCOPED_TRACE(box->text().toStdString());
        EXPECT_LE(box->sizeHint().width(), box->width());
    }
}

} // namespace
} // namespace veltrano
