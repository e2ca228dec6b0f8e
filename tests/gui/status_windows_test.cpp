// The connection status and time-mark windows open by themselves on their first data while
// STATISTIC is ticked; one the user closed stays closed until STATISTIC is ticked again.
#include <gtest/gtest.h>

#include <string>

#include "core/protocols/frame_builder.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/panels/cst_form.h"
#include "gui/panels/tme_form.h"
#include "gui_test_support.h"

namespace veltrano {
namespace {

// One parameter set: Legend names the test instance, Window picks the window out of a Veltrano,
// and Sentence is the NMEA text sent to it.
struct StatusWindowCase {
    const char* Legend;
    TFrameForm* (*Window)(Veltrano&);
    const char* Sentence;
};

class StatusWindowsTest : public testing::TestWithParam<StatusWindowCase> {
protected:
    // A sentence that cannot be turned into a line fails the test before anything is dispatched.
    void Send() {
        const std::optional<Bytes> line = BuildNmeaCommand(GetParam().Sentence);
        ASSERT_TRUE(line.has_value());
        test::Dispatch(Owner, kProtocolNmea, std::string(line->begin(), line->end()));
    }
    // As a click on the box does.
    void TickStatistic(bool on) {
        Owner.MainForm->StatisticCheckBox->setChecked(on);
        // The box state is set first, then the click handler runs with it, as a user's click
        // would.
        Owner.MainForm->StatisticCheckBoxClick(true);
    }

    Veltrano Owner;
};

TEST_P(StatusWindowsTest, AWindowTheUserClosedStaysClosedUntilStatisticIsTickedAgain) {
    // The window pointer comes from Owner's own member, so the reference lives as long as the
    // fixture.
    TFrameForm& window = *GetParam().Window(Owner);
    TickStatistic(true);
    // Ticking STATISTIC alone leaves the window hidden until data comes.
    ASSERT_FALSE(window.isVisible());
    Send();
    ASSERT_TRUE(window.isVisible()) << "opens on its first data";

    window.close();
    Send();
    EXPECT_FALSE(window.isVisible()) << "closed by the user, it stays closed";

    TickStatistic(false);
    Send();
    EXPECT_FALSE(window.isVisible()) << "nothing opens while STATISTIC is off";
    TickStatistic(true);
    // Re-ticking only allows the window to open again; the next Send opens it.
    EXPECT_FALSE(window.isVisible()) << "ticking alone opens nothing";
    Send();
    EXPECT_TRUE(window.isVisible()) << "the next data open it again";
    window.close();
}

// gtest uses each Legend as the instance name suffix, so it must hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Windows, StatusWindowsTest,
    testing::Values(StatusWindowCase{"ConnectionStatus",
                                     [](Veltrano& o) -> TFrameForm* { return o.CST_Form.get(); },
                                     "$POCST,3,-75,H,3,2"},
                    StatusWindowCase{"TimeMarks",
                                     [](Veltrano& o) -> TFrameForm* { return o.TME_Form.get(); },
                                     "$POTME,5,100.0"}),
    [](const testing::TestParamInfo<StatusWindowCase>& info) { return info.param.Legend; });

} // namespace
} // namespace veltrano
