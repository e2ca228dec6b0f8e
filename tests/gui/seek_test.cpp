// Review of a played recording through the main window: a jump lands on the first solution at
// or after the time asked and step mode goes on from there, for all three protocols; past the
// end; the panels start fresh or keep accumulating; the NMEA file beside binary data is
// replaced only by a playback that reads to the end without a jump.
#include <QFile>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "core/review/seek_index.h"
#include "core/review/solution_record.h"
#include "gui/app/seek_bar.h"
#include "io/seek_indexer.h"
#include "owner_fixture.h"

namespace veltrano {
namespace {

using test::RunUntil;

struct Sample {
    const char* Name;
    ProtocolKind Protocol;
    int SolutionMessage; // the decoder result that completes a solution
};
const Sample kSamples[] = {{"demo_nmea.nme", kProtocolNmea, kSentenceGga},
                           {"demo.dat", kProtocolBinr, kBinrPvtMessage},
                           {"demo.b2", kProtocolBinr2, kBinr2TimeMessage}};

class SeekTest : public test::OwnerTest {
protected:
    // Plays a copy of the sample, paused by the user (step mode) once the index is complete.
    std::vector<SeekPoint> PlayPaused(const Sample& s) {
        const QString source = QString(VELTRANO_SAMPLES) + "/" + s.Name;
        EXPECT_TRUE(QFile::copy(source, Dir.filePath(s.Name)));
        SelectProtocol(s.Protocol);
        Main->StatisticCheckBox->setChecked(true);
        Main->FileLabel->setText(s.Name);
        Main->PlayButtonClick(true);
        Main->PauseButtonClick(true);
        EXPECT_TRUE(RunUntil(
            [&] {
                return Owner->Run->Index() && Owner->Run->Index()->Complete() &&
                       Main->Seek->Slider->isEnabled() &&
                       Main->Seek->TimeLabel->text().contains('/');
            },
            20000));
        return IndexOf(s);
    }
    // The sample's index, built here on its own.
    static std::vector<SeekPoint> IndexOf(const Sample& s) {
        std::ifstream in(std::string(VELTRANO_SAMPLES) + "/" + s.Name, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        SeekIndexBuilder builder(s.Protocol);
        builder.Feed(bytes);
        return builder.Points();
    }
    // One step: play until the next solution pauses again.
    void Step() {
        Main->PlayButtonClick(true);
        EXPECT_TRUE(RunUntil([&] { return Owner->Run->State() == ActionState::Pause; }, 10000));
    }
    QStringList HiddenFiles() const {
        return QDir(Dir.path()).entryList({".*"}, QDir::Hidden | QDir::Files);
    }
    double ShownSolutionTime(const Sample& s) {
        const SolutionTime t = SolutionTimeOf(Owner->Pipe, s.Protocol, s.SolutionMessage);
        EXPECT_TRUE(t.Known);
        return std::fmod(t.Seconds, 86400.0);
    }
};

TEST_F(SeekTest, AJumpLandsOnTheFirstSolutionAtOrAfterTheTimeAndStepsGoOnFromThere) {
    // The NMEA file of the BINR2 recording is there, complete, from an earlier playback.
    const std::string complete = "$GPGGA,complete\r\n";
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.Name);
        if (s.Protocol == kProtocolBinr2)
            test::WriteBytes(Path("demo.nme"), {complete.begin(), complete.end()});
        const std::vector<SeekPoint> index = PlayPaused(s);
        ASSERT_GT(index.size(), 100u);
        const size_t target = index.size() * 2 / 3;
        ASSERT_TRUE(Main->JumpTo(index[target].TimeS - 0.01));
        EXPECT_EQ(Owner->Run->State(), ActionState::Pause) << "a jump keeps the pause";
        // A jump drops the NMEA file being made: the one there stays as it was.
        EXPECT_FALSE(Owner->Pipe.NmeaFile.IsOpen());
        if (s.Protocol == kProtocolBinr) {
            EXPECT_EQ(Main->InfoLabel->text(), "No NMEA file written: the review jumped");
        } else if (s.Protocol == kProtocolBinr2) {
            EXPECT_EQ(Main->InfoLabel->text(), "NMEA file demo.nme kept: the review jumped");
        }
        Step();
        EXPECT_NEAR(ShownSolutionTime(s), std::fmod(index[target].TimeS, 86400.0), 1e-6);
        EXPECT_EQ(Owner->Pipe.SolutionStats().Nall(), 1u) << "the statistic starts fresh";
        Step();
        EXPECT_NEAR(ShownSolutionTime(s), std::fmod(index[target + 1].TimeS, 86400.0), 1e-6);
        // The strip's time is the solution the panels show, not the one being read.
        const std::optional<double> played = Main->PlayedTime();
        ASSERT_TRUE(played.has_value());
        EXPECT_NEAR(std::fmod(*played, 86400.0), ShownSolutionTime(s), 1e-6);
        Main->StopButtonClick(true);
        ASSERT_TRUE(WaitForStop());
        EXPECT_TRUE(Main->Seek->Slider->isEnabled()) << "the recording is still there to jump in";
        if (s.Protocol == kProtocolBinr) {
            EXPECT_FALSE(QFile::exists(Dir.filePath("demo.nme")));
        } else if (s.Protocol == kProtocolBinr2) {
            EXPECT_EQ(test::ReadBytes(Path("demo.nme")),
                      std::vector<uint8_t>(complete.begin(), complete.end()));
        }
    }
    EXPECT_EQ(HiddenFiles(), QStringList()) << "nothing left beside";
}

// Played to the end without a jump, the new NMEA file takes the old one's place whole.
TEST_F(SeekTest, APlaybackToTheEndReplacesTheNmeaFile) {
    const std::string old = "$GPGGA,older\r\n";
    test::WriteBytes(Path("demo.nme"), {old.begin(), old.end()});
    ASSERT_TRUE(QFile::copy(QString(VELTRANO_SAMPLES) + "/demo.b2", Dir.filePath("demo.b2")));
    SelectProtocol(kProtocolBinr2);
    Main->FileLabel->setText("demo.b2");
    Main->RewindButtonClick(true);
    ASSERT_TRUE(WaitForStop(60000));
    const std::vector<uint8_t> nmea = test::ReadBytes(Path("demo.nme"));
    const std::string text(nmea.begin(), nmea.end());
    EXPECT_GT(text.size(), 100000u);
    EXPECT_TRUE(text.ends_with("\r\n"));
    EXPECT_EQ(HiddenFiles(), QStringList()) << "nothing left beside";
}

// Stopped, after fast play to the end, the strip still jumps: the recording starts paused at
// the place, and a step shows the solution there.
TEST_F(SeekTest, AfterFastPlayTheStripStartsTheRecordingPausedWhereItJumps) {
    ASSERT_TRUE(QFile::copy(QString(VELTRANO_SAMPLES) + "/demo.b2", Dir.filePath("demo.b2")));
    SelectProtocol(kProtocolBinr2);
    Main->FileLabel->setText("demo.b2");
    Main->RewindButtonClick(true);
    ASSERT_TRUE(WaitForStop(60000));
    ASSERT_TRUE(
        RunUntil([&] { return Owner->Run->Index() && Owner->Run->Index()->Complete(); }, 20000));
    EXPECT_TRUE(Main->Seek->Slider->isEnabled());

    const std::vector<SeekPoint> index = IndexOf(kSamples[2]);
    ASSERT_GT(index.size(), 100u);
    const size_t target = index.size() / 3;
    ASSERT_TRUE(Main->JumpTo(index[target].TimeS));
    EXPECT_EQ(Owner->Run->State(), ActionState::Pause);
    Main->PauseButtonClick(true); // step mode, as the user's Pause gives it
    Step();
    EXPECT_NEAR(ShownSolutionTime(kSamples[2]), std::fmod(index[target].TimeS, 86400.0), 1e-6);

    // Another file chosen: the strip has nothing to jump in.
    Main->StopButtonClick(true);
    ASSERT_TRUE(WaitForStop());
    Main->FileLabel->setText("other.b2");
    Main->SetActionState(ActionState::Stop);
    EXPECT_FALSE(Main->Seek->Slider->isEnabled());
}

// A recording over days with its index still growing: the label shows the date and time
// played whole, the index's progress in its tooltip.
TEST_F(SeekTest, TheLabelFitsOverDaysWhileIndexing) {
    SeekBar& seek = *Main->Seek;
    const double first = 1715644800.0 + 83100; // 2024-05-14 23:05:00
    seek.SetSpan(first, first + 3 * 86400, true, 33);
    seek.SetActive(true);
    seek.SetCurrent(first + 20);
    const QLabel& label = *seek.TimeLabel;
    EXPECT_TRUE(label.text().startsWith("05-14 23:05:20")) << label.text().toStdString();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), label.contentsRect().width())
        << label.text().toStdString();
    EXPECT_TRUE(label.toolTip().contains("index 33%")) << label.toolTip().toStdString();
}

