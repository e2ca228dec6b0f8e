// The connection status window: texts and colours of a sentence taken by the owner's reader,
// values it does not know leave their labels alone.
#include <gtest/gtest.h>

#include <string>

#include "core/protocols/frame_builder.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/panels/cst_form.h"
#include "gui_test_support.h"

namespace veltrano {
namespace {

class CstFormTest : public testing::Test {
protected:
    void Sentence(const char* text) {
        const std::optional<Bytes> line = BuildNmeaCommand(text);
        ASSERT_TRUE(line.has_value());
        Owner.MainForm->StatisticCheckBox->setChecked(true);
        test::Dispatch(Owner, kProtocolNmea, std::string(line->begin(), line->end()));
    }

    // "text rrggbb" of a label.
    static std::string Shown(const QLabel* label) {
        return label->text().toStdString() + " " +
               label->palette().color(QPalette::WindowText).name().toStdString();
    }

    Veltrano Owner;
    TCST_Form& Form = *Owner.CST_Form;
};

TEST_F(CstFormTest, ShowsTheStatesInTheirColours) {
    EXPECT_EQ(Form.Label_ModemStatus->text(), "N/A");
    Sentence("$POCST,3,-75,H,3,2");
    EXPECT_EQ(Shown(Form.Label_Roaming), "Home Network #008000");
    EXPECT_EQ(Shown(Form.Label_ModemStatus), "GPRS active #008000");
    EXPECT_EQ(Shown(Form.Label_ChannelStatus), "Ready #008000");
    EXPECT_EQ(Shown(Form.Label_RTCMStatus), "OK #008000");
    EXPECT_EQ(Shown(Form.Label_RSSI), "-75 dBm #008000");

    // Unknown modem state, level 0, no network: those labels stay.
    Sentence("$POGST,7,0,,4,1");
    EXPECT_EQ(Shown(Form.Label_Roaming), "Home Network #008000");
    EXPECT_EQ(Shown(Form.Label_ModemStatus), "GPRS active #008000");
    EXPECT_EQ(Shown(Form.Label_ChannelStatus), "Busy #ff0000");
    EXPECT_EQ(Shown(Form.Label_RTCMStatus), "Connecting... #00ffff");
    EXPECT_EQ(Shown(Form.Label_RSSI), "-75 dBm #008000");

    Sentence("$POCST,,-81,G,,");
    EXPECT_EQ(Shown(Form.Label_Roaming), "Roaming #ff0000");
    EXPECT_EQ(Shown(Form.Label_ModemStatus), "OFF #000000");
    EXPECT_EQ(Shown(Form.Label_ChannelStatus), "OFF #000000");
    EXPECT_EQ(Shown(Form.Label_RTCMStatus), "OFF #000000");
    EXPECT_EQ(Shown(Form.Label_RSSI), "-81 dBm #ff0000");
}

TEST_F(CstFormTest, OpensCentredOnTheMainWindowAndMarksItself) {
    Owner.MainForm->move(200, 300); // left hidden, so no settings file is read or written
    test::ExpectOpensCentredAndMarked(Form, *Owner.MainForm);
}

} // namespace
} // namespace veltrano
