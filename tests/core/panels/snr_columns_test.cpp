// Signal-to-noise strip geometry: which satellites take a column, the bars' pixels, the texts
// and their places, with the design picture of 816 x 65.
#include "core/panels/snr_columns.h"
#include "support/satellite_entry_make.h"

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace veltrano {

static void PrintTo(const SnrRect& r, std::ostream* os) {
    *os << "[" << r.Left << "," << r.Top << " .. " << r.Right << "," << r.Bottom << ")";
}

// Kind and the colour channels are cast to int so gtest prints them as numbers.
static void PrintTo(const SnrText& t, std::ostream* os) {
    *os << static_cast<int>(t.Kind) << " \"" << t.Text << "\" at " << t.X << "," << t.Y << " rgb("
        << int(t.Colour.Red) << "," << int(t.Colour.Green) << "," << int(t.Colour.Blue) << ")"
        << (t.Arial ? " Arial" : "");
}

namespace {

// The design picture size; every expected pixel below assumes 816 x 65.
constexpr int kW = 816;
constexpr int kH = 65;
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kGreen{0, 128, 0};

using test::Sat;

SnrColumns Compute(const std::vector<SatelliteEntry>& list, bool all = false) {
    // The all flag lets ratios of 10 or less take a column.
    return ComputeSnrColumns(list, all, kW, kH);
}

TEST(SnrColumnsTest, ScaleLinesEndOnePixelShort) {
    const SnrColumns c = Compute({});
    // Baseline 50 leaves the rows below for labels at y 53. The grid rows are quarters of 50
    // rounded down: 12.5 gives 12 and 37.5 gives 37.
    EXPECT_EQ(c.Baseline, 50);
    EXPECT_EQ(c.GridRows, (std::array<int, 3>{12, 25, 37}));
    // Rectangles are left, top, right, bottom with the right and bottom excluded. The axis is x 5
    // from 0 to 50, and the baseline and grid lines run from x 5 to the width.
    const std::vector<SnrRect> lines = {
        {5, 0, 6, 50}, {5, 50, kW, 51}, {5, 12, kW, 13}, {5, 25, kW, 26}, {5, 37, kW, 38}};
    EXPECT_EQ(c.ScaleLines, lines);
    EXPECT_TRUE(c.Columns.empty());
}

struct FilterCase {
    const char* Legend;
    SatelliteEntry Entry;
    bool All;
    bool TakesColumn;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.Legend;
}

class SnrFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(SnrFilterTest, ColumnOnlyAboveTenOrWithAllSatellites) {
    const FilterCase& c = GetParam();
    // Without All, a column needs a ratio above 10 in either band. kSystemNone never gets one, but
    // code 3 does.
    EXPECT_EQ(Compute({c.Entry}, c.All).Columns.size(), c.TakesColumn ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnrFilterTest,
    testing::Values(FilterCase{"ratio 10 without All", Sat(kSystemGps, 3, 10), false, false},
                    FilterCase{"ratio 10 with All", Sat(kSystemGps, 3, 10), true, true},
                    FilterCase{"first band 11", Sat(kSystemGps, 3, 11), false, true},
                    FilterCase{"second band 11 only", Sat(kSystemGps, 3, 0, 11), false, true},
                    FilterCase{"no system even with All", Sat(kSystemNone, 3, 40), true, false},
                    FilterCase{"unknown system keeps its place", Sat(3, 3, 40), false, true}));

TEST(SnrColumnsTest, RatioTenWithAllSatellitesGivesEmptyBarAndLabel) {
    const SnrColumns c = Compute({Sat(kSystemGps, 3, 10)}, true);
    ASSERT_EQ(c.Columns.size(), 1U);
    const SnrColumn& col = c.Columns[0];
    ASSERT_EQ(col.Bars.size(), 1U);
    // Bar height is (ratio - 10) * 50 / 40, so ratio 10 gives top equal to bottom.
    EXPECT_EQ(col.Bars[0], (SnrRect{9, 50, 26, 50})); // no height
    // Values sit at x 11 and y 37. A one-digit label sits at x 14 and a two-digit one at x 10,
    // both at y 53.
    const std::vector<SnrText> texts = {{SnrTextKind::Value, "10", 11, 37, kSnrWhite},
                                        {SnrTextKind::Label, "3", 14, 53, kBlue}};
    EXPECT_EQ(col.Texts, texts);
}

TEST(SnrColumnsTest, SingleBandBarSpansTheColumn) {
    const SnrColumns c = Compute({Sat(kSystemGps, 1, 40), Sat(kSystemGps, 21, 45)});
    ASSERT_EQ(c.Columns.size(), 2U);
    const SnrColumn& col = c.Columns[1];
    EXPECT_EQ(col.Slot, 1);
    EXPECT_EQ(col.Colour, kBlue);
    ASSERT_EQ(col.Bars.size(), 1U);
    // Columns are 19 pixels apart, and a single bar spans x 9 to 26 inside its column. Ratio 45
    // gives 35 * 50 / 40 = 43.75, cut to 43, so the top is 50 - 43 = 7.
    EXPECT_EQ(col.Bars[0], (SnrRect{19 + 9, 7, 19 + 26, 50}));
    EXPECT_EQ(col.Bars[0].Bottom - col.Bars[0].Top, 43);
    const std::vector<SnrText> texts = {{SnrTextKind::Value, "45", 19 + 11, 37, kSnrWhite},
                                        {SnrTextKind::Label, "21", 19 + 10, 53, kBlue}};
    EXPECT_EQ(col.Texts, texts);
}

TEST(SnrColumnsTest, BothBandsGiveTwoBarsAndOliveValueAboveThePicture) {
    const SnrColumns c = Compute({Sat(kSystemGalileo, 5, 45, 30)});
    ASSERT_EQ(c.Columns.size(), 1U);
    const SnrColumn& col = c.Columns[0];
    // With both bands the span splits into 9 to 17 and 18 to 26. Ratio 30 gives 20 * 50 / 40 = 25,
    // so the second bar's top is 25.
    const std::vector<SnrRect> bars = {{9, 7, 17, 50}, {18, 25, 26, 50}};
    EXPECT_EQ(col.Bars, bars);
    EXPECT_EQ(bars[0].Right - bars[0].Left, 8);
    EXPECT_EQ(bars[1].Left - bars[0].Right, 1);
    const Rgb orange{255, 127, 0};
    // The second value prints in olive at y -5, above the picture, and comes before the first
    // value and the label.
    const std::vector<SnrText> texts = {{SnrTextKind::SecondValue, "30", 11, -5, kSnrOlive},
                                        {SnrTextKind::Value, "45", 11, 37, kSnrWhite},
                                        {SnrTextKind::Label, "5", 14, 53, orange}};
    EXPECT_EQ(col.Texts, texts);
}

TEST(SnrColumnsTest, SecondBandAloneLeavesTheFirstHalfEmpty) {
    const SnrColumns c = Compute({Sat(kSystemGlonass, 8, 0, 30)});
    ASSERT_EQ(c.Columns.size(), 1U);
    // Only the right half is drawn. The texts are the second value and the label, with no first
    // value.
    EXPECT_EQ(c.Columns[0].Bars, (std::vector<SnrRect>{{18, 25, 26, 50}}));
    ASSERT_EQ(c.Columns[0].Texts.size(), 2U);
    EXPECT_EQ(c.Columns[0].Texts[0].Kind, SnrTextKind::SecondValue);
    EXPECT_EQ(c.Columns[0].Texts[1].Kind, SnrTextKind::Label);
}

TEST(SnrColumnsTest, RatiosAboveFiftyRunPastTheTop) {
    const SnrColumns c = Compute({Sat(kSystemSbas, 33, 50), Sat(kSystemSbas, 35, 70)});
    ASSERT_EQ(c.Columns.size(), 2U);
    // Ratio 50 reaches row 0 exactly.
    EXPECT_EQ(c.Columns[0].Bars[0].Top, 0);
    EXPECT_EQ(c.Columns[1].Bars[0].Top, -25); // 50 - 60 * 50 / 40, the picture cuts it
}

TEST(SnrColumnsTest, LabelsOfTheQGroupAndTheirPlaces) {
    const SnrColumns c = Compute({Sat(kSystemQ, 7, 30), Sat(kSystemQ, 12, 30)});
    ASSERT_EQ(c.Columns.size(), 2U);
    const SnrText q7 = c.Columns[0].Texts.back();
    const SnrText q12 = c.Columns[1].Texts.back();
    // Q numbers get a Q prefix; the three-character Q12 moves to x 8 and is flagged Arial.
    EXPECT_EQ(q7, (SnrText{SnrTextKind::Label, "Q7", 10, 53, kGreen, false}));
    EXPECT_EQ(q12, (SnrText{SnrTextKind::Label, "Q12", 19 + 8, 53, kGreen, true}));
}

TEST(SnrColumnsTest, UnknownSystemLeavesAnEmptyColumn) {
    const SnrColumns c = Compute({Sat(3, 4, 40), Sat(kSystemBeidou, 9, 40)});
    ASSERT_EQ(c.Columns.size(), 2U);
    // An unknown system still takes slot 0 but is left unstyled with no bars or texts, so BeiDou
    // moves to slot 1.
    EXPECT_FALSE(c.Columns[0].Styled);
    EXPECT_TRUE(c.Columns[0].Bars.empty());
    EXPECT_TRUE(c.Columns[0].Texts.empty());
    EXPECT_EQ(c.Columns[1].Slot, 1);
    EXPECT_EQ(c.Columns[1].Bars[0].Left, 19 + 9);
    EXPECT_EQ(c.Columns[1].Colour, (Rgb{127, 0, 127}));
}

TEST(SnrColumnsTest, ColumnsPastTheRightEdge) {
    std::vector<SatelliteEntry> list;
    for (int i = 0; i < 45; ++i)
        list.push_back(Sat(kSystemGps, static_cast<uint8_t>(i + 1), 40));
    // 45 columns of 19 pixels: column 42 runs from 42 * 19 + 9 = 807 to 824, across the 816 edge,
    // and column 43 starts at 826. Columns are still produced past the edge.
    const SnrColumns c = Compute(list);
    ASSERT_EQ(c.Columns.size(), 45U);
    const SnrRect cut = c.Columns[42].Bars[0];
    EXPECT_LT(cut.Left, kW);
    EXPECT_GT(cut.Right, kW);
    EXPECT_GE(c.Columns[43].Bars[0].Left, kW);
}

} // namespace
} // namespace veltrano
