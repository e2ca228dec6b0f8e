// The attitude window on the offscreen platform: labels, colours and modes after sentences and
// BINR headings reach the owner, the opening rules, the user's close, the missing drawing and
// the values handed to the scatter plot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <cmath>
#include <numbers>
#include <string>

#include "core/attitude/attitude_input.h"
#include "core/protocols/binr_encoder.h"
#include "core/protocols/frame_builder.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/attitude/gl_widget.h"
#include "gui/plot/visual_form.h"
#include "support/pipeline_test_access.h"

namespace veltrano {
namespace {

// Fixture with one Veltrano owner and a TGlWidget built on it. Owner is declared first, so it is
// constructed before the form and destroyed after it. Sentence only feeds the pipeline's NMEA
// reader; Steps then calls the form's step method for one input kind, which is how the owner would
// reach the window.
class GlWidgetTest : public testing::Test {
protected:
    void Sentence(const std::string& text) {
        std::optional<Bytes> line;
        // Lines starting with '#' are log lines that BuildNmeaCommand does not build, so the tail
        // of eight hex digits and CRLF is appended as it stands.
        if (text.front() == '#') {
            const std::string hashLine = text + "*00000000\r\n";
            line = Bytes(hashLine.begin(), hashLine.end());
        } else {
            line = BuildNmeaCommand(text);
        }
        ASSERT_TRUE(line.has_value());
        // Only the value returned for the last byte is kept. Requiring it above 1 means the
        // closing byte is the one that completes the sentence.
        int kind = 0;
        for (uint8_t b : *line)
            kind = PipelineTestAccess::Nmea(Owner.Pipe).FeedByte(b);
        ASSERT_GT(kind, 1) << text;
    }
    void Steps(const std::string& text, int source) {
        Sentence(text);
        Form.AttitudeSteps(source);
    }

    // "text rrggbb" of a value label.
    static std::string Shown(const QLabel* label) {
        return label->text().toStdString() + " " +
               label->palette().color(QPalette::WindowText).name().toStdString();
    }

    // Returns the first visible message box among the top-level widgets, or nullptr. The
    // missing-drawing test uses that nullptr to show that no second message was opened.
    static QMessageBox* FailureBox() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible()) return box;
        }
        return nullptr;
    }

    Veltrano Owner;
    TGlWidget Form{Owner};
};

TEST_F(GlWidgetTest, StartsHiddenInInertialModeWithValuesAtTheRightEdge) {
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.Tag, 0);
    EXPECT_EQ(Form.size(), QSize(618, 251));
    EXPECT_EQ(Form.windowTitle(), "IMU data");
    EXPECT_TRUE(Form.RadioButton_IMU->isChecked());
    EXPECT_FALSE(Form.RadioButton_Heading->isChecked());
    EXPECT_TRUE(Form.Memo_XV->isHidden());
    for (const QLabel* value :
         {Form.yaw, Form.pitch, Form.roll, Form.accm_x, Form.accm_y, Form.accm_z}) {
        // QRect::right() is left + width - 1, so adding 1 gives the outer edge: 612 inside the
        // 618-pixel-wide window.
        EXPECT_EQ(value->geometry().right() + 1, 612) << value->objectName().toStdString();
        EXPECT_TRUE(value->alignment() & Qt::AlignRight);
        EXPECT_TRUE(value->font().bold());
        EXPECT_EQ(value->text(), "0.0");
    }
}

TEST_F(GlWidgetTest, FirstImuSentenceOpensTheWindowWithItsValues) {
    Steps("$PXIMU,101010.00,1.5,-2.5,350.25,0.1,-0.2,0.98", kAttitudeImu);
    EXPECT_TRUE(Form.isVisible());
    // Tag 0 means the window waits to open, 1 means it opened, and 2 means the user closed it (see
    // the close test below).
    EXPECT_EQ(Form.Tag, 1);
    EXPECT_EQ(Form.View(), nullptr); // no drawing on the offscreen platform
    EXPECT_EQ(Shown(Form.roll), "1.50 #000000");
    EXPECT_EQ(Shown(Form.pitch), "-2.50 #000000");
    EXPECT_EQ(Shown(Form.yaw), "350.25 #000000");
    EXPECT_EQ(Form.accm_x->text(), "0.100");
    EXPECT_EQ(Form.accm_y->text(), "-0.200");
    EXPECT_EQ(Form.accm_z->text(), "0.980");
    EXPECT_EQ(Form.Label_yaw->text(), "yaw:");
    // The bubble takes the second acceleration value, -0.2, the same value shown in accm_y.
    EXPECT_FLOAT_EQ(Form.Model.BubbleY, -0.2f);
    EXPECT_TRUE(Owner.Pipe.AttitudePlot().PlotImuYawValid);
    EXPECT_FLOAT_EQ(Owner.Pipe.AttitudePlot().PlotImuYaw, 350.25f);
}

