// The signal-to-noise strip as painted: scale lines, bars, texts and the "All Satellites" choice,
// read back from the off-screen picture.
#include <gtest/gtest.h>

#include <vector>

#include "core/app/settings.h"
#include "gui/app/veltrano.h"
#include "gui/panels/snr_form.h"
#include "support/satellite_entry_make.h"

namespace veltrano {
namespace {

using test::Sat;

const QColor kBlue(0, 0, 255);
const QColor kOlive(128, 128, 0);

class SnrFormTest : public testing::Test {
protected:
    QColor At(int x, int y) const { return Form.Bitmap().pixelColor(x, y); }
    QColor Face() const { return Form.palette().color(QPalette::Button); }
    // Pixels of a colour inside [x0, x1) x [y0, y1).
    int Count(const QColor& c, int x0, int x1, int y0, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                n += At(x, y) == c ? 1 : 0;
        }
        return n;
    }
    void Redraw(const std::vector<SatelliteEntry>& list) {
        Form.RedrawSnr(list.data(), static_cast<int>(list.size()));
    }

    Veltrano Owner;
    TSNRForm Form{Owner};
};

TEST_F(SnrFormTest, EmptyScale) {
    Form.ClearSnrPanel();
    ASSERT_EQ(Form.Bitmap().size(), QSize(816, 65));
    for (int row : {12, 25, 37, 50}) {
        EXPECT_EQ(At(5, row), Qt::black) << row;
        EXPECT_EQ(At(815, row), Qt::black) << row;
        EXPECT_EQ(At(4, row), Face()) << row;
        EXPECT_EQ(At(400, row + 1), Face()) << row;
    }
    EXPECT_EQ(At(5, 0), Qt::black);
    EXPECT_EQ(At(5, 49), Qt::black);
    EXPECT_EQ(At(5, 51), Face()); // the axis stops at the baseline
    EXPECT_EQ(At(6, 30), Face());
    EXPECT_EQ(Form.SNRImage->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              Form.Bitmap());
}

TEST_F(SnrFormTest, SingleBandBarAndWhiteValue) {
    Redraw({Sat(kSystemGps, 21, 45)});
    // The bar covers the grid rows it crosses, 43 rows from the baseline up, right edge excluded.
    for (int y : {7, 12, 25, 36}) {
        EXPECT_EQ(At(9, y), kBlue) << y;
        EXPECT_EQ(At(25, y), kBlue) << y;
        EXPECT_EQ(At(26, y), y == 12 || y == 25 ? QColor(Qt::black) : Face()) << y;
    }
    EXPECT_EQ(At(9, 6), Face());
    EXPECT_EQ(At(9, 50), Qt::black);
    // "45" in white on blue from row 37 on; the label in blue on the face below the baseline.
    EXPECT_GT(Count(Qt::white, 11, 26, 37, 50), 5);
    EXPECT_EQ(Count(Qt::white, 0, 816, 0, 37), 0);
    EXPECT_GT(Count(kBlue, 10, 26, 53, 65), 5);
    EXPECT_EQ(At(12, 64), Face());
}

TEST_F(SnrFormTest, TwoBandsLeaveAGapAndWriteTheSecondInOlive) {
    Redraw({Sat(kSystemGps, 2, 45, 30)});
    EXPECT_EQ(At(16, 30), kBlue);
    EXPECT_EQ(At(17, 30), Face());
    EXPECT_EQ(At(18, 30), kBlue);
    EXPECT_EQ(At(18, 24), Face()); // the second bar starts at row 25
    EXPECT_EQ(At(18, 25), kBlue);
    // Written above the picture: only the lower rows of the digits show, on what lies there.
    EXPECT_GT(Count(kOlive, 11, 26, 0, 7), 0);
    EXPECT_EQ(Count(kOlive, 0, 816, 7, 65), 0);
}

TEST_F(SnrFormTest, UnknownSystemShiftsTheNextColumn) {
    Redraw({Sat(3, 1, 40), Sat(kSystemGps, 4, 40)});
    EXPECT_EQ(Count(kBlue, 0, 19, 0, 65), 0);
    EXPECT_EQ(At(19 + 9, 20), kBlue);
}

TEST_F(SnrFormTest, ColumnsBeyondTheRightEdgeAreCut) {
    std::vector<SatelliteEntry> list;
    for (int i = 0; i < 44; ++i)
        list.push_back(Sat(kSystemGlonass, uint8_t(i + 1), 40));
    Redraw(list);
    const QColor red(255, 0, 0);
    EXPECT_EQ(At(19 * 42 + 9, 20), red);
    EXPECT_EQ(At(815, 20), red);
}

TEST_F(SnrFormTest, LabelsOfTheQGroupAreGreenOnTheFace) {
    Redraw({Sat(kSystemQ, 7, 0), Sat(kSystemQ, 12, 0)});
    // Ratios below 10 paint nothing above the baseline, but "All Satellites" is off: no columns.
    EXPECT_EQ(Count(QColor(0, 128, 0), 0, 816, 0, 65), 0);
    Form.StoredAllSat = true;
    Redraw({Sat(kSystemQ, 7, 0), Sat(kSystemQ, 12, 0)});
    EXPECT_GT(Count(QColor(0, 128, 0), 10, 19, 53, 65), 5);
    EXPECT_GT(Count(QColor(0, 128, 0), 19 + 8, 38, 53, 65), 5);
    EXPECT_EQ(Count(QColor(0, 128, 0), 0, 816, 0, 51), 0);
}

TEST_F(SnrFormTest, AllSatellitesItemFollowsAndSetsTheStoredChoice) {
    Form.StoredAllSat = false;
    Form.ClearSnrPanel();
    EXPECT_FALSE(Form.AllSatItem->isChecked());
    const std::vector<SatelliteEntry> weak = {Sat(kSystemGps, 3, 10)};
    Redraw(weak);
    EXPECT_EQ(Count(kBlue, 0, 816, 51, 65), 0);
    Form.AllSatItemClick();
    EXPECT_TRUE(Form.StoredAllSat);
    EXPECT_TRUE(Form.AllSatItem->isChecked());
    EXPECT_EQ(Count(kBlue, 0, 816, 51, 65), 0); // the picture waits for the next redraw
    Redraw(weak);
    EXPECT_GT(Count(kBlue, 0, 816, 51, 65), 0);
    // A ratio of 10 has no bar, but its value is written, white on blue.
    EXPECT_EQ(Count(kBlue, 0, 816, 0, 37), 0);
    EXPECT_GT(Count(Qt::white, 11, 26, 37, 50), 5);
    Form.AllSatItemClick();
    EXPECT_FALSE(Form.StoredAllSat);
    Settings loaded; // the main window loaded other settings
    loaded.StoredAllSat = true;
    Form.ApplySettings(loaded);
    Form.ClearSnrPanel();
    EXPECT_TRUE(Form.AllSatItem->isChecked());
}

TEST_F(SnrFormTest, NoEntriesGiveTheEmptyScale) {
    Redraw({Sat(kSystemGps, 3, 45)});
    Form.RedrawSnr(nullptr, 5);
    const QImage empty = Form.Bitmap();
    Form.ClearSnrPanel();
    EXPECT_EQ(Form.Bitmap(), empty);
    const SatelliteEntry one = Sat(kSystemGps, 3, 45);
    Form.RedrawSnr(&one, -1);
    EXPECT_EQ(Form.Bitmap(), empty);
}

} // namespace
} // namespace veltrano
