// Flood fill up to a border colour: closed outlines, diagonal walls, leaks and the edges.
#include "core/plot/border_fill.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// Pixels are 32-bit colours. kOld is the colour every '.' becomes, and kMark is a colour that is
// neither the border nor the fill.
constexpr uint32_t kBorder = 0xFFC0C0C0;
constexpr uint32_t kFill = 0xFFFF0000;
constexpr uint32_t kOld = 0xFF000000;
constexpr uint32_t kMark = 0xFF808080;

// '#' border, 'o' an earlier fill-coloured pixel, 'm' another colour, '.' background.
struct Picture {
    // Width is taken from the first row, so every row must have that length; each character
    // becomes one pixel.
    explicit Picture(const std::vector<std::string>& rows)
        : Width(static_cast<int>(rows[0].size())), Height(static_cast<int>(rows.size())) {
        for (const std::string& row : rows) {
            for (char c : row)
                Pixels.push_back(c == '#' ? kBorder : c == 'o' ? kFill : c == 'm' ? kMark : kOld);
        }
    }
    void Fill(int x, int y) {
        // The last value is the row stride, equal to the width here because the rows are packed
        // one after another.
        BorderFill({Pixels.data(), Width, Height, Width}, x, y, kBorder, kFill);
    }
    // Filled pixels as 'F', others as the picture had them.
    std::vector<std::string> Rows() const {
        // An 'o' pixel already holds kFill and reads back as 'F', so the expected pictures cannot
        // tell it from a painted pixel.
        std::vector<std::string> rows;
        for (int y = 0; y < Height; ++y) {
            std::string row;
            for (int x = 0; x < Width; ++x) {
                const uint32_t c = Pixels[y * Width + x];
                row += c == kBorder ? '#' : c == kFill ? 'F' : c == kMark ? 'm' : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }
    int Width;
    int Height;
    std::vector<uint32_t> Pixels;
};

// Pictures row by row.
// clang-format off
TEST(BorderFillTest, FillsInsideAClosedOutlineOnly) {
    Picture p({"........",
               ".####...",
               ".#..m#..",
               ".#.o..#.",
               ".######.",
               "........"});
    // The m and o pixels are filled like the background, because only the border colour stops the
    // fill. The top-right corner is closed only diagonally, between (4,1) and (5,2). It holds
    // because the fill moves in four directions only.
    p.Fill(2, 2);
    EXPECT_EQ(p.Rows(), (std::vector<std::string>{"........",
                                                  ".####...",
                                                  ".#FFF#..",
                                                  ".#FFFF#.",
                                                  ".######.",
                                                  "........"}));
}

TEST(BorderFillTest, DiagonalWallsHoldAFourNeighbourFill) {
    Picture p({"#....",
               ".#...",
               "..#..",
               "...#.",
               "....#"});
    // Seeded at the bottom left, the fill covers the triangle under the diagonal and never steps
    // through the corners between wall pixels.
    p.Fill(0, 4);
    EXPECT_EQ(p.Rows(), (std::vector<std::string>{"#....",
                                                  "F#...",
                                                  "FF#..",
                                                  "FFF#.",
                                                  "FFFF#"}));
}

TEST(BorderFillTest, LeaksThroughAGapToTheEdges) {
    Picture p({".....",
               ".###.",
               ".#.#.",
               ".#...",
               "....."});
    // The gap at (3,3) joins the inside to the outside, so every pixel that is not border gets
    // filled.
    p.Fill(2, 2);
    EXPECT_EQ(p.Rows(), (std::vector<std::string>{"FFFFF",
                                                  "F###F",
                                                  "F#F#F",
                                                  "F#FFF",
                                                  "FFFFF"}));
}

// clang-format on

TEST(BorderFillTest, SeedOnTheBorderOrOutsideFillsNothing) {
    const std::vector<std::string> rows = {"...", ".#.", "..."};
    Picture p(rows);
    // (1,1) is a border pixel; the other three seeds lie one step past the left, right and bottom
    // edges.
    p.Fill(1, 1);
    p.Fill(-1, 0);
    p.Fill(3, 0);
    p.Fill(0, 3);
    EXPECT_EQ(p.Rows(), rows);
}

} // namespace
} // namespace veltrano