TEST_F(SeekTest, PastTheEndLandsOnTheLastSolutionAndBackToTheStartWorks) {
    const Sample& s = kSamples[2];
    const std::vector<SeekPoint> index = PlayPaused(s);
    ASSERT_TRUE(Main->JumpTo(index.back().TimeS + 3600));
    Step();
    EXPECT_NEAR(ShownSolutionTime(s), std::fmod(index.back().TimeS, 86400.0), 1e-6);
    ASSERT_TRUE(Main->JumpTo(index.front().TimeS - 10));
    Step();
    EXPECT_NEAR(ShownSolutionTime(s), std::fmod(index.front().TimeS, 86400.0), 1e-6);
}

TEST_F(SeekTest, KeepAccumulatingCarriesTheStatisticAcrossAJump) {
    const Sample& s = kSamples[2];
    const std::vector<SeekPoint> index = PlayPaused(s);
    for (int i = 0; i < 3; ++i)
        Step();
    const uint32_t before = Owner->Pipe.SolutionStats().Nall();
    ASSERT_GE(before, 3u);
    Main->Seek->KeepBox->setChecked(true);
    ASSERT_TRUE(Main->JumpTo(index[index.size() / 2].TimeS));
    Step();
    EXPECT_EQ(Owner->Pipe.SolutionStats().Nall(), before + 1);
}

TEST_F(SeekTest, TheSliderJumpsFromKeysOnceTheySettle) {
    const Sample& s = kSamples[2];
    const std::vector<SeekPoint> index = PlayPaused(s);
    SeekSlider* slider = Main->Seek->Slider;
    slider->setFocus();
    const int start = slider->value();
    // One minute on, by the keyboard.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &key);
    EXPECT_EQ(slider->value() - start, 60 * SeekBar::kStepsPerSecond);
    const double asked = Main->Seek->HandleTime();
    RunUntil([] { return false; }, 2 * SeekBar::kSettleMs);
    Step();
    const std::optional<SeekPoint> expected = FindSeekPoint(index, asked);
    ASSERT_TRUE(expected.has_value());
    EXPECT_NEAR(ShownSolutionTime(s), std::fmod(expected->TimeS, 86400.0), 1e-6);
}

} // namespace
} // namespace veltrano
