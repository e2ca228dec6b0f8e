// The HEIGHT strip draws the pipeline's heights: each plotted position once, measured from the
// plot's reference, on a picture wiped when the plot is rebuilt, from the next position on
// after it is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/panels/profile_form.h"
#include "gui/plot/visual_form.h"
#include "gui_test_support.h"
#include "support/nmea_line.h"

namespace veltrano {
namespace {

class HeightStripTest : public testing::Test {
protected:
    HeightStripTest() {
        Owner.MainForm->VisualCheckBox->setChecked(true);
        Owner.MainForm->StatisticCheckBox->setChecked(true);
    }

    // GGA positions at these heights (m) through the main window's dispatcher.
    void Heights(const std::vector<std::string>& heights) {
        std::string bytes;
        for (const std::string& h : heights)
            bytes += test::NmeaLine("GPGGA,120000.00,5545.0000,N,03736.0000,E,1,08,0.9," + h +
                                    ",M,14.0,M,,");
        test::Dispatch(Owner, kProtocolNmea, bytes);
    }

    // A strip of its own, fresh, with these differences (reference minus height) drawn.
    QImage Drawn(const std::vector<double>& differences) {
        TProfileForm expected(Owner);
        expected.AddHeights(differences.data(), differences.size());
        return expected.Bitmap();
    }

    Veltrano Owner;
};

TEST_F(HeightStripTest, DrawsEachPlottedHeightFromThePlotsReference) {
    Owner.MainForm->ProfileCheckBox->setChecked(true);
    // The first position becomes the plot's reference: its difference is 0.
    Heights({"150.0", "150.5", "149.0", "151.0"});
    EXPECT_EQ(Owner.VisualForm->Reference.RefHeight, 150.0);
    EXPECT_EQ(Owner.ProfileForm->Bitmap(), Drawn({0, -0.5, 1, -1}));
}

TEST_F(HeightStripTest, APlotRebuiltWipesTheStripForTheNextHeights) {
    Owner.MainForm->ProfileCheckBox->setChecked(true);
    Heights({"150.0", "150.5"});
    Owner.VisualForm->ClearButtonClick();
    Heights({"149.5"});
    EXPECT_EQ(Owner.ProfileForm->Bitmap(), Drawn({0.5}));
}

TEST_F(HeightStripTest, ShownLateItStartsWithTheNextPosition) {
    Heights({"150.0", "150.5"});
    Owner.MainForm->ProfileCheckBox->setChecked(true);
    EXPECT_EQ(Owner.ProfileForm->Bitmap(), Drawn({}));
    Heights({"149.0"});
    EXPECT_EQ(Owner.ProfileForm->Bitmap(), Drawn({1}));
}

} // namespace
} // namespace veltrano