TEST_F(GlWidgetTest, RadioButtonIsPickedOnlyWhileTheWindowWaitsToOpen) {
    Steps("$PXIMU,1.5,-2.5,350.25,0.1,-0.2,0.98", kAttitudeImu);
    // Open: a heading input leaves the inertial view alone but reaches the scatter plot.
    Steps("$PXBLS,1,2,3,4,181.5,-2.5,R", kAttitudeBls);
    EXPECT_TRUE(Form.RadioButton_IMU->isChecked());
    EXPECT_EQ(Form.yaw->text(), "350.25");
    EXPECT_FLOAT_EQ(Owner.Pipe.AttitudePlot().PlotHeading, 181.5f);
    EXPECT_EQ(Owner.Pipe.AttitudePlot().PlotHeadingState, 4);

    // Re-armed (POSITION checked again): the next heading input switches the mode.
    Form.Tag = 0;
    Steps("$PXBLS,1,2,3,4,181.5,-2.5,R", kAttitudeBls);
    EXPECT_TRUE(Form.RadioButton_Heading->isChecked());
    EXPECT_EQ(Form.windowTitle(), "Heading data");
    EXPECT_EQ(Form.Label_yaw->text(), "heading:");
    // The fourth BLS field is the heading state, 4 here (matching PlotHeadingState above); it is
    // shown in green.
    EXPECT_EQ(Shown(Form.yaw), "181.50 #008000");
    EXPECT_EQ(Shown(Form.pitch), "-2.50 #008000");
    for (QWidget* w :
         {static_cast<QWidget*>(Form.roll), static_cast<QWidget*>(Form.accm_x),
          static_cast<QWidget*>(Form.Label_Acceleration), static_cast<QWidget*>(Form.Label_az)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(Form.roll->text(), "N/A");
    EXPECT_EQ(Form.accm_z->text(), "N/A");

    // The HDT that follows a BLS changes nothing; updates without data alternate black (after
    // a state colour) and grey.
    Steps("$GPHDT,90.0,T", kAttitudeHdt);
    EXPECT_EQ(Shown(Form.yaw), "181.50 #008000");
    // Calls without new data: the first replaces the state colour with black, and later calls
    // alternate grey and black.
    Form.ShowAttitude(1);
    EXPECT_EQ(Shown(Form.yaw), "N/A #000000");
    Form.ShowAttitude(1);
    EXPECT_EQ(Shown(Form.pitch), "N/A #808080");
    Form.ShowAttitude(1);
    EXPECT_EQ(Shown(Form.pitch), "N/A #000000");

    // The user picks the inertial view: its data were shown already, so all six are N/A.
    Form.RadioButton_IMU->click();
    EXPECT_EQ(Form.windowTitle(), "IMU data");
    for (const QLabel* value :
         {Form.yaw, Form.pitch, Form.roll, Form.accm_x, Form.accm_y, Form.accm_z})
        EXPECT_EQ(Shown(value), "N/A #000000");
    // Switching back to the inertial view re-enables roll.
    EXPECT_TRUE(Form.roll->isEnabled());
}

TEST_F(GlWidgetTest, HeadingLogAndBinrHeadingShowTheirStates) {
    Steps("#HEADINGA,COM1,0,66.5,FINESTEERING,1844,505873.000,00000000,17b4,2724;SOL_COMPUTED,"
          "NARROW_FLOAT,12.4,283.65,-0.49,0.0",
          kAttitudeHeadinga);
    EXPECT_TRUE(Form.RadioButton_Heading->isChecked());
    // A NARROW_FLOAT solution is drawn in orange, unlike the green BLS state.
    EXPECT_EQ(Shown(Form.yaw), "283.65 #ff7f00");
    EXPECT_EQ(Shown(Form.pitch), "-0.49 #ff7f00");

    BinrHeading record;
    // The heading is given in radians: pi becomes 180.00 degrees in the label and in the plot.
    record.Heading = static_cast<float>(std::numbers::pi);
    record.Pitch = 0;
    record.HeadingStatus = 0x01;
    Bytes frame = EncodeBinrHeading(record);
    // StoreMessage takes the frame with its message id first; the returned id confirms that the
    // frame was accepted.
    frame.insert(frame.begin(), kBinrHeadingMessage);
    ASSERT_EQ(PipelineTestAccess::Binr(Owner.Pipe).StoreMessage(frame.data(), frame.size()),
              kBinrHeadingMessage);
    Form.BinrHeadingSteps();
    EXPECT_EQ(Shown(Form.yaw), "180.00 #ff0000");
    EXPECT_FLOAT_EQ(Owner.Pipe.AttitudePlot().PlotHeading, 180.0f);
    EXPECT_EQ(Owner.Pipe.AttitudePlot().PlotHeadingState, 1);
}

TEST_F(GlWidgetTest, UserCloseStopsUpdatesButHidingDoesNot) {
    Steps("$PXIMU,1.5,-2.5,350.25,0.1,-0.2,0.98", kAttitudeImu);
    // The main window hides the window when POSITION is unticked: not a close by the user.
    Form.hide();
    EXPECT_EQ(Form.Tag, 1);
    Form.Tag = 0;
    Steps("$PXIMU,1,2,3,0,0,0", kAttitudeImu);
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Form.yaw->text(), "3.00");

    // Only a close sets Tag to 2. The later sentence then leaves the window shut and its label at
    // 3.00.
    Form.close();
    EXPECT_EQ(Form.Tag, 2);
    Steps("$PXIMU,4,5,6,0,0,0", kAttitudeImu);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.yaw->text(), "3.00");
    EXPECT_FLOAT_EQ(Owner.Pipe.AttitudePlot().PlotImuYaw, 6.0f); // the plot still takes the data

    Form.Tag = 0;
    Steps("$PXIMU,7,8,9,0,0,0", kAttitudeImu);
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Form.yaw->text(), "9.00");
}

