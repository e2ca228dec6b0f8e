// The attitude inputs reach the attitude window and the plot's heading arrows through the
// dispatchers, from recordings of the simulator.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fake_link.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/attitude/gl_widget.h"
#include "gui/plot/visual_form.h"
#include "gui_test_support.h"
#include "owner_fixture.h"

namespace veltrano {
namespace {

// Every test here swaps in the owner fixture's fake link right after the base set-up, so the bytes
// a test feeds go straight to the run and no port is opened.
class AttitudeDispatchTest : public test::OwnerTest {
protected:
    void SetUp() override {
        OwnerTest::SetUp();
        UseFakeLink();
    }

    // A recording of a few seconds of the simulator driving a circle.
    std::vector<uint8_t> Recording(const std::string& protocol, const std::string& sentences) {
        // The recording goes into the fixture's own directory, so each test writes and reads its
        // own file.
        const std::string path = Dir.filePath("sim.rec").toStdString();
        // The simulator is run through the shell, so the output path is single-quoted and its
        // error output is thrown away below; only the exit status and the file's bytes are
        // checked.
        std::string command = std::string(VELTRANO_SIM) + " --out '" + path +
                              "' --duration 10 --track circle --protocol " + protocol;
        // An empty list leaves the --sentences option out altogether, as the BINR test does.
        if (!sentences.empty()) command += " --sentences " + sentences;
        command += " 2>/dev/null";
        // EXPECT rather than ASSERT lets the function still return the file's bytes, and a failure
        // prints the exact command that ran.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return test::ReadBytes(path);
    }
    // Bytes arriving during fast play.
    void Feed(const std::vector<uint8_t>& bytes) {
        // Only a stopped run is switched to fast play, so a state set beforehand, such as Sync in
        // the BINR test, is kept while the bytes arrive.
        if (Owner->Run->State() == ActionState::Stop) Main->SetActionState(ActionState::Ff);
        // The whole recording is handed over in a single call.
        Owner->Run->Incoming(bytes.data(), bytes.size());
    }
};

TEST_F(AttitudeDispatchTest, InertialSentencesOpenTheWindowInInertialMode) {
    const std::vector<uint8_t> bytes = Recording("nmea", "imu,bls,hdt");
    ASSERT_FALSE(bytes.empty());
    Main->PositionCheckBox->setChecked(true);
    TGlWidget& window = *Owner->GlWidget;
    ASSERT_FALSE(window.isVisible());
    Feed(bytes);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Tag, 1);
    // The inertial sentence comes first in each epoch and picks the mode.
    EXPECT_TRUE(window.RadioButton_IMU->isChecked());
    EXPECT_EQ(window.windowTitle(), "IMU data");
    // The yaw field shows a value rather than the N/A placeholder.
    EXPECT_NE(window.yaw->text(), "N/A");
    // The heading inputs still steer the plot's arrows.
    const AttitudePlotValues& plot = Owner->Pipe.AttitudePlot();
    // Inertial input marks the IMU yaw valid, and the heading must fall within [0, 360).
    EXPECT_TRUE(plot.PlotImuYawValid);
    EXPECT_NE(plot.PlotHeadingState, 0);
    EXPECT_GE(plot.PlotHeading, 0.0f);
    EXPECT_LT(plot.PlotHeading, 360.0f);
}

TEST_F(AttitudeDispatchTest, HeadingSentenceAloneOpensTheWindowInHeadingMode) {
    const std::vector<uint8_t> bytes = Recording("nmea", "hdt");
    Main->PositionCheckBox->setChecked(true);
    Feed(bytes);
    TGlWidget& window = *Owner->GlWidget;
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(window.RadioButton_Heading->isChecked());
    EXPECT_EQ(window.windowTitle(), "Heading data");
    EXPECT_EQ(window.pitch->text(), "N/A"); // a true heading carries no pitch
    // A heading-only feed sets the plot's heading state but leaves the IMU yaw invalid.
    EXPECT_EQ(Owner->Pipe.AttitudePlot().PlotHeadingState, 4);
    EXPECT_FALSE(Owner->Pipe.AttitudePlot().PlotImuYawValid);
}

// With the position box unticked, the same inertial and heading input leaves the window hidden and
// its tag and both plot values at zero.
TEST_F(AttitudeDispatchTest, WithoutPositionBoxNothingOpens) {
    const std::vector<uint8_t> bytes = Recording("nmea", "imu,hdt");
    Feed(bytes);
    EXPECT_FALSE(Owner->GlWidget->isVisible());
    EXPECT_EQ(Owner->GlWidget->Tag, 0);
    EXPECT_FALSE(Owner->Pipe.AttitudePlot().PlotImuYawValid);
    EXPECT_EQ(Owner->Pipe.AttitudePlot().PlotHeadingState, 0);
}

// The BINR recording goes in while the run is in Sync, so Feed keeps that state, and unlike the
// NMEA heading case the pitch field shows a value.
TEST_F(AttitudeDispatchTest, BinrHeadingRecordOpensTheWindowEvenWhileSynchronising) {
    const std::vector<uint8_t> bytes = Recording("binr", "");
    SelectProtocol(kProtocolBinr);
    Main->PositionCheckBox->setChecked(true);
    Main->SetActionState(ActionState::Sync);
    Feed(bytes);
    TGlWidget& window = *Owner->GlWidget;
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(window.RadioButton_Heading->isChecked());
    EXPECT_NE(window.pitch->text(), "N/A");
    EXPECT_NE(Owner->Pipe.AttitudePlot().PlotHeadingState, 0);
}

} // namespace
} // namespace veltrano
