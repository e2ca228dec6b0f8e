// SnrColumns: what one redraw of the signal-to-noise strip paints, in picture pixels: the scale
// lines and one column per shown satellite with its bars and texts.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/common/rgb.h"
#include "core/panels/satellite_entry.h"

namespace veltrano {

inline constexpr Rgb kSnrWhite{255, 255, 255};
inline constexpr Rgb kSnrOlive{128, 128, 0};

// Pixels Left <= x < Right, Top <= y < Bottom; may reach outside the picture, which cuts it.
struct SnrRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool operator==(const SnrRect&) const = default;
};

enum class SnrTextKind {
    Value,       // first-band ratio: regular, on the system colour
    SecondValue, // second-band ratio: regular, transparent background
    Label,       // satellite name: bold, on the picture's background
};

// A text written with the top left of its cell at X, Y.
struct SnrText {
    SnrTextKind Kind = SnrTextKind::Value;
    std::string Text;
    int X = 0;
    int Y = 0;
    Rgb Colour;
    bool Arial = false; // the narrower face that fits three characters in a column

    bool operator==(const SnrText&) const = default;
};

// One satellite's place. A system without a style keeps its place but paints nothing.
struct SnrColumn {
    int Slot = 0;
    uint8_t SystemCode = 0;
    uint8_t Number = 0;
    bool Styled = false;
    Rgb Colour; // the system's colour, also the background of the Value text
    std::vector<SnrRect> Bars;
    std::vector<SnrText> Texts; // in painting order, after the bars
};

struct SnrColumns {
    int Baseline = 0;                // row of the 10 dB level
    std::vector<SnrRect> ScaleLines; // axis, baseline and grid, one pixel wide
    std::array<int, 3> GridRows{};   // the 40, 30 and 20 dB rows
    std::vector<SnrColumn> Columns;  // in slot order
};

inline constexpr int kSnrSlotWidth = 19; // pixels per column

// The redraw for the satellites in `entries` (the live part of the sky list, in its order) on a
// picture of width x height. A satellite takes a column when its system code is set and either
// `allSatellites` holds or one of its ratios is above 10 dB-Hz.
SnrColumns ComputeSnrColumns(std::span<const SatelliteEntry> entries, bool allSatellites, int width,
                             int height);

} // namespace veltrano