TEST_F(GlWidgetTest, MissingOpenGlClosesTheWindowWithAMessageThatDoesNotBlock) {
    int probes = 0;
    // The probe reports missing drawing support and counts its calls. The final count of 1 shows
    // that the second opening does not probe again.
    Form.ProbeDrawing = [&probes] {
        ++probes;
        return TGlWidget::DrawingSupport::Missing;
    };
    Steps("$PXIMU,1,2,3,0,0,0", kAttitudeImu);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.Tag, 2);
    // On that first failed opening no values are written, so the label keeps its initial 0.0.
    EXPECT_EQ(Form.yaw->text(), "0.0");
    QMessageBox* box = FailureBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "ChoosePixelFormat failed");
    EXPECT_EQ(box->windowTitle(), "Error");
    // The box is not modal, so the test goes on without running a nested event loop.
    EXPECT_FALSE(box->isModal());
    box->close();

    // Opened again later it shows its values without a drawing and without a second message.
    Form.Tag = 0;
    Steps("$PXIMU,1,2,3,0,0,0", kAttitudeImu);
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Form.yaw->text(), "3.00");
    EXPECT_EQ(Form.View(), nullptr);
    EXPECT_EQ(FailureBox(), nullptr);
    EXPECT_EQ(probes, 1);
}

TEST_F(GlWidgetTest, ImdSentenceFillsTheHiddenMemo) {
    // The hidden memo gets the first six fields, a separator line, then the next seven; the last
    // field, x, is not shown. The memo is filled on the following IMU step.
    Sentence("$PXIMD,a1,a2,a3,a4,a5,a6,b7,b8,b9,b10,b11,b12,b13,x");
    Steps("$PXIMU,1,2,3,0,0,0", kAttitudeImu);
    EXPECT_EQ(Form.Memo_XV->toPlainText(),
              "a1\na2\na3\na4\na5\na6\n========\nb7\nb8\nb9\nb10\nb11\nb12\nb13");
}

} // namespace
} // namespace veltrano
