// The height strip: edge labels, scale steps by arrow and wheel, and the scrolling trace read
// back from the off-screen picture.
#include <QApplication>
#include <QColor>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "gui/app/veltrano.h"
#include "gui/panels/profile_form.h"

namespace veltrano {
namespace {

constexpr int kW = 728;
constexpr int kH = 65;

class ProfileFormTest : public testing::Test {
protected:
    void ShowStep(int step) {
        Form.StoredMaxAlt = step;
        Form.FormShow();
    }
    std::vector<int> WhiteRows(int x) const {
        std::vector<int> rows;
        for (int y = 0; y < kH; ++y) {
            if (Form.Bitmap().pixelColor(x, y) == Qt::white) rows.push_back(y);
        }
        return rows;
    }
    // Row of the trace for a height difference of `fraction` times the scale.
    void AddFraction(double fraction) {
        Form.AddHeight(fraction * static_cast<double>(Form.HeightScale()));
    }
    void Wheel(int delta) {
        QWheelEvent event(QPointF(100, 50), QPointF(100, 50), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Form, &event);
    }

    Veltrano Owner;
    TProfileForm Form{Owner};
};

struct EdgeCase {
    int Step;
    const char* Plus;
    const char* Minus;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << "step " << c.Step;
}

class ProfileEdgeLabelTest : public ProfileFormTest,
                             public testing::WithParamInterface<EdgeCase> {};

TEST_P(ProfileEdgeLabelTest, LabelsOfTheStepShownAtShow) {
    ShowStep(GetParam().Step);
    EXPECT_EQ(Form.PlusLabel->text().toStdString(), GetParam().Plus);
    EXPECT_EQ(Form.MinusLabel->text().toStdString(), GetParam().Minus);
}

INSTANTIATE_TEST_SUITE_P(Steps, ProfileEdgeLabelTest,
                         testing::Values(EdgeCase{4, "+0.05 m", "-0.05 m"},
                                         EdgeCase{5, "+0.1 m", "-0.1 m"},
                                         EdgeCase{9, "+1 m", "-1 m"}));

TEST_F(ProfileFormTest, ShowTakesTheStoredStepWithinTheLadder) {
    ShowStep(40);
    EXPECT_EQ(Form.MaxAltPosition(), 35);
    EXPECT_EQ(Form.HeightScale(), 900.0F);
    EXPECT_EQ(Form.StoredMaxAlt, 40); // showing only reads it
    Form.StoredMaxAlt = 9;
    Form.show();
    EXPECT_EQ(Form.MaxAltPosition(), 9);
    Form.hide();
}

TEST_F(ProfileFormTest, ArrowClickMovesTwoStepsAndStoresThem) {
    ShowStep(9);
    Form.maxAltUpButton->click();
    EXPECT_EQ(Form.MaxAltPosition(), 11);
    EXPECT_EQ(Form.StoredMaxAlt, 11);
    EXPECT_EQ(Form.HeightScale(), 3.0F);
    EXPECT_EQ(Form.PlusLabel->text(), "+3 m");
    ShowStep(1);
    Form.maxAltDownButton->click();
    EXPECT_EQ(Form.MaxAltPosition(), 0);
    EXPECT_EQ(Form.StoredMaxAlt, 0);
}

TEST_F(ProfileFormTest, WheelMovesOneStep) {
    ShowStep(9);
    Wheel(120);
    EXPECT_EQ(Form.MaxAltPosition(), 10);
    EXPECT_EQ(Form.StoredMaxAlt, 10);
    EXPECT_EQ(Form.MinusLabel->text(), "-2 m");
    Wheel(-120);
    Wheel(-120);
    EXPECT_EQ(Form.MaxAltPosition(), 8);
    Wheel(0); // sideways
    EXPECT_EQ(Form.MaxAltPosition(), 8);
    ShowStep(0);
    Wheel(-120);
    EXPECT_EQ(Form.MaxAltPosition(), 0);
}

TEST_F(ProfileFormTest, WheelAtTheLastStepKeepsItAndWipesTheTrace) {
    ShowStep(35);
    const QImage empty = Form.Bitmap();
    for (int i = 0; i < 5; ++i)
        AddFraction(0.3 * i);
    ASSERT_NE(Form.Bitmap(), empty);
    Wheel(120);
    EXPECT_EQ(Form.MaxAltPosition(), 35);
    EXPECT_EQ(Form.Bitmap(), empty);
}

TEST_F(ProfileFormTest, EmptyPictureHasTheOliveGrid) {
    ShowStep(9);
    const QColor olive(128, 128, 0);
    for (int row : {16, 32, 48}) {
        EXPECT_EQ(Form.Bitmap().pixelColor(0, row), olive);
        EXPECT_EQ(Form.Bitmap().pixelColor(kW - 1, row), olive);
    }
    EXPECT_EQ(Form.Bitmap().pixelColor(300, 31), Qt::black);
    EXPECT_EQ(Form.AltImage->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              Form.Bitmap());
}

struct RowCase {
    double Fraction;
    int Row;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.Fraction << " of the scale";
}

class ProfileTraceRowTest : public ProfileFormTest, public testing::WithParamInterface<RowCase> {};

// A line's end point is not painted, so a height shows at its row once the next segment starts
// from it, one column in from the right edge.
TEST_P(ProfileTraceRowTest, SteadyHeightDrawsItsRow) {
    ShowStep(4);
    for (int i = 0; i < 3; ++i)
        AddFraction(GetParam().Fraction);
    EXPECT_EQ(WhiteRows(kW - 2), std::vector<int>{GetParam().Row});
    EXPECT_TRUE(WhiteRows(kW - 1).empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileTraceRowTest,
                         testing::Values(RowCase{0, 32}, RowCase{1, 64}, RowCase{-1, 0},
                                         RowCase{0.5, 48}));

TEST_F(ProfileFormTest, FirstSegmentStartsAtTheThreeQuarterLine) {
    ShowStep(9);
    AddFraction(-1);
    std::vector<int> expected;
    for (int y = 48; y > 0; --y)
        expected.push_back(y);
    std::vector<int> rows = WhiteRows(kW - 1);
    std::reverse(rows.begin(), rows.end());
    EXPECT_EQ(rows, expected);
}

TEST_F(ProfileFormTest, TraceStaysContinuousAsThePictureScrolls) {
    ShowStep(9);
    const std::vector<double> heights = {0, 0.25, -0.9, 1, -1, 0.1, 0.95, -0.5, 0.6, 0};
    for (double h : heights)
        AddFraction(h);
    // Every column the trace crossed has trace pixels, and those of neighbouring columns touch.
    const int first = kW - static_cast<int>(heights.size());
    for (int x = first; x < kW - 2; ++x) {
        const std::vector<int> a = WhiteRows(x);
        const std::vector<int> b = WhiteRows(x + 1);
        ASSERT_FALSE(a.empty()) << x;
        ASSERT_FALSE(b.empty()) << x + 1;
        int gap = kH;
        for (int ya : a) {
            for (int yb : b)
                gap = std::min(gap, std::abs(ya - yb));
        }
        EXPECT_LE(gap, 1) << "between columns " << x << " and " << x + 1;
    }
    EXPECT_TRUE(WhiteRows(first - 1).empty());
    // The grid reaches the right edge.
    EXPECT_EQ(Form.Bitmap().pixelColor(kW - 1, 16), QColor(128, 128, 0));
}

TEST_F(ProfileFormTest, TraceLeavesNothingBehindOnTheBottomRow) {
    ShowStep(9);
    AddFraction(28.0 / 32); // row 60
    AddFraction(36.0 / 32); // row 68: the segment crosses the bottom row in the edge column
    for (int i = 0; i < 6; ++i)
        AddFraction(-1);
    int white = 0;
    for (int x = 0; x < kW; ++x)
        white += Form.Bitmap().pixelColor(x, kH - 1) == Qt::white;
    EXPECT_EQ(white, 1);
}

TEST_F(ProfileFormTest, HeightsFarOutsideAndNotANumberKeepTheTraceGoing) {
    ShowStep(0);
    Form.AddHeight(1e12);
    Form.AddHeight(std::nan("")); // no height: the column stays empty
    for (int i = 0; i < 3; ++i)
        Form.AddHeight(0);
    EXPECT_EQ(WhiteRows(kW - 2), std::vector<int>{32});
    // The line towards the far point, four positions back, runs out at the bottom edge.
    std::vector<int> towards;
    for (int y = 48; y < kH; ++y)
        towards.push_back(y);
    EXPECT_EQ(WhiteRows(kW - 5), towards);
}

// A fast playback hands the heights of a whole frame over at once: the picture must be the one
// the heights give one by one, whether they scroll part of it or more than all of it away.
TEST_F(ProfileFormTest, HeightsTakenTogetherDrawWhatTheyDrawOneByOne) {
    std::vector<double> heights;
    for (int i = 0; i < 2000; ++i) {
        const double wave = std::sin(i * 0.05) * 1.3 + ((i % 97 == 0) ? 40.0 : 0.0);
        heights.push_back(i % 131 == 7 ? std::nan("") : wave * Form.HeightScale());
    }
    for (const size_t batch : {size_t{2}, size_t{9}, size_t{kW - 1}, size_t{kW}, size_t{1500}}) {
        SCOPED_TRACE(batch);
        ShowStep(1);
        TProfileForm single(Owner);
        single.StoredMaxAlt = 1;
        single.FormShow();
        for (size_t at = 0; at < heights.size(); at += batch) {
            const size_t count = std::min(batch, heights.size() - at);
            Form.AddHeights(heights.data() + at, count);
            for (size_t k = 0; k < count; ++k)
                single.AddHeight(heights[at + k]);
            ASSERT_EQ(Form.Bitmap(), single.Bitmap()) << "after " << at + count;
        }
    }
}

} // namespace
} // namespace veltrano
