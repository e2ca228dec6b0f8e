// The attitude view's drawing in numbers, apart from OpenGL: the stroke font, the heading text,
// the pitch ladder and the vertices of the acceleration rings and disc. World units: the left
// square spans -50 ... 50 both ways, y grows upward.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrano {

struct StrokePoint {
    int X = 0;
    int Y = 0;
    bool operator==(const StrokePoint&) const = default;
};

// One connected line.
using StrokeLine = std::vector<StrokePoint>;

// Seven-segment glyph of a digit or '-' with its top left at (x, y), `size` high and size/2
// wide; any other character has no strokes.
std::vector<StrokeLine> StrokeChar(char ch, int x, int y, int size);

// Distance from one character's left edge to the next one's.
inline int StrokeAdvance(int size) {
    return size / 2 + 2;
}

// The strokes of every character of `text`, side by side.
std::vector<StrokeLine> StrokeText(std::string_view text, int x, int y, int size);

// The heading as the view writes it: the whole degrees with at least three digits (45.9 gives
// "045").
std::string HeadingText(float modelYaw);

struct LadderLine {
    int Value = 0; // tenths of a degree of pitch
    float HalfWidth = 0;
    float Y = 0;       // height above the horizon
    std::string Label; // whole degrees for the multiples of 10 except 0, else empty
    int LabelX = 0;    // top left of the label
    int LabelY = 0;
};

// The 17 lines from -20 to +20 degrees in steps of 2.5 degrees.
std::vector<LadderLine> PitchLadder();

struct PlaneVertex {
    float X = 0;
    float Y = 0;
};

// A closed ring of radius r about (0, 0), starting at the top and going counter-clockwise
// in angle steps of 0.05.
std::vector<PlaneVertex> RingVertices(float r);

// A filled disc of radius r as a triangle fan: the centre, then the rim in angle steps of
// 0.1, its last vertex just past the first so that the fan closes.
std::vector<PlaneVertex> DiscVertices(float r);

} // namespace veltrano
