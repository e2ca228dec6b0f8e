// One-pixel lines: end point left out, rounding of the shorter axis, cutting to the picture.
#include "core/panels/pixel_line.h"

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace veltrano {

// PrintTo is defined in veltrano next to PixelPoint rather than in the anonymous namespace, so
// googletest's lookup finds it when it prints the point lists of a failing comparison.
static void PrintTo(const PixelPoint& p, std::ostream* os) {
    *os << "(" << p.X << "," << p.Y << ")";
}

namespace {

using Points = std::vector<PixelPoint>;

// The expected pixels are listed in drawing order from From. The end point To is never among them.
struct LineCase {
    const char* Legend;
    PixelPoint From;
    PixelPoint To;
    Points Expected;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.Legend;
}

class PixelLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(PixelLineTest, PixelsOnAPictureOfTenByEight) {
    const LineCase& c = GetParam();
    // The picture is 10 wide and 8 high, so the visible pixels are x 0..9 and y 0..7.
    EXPECT_EQ(LinePixels(c.From, c.To, 10, 8), c.Expected);
}

// In each slanted case, the half-way pixel takes the end's side. For (2,0) to (3,4), row 2 has x
// 2.5 and paints column 3. For (6,1) to (2,2), column 4 has y 1.5 and paints row 2. For
// (1,-1000000) to (2,3), the column changes far above the picture, so every visible row is in
// column 2. For the last case, x stays negative along the whole line.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelLineTest,
    testing::Values(
        LineCase{"to its own start paints nothing", {3, 3}, {3, 3}, {}},
        LineCase{"one step paints the start only", {3, 3}, {4, 3}, {{3, 3}}},
        LineCase{
            "horizontal stops before the end", {0, 2}, {4, 2}, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
        LineCase{"vertical upwards", {5, 4}, {5, 1}, {{5, 4}, {5, 3}, {5, 2}}},
        LineCase{
            "steep, the column changes half way", {2, 0}, {3, 4}, {{2, 0}, {2, 1}, {3, 2}, {3, 3}}},
        LineCase{"steep upwards", {3, 5}, {4, 1}, {{3, 5}, {3, 4}, {4, 3}, {4, 2}}},
        LineCase{"shallow leftwards", {6, 1}, {2, 2}, {{6, 1}, {5, 1}, {4, 2}, {3, 2}}},
        LineCase{"cut at the right edge", {7, 0}, {12, 0}, {{7, 0}, {8, 0}, {9, 0}}},
        LineCase{"cut at the top, from far above", {1, -1000000}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}},
        LineCase{"entirely outside", {-5, -5}, {-1, 20}, {}}));

TEST(PixelLinePathTest, FarLinesVisitOnlyTheVisibleRows) {
    // Row 0 is the middle of the line, where the column changes.
    const Points pixels = LinePixels({0, -2000000000}, {1, 2000000000}, 10, 8);
    ASSERT_EQ(pixels.size(), 8U);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(pixels[static_cast<size_t>(y)], (PixelPoint{1, y}));
}

TEST(PixelLinePathTest, JoinedLinesPaintEveryPointOnce) {
    Points all = LinePixels({0, 0}, {3, 5}, 10, 8);
    const Points second = LinePixels({3, 5}, {7, 2}, 10, 8);
    all.insert(all.end(), second.begin(), second.end());
    // The first line gives 5 pixels: five steps, with (3,5) left out. The second gives 4 pixels,
    // for 9 in all. (3,5) is painted once, by the second line, at index 5.
    ASSERT_EQ(all.size(), 9U);
    EXPECT_EQ(all[5], (PixelPoint{3, 5}));
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(all[i] == all[j]);
    }
}

} // namespace
} // namespace veltrano
