// Stroke font, heading text, pitch ladder and ring and disc vertices of the attitude view.
#include "core/attitude/attitude_geometry.h"

#include <cmath>

#include "core/geo/units.h"
#include "core/panels/panel_text.h"

namespace veltrano {

std::vector<StrokeLine> StrokeChar(char ch, int x, int y, int size) {
    const int l = x;
    // Here y grows upward, so the bottom lies below y. For size 10 at (0, 0): the right edge is x
    // 5, the middle is y -5 and the bottom is y -10.
    const int r = x + size / 2;
    const int t = y;
    const int b = y - size;
    const int m = y - size / 2;
    const StrokePoint lt{l, t}, lm{l, m}, lb{l, b}, rt{r, t}, rm{r, m}, rb{r, b};
    switch (ch) {
    case '0':
        return {{lt, lb, rb, rt, lt}};
    case '1':
        return {{rt, rb}};
    case '2':
        return {{lt, rt, rm, lm, lb, rb}};
    case '3':
        return {{lt, rt, rm, lm}, {rm, rb, lb}};
    case '4':
        return {{lt, lm, rm}, {rt, rb}};
    case '5':
        return {{rt, lt, lm, rm, rb, lb}};
    case '6':
        return {{rt, lt, lm, rm, rb, lb, lm}};
    case '7':
        return {{lt, rt, rb}};
    case '8':
        return {{lt, lb, rb, rt, lt}, {lm, rm}};
    case '9':
        return {{lt, rt, rm, lm}, {rm, rb, lb}, {lt, lm}};
    case '-':
        return {{lm, rm}};
    // No strokes are returned, but StrokeText still advances x, so a space or other character
    // leaves a gap of one advance.
    default:
        return {};
    }
}

std::vector<StrokeLine> StrokeText(std::string_view text, int x, int y, int size) {
    std::vector<StrokeLine> lines;
    for (const char ch : text) {
        for (StrokeLine& line : StrokeChar(ch, x, y, size))
            lines.push_back(std::move(line));
        // For size 10 the next character starts 7 units further right: 5 wide plus a gap of 2.
        x += StrokeAdvance(size);
    }
    return lines;
}

std::string HeadingText(float modelYaw) {
    // The cast truncates toward zero, so 359.9 gives "359" and -5.7 gives "-05".
    return FormatText("%03d", static_cast<int>(modelYaw));
}

std::vector<LadderLine> PitchLadder() {
    constexpr int kWidths[4] = {30, 10, 15, 10};
    std::vector<LadderLine> ladder;
    int index = 0;
    // v runs in tenths of a degree, giving 17 lines. The widths cycle 30, 10, 15, 10, so every
    // multiple of 100 (indices 0, 4, 8, 12, 16) gets the widest line.
    for (int v = -200; v <= 200; v += 25, ++index) {
        LadderLine line;
        line.Value = v;
        const float w = static_cast<float>(kWidths[index % 4]);
        line.HalfWidth = w / 2;
        // The height is the tangent of the pitch times 100. For v = 100 (10 degrees), tan is about
        // 0.1763, so Y is about 17.63.
        line.Y = static_cast<float>(std::tan(v / 10.0 * kPi / 180.0) * 100.0);
        if (v % 100 == 0 && v != 0) {
            line.Label = FormatText("%d", v / 10);
            // For a 30-wide line the label starts at x -26. For v = 100, LabelY is trunc(19.63),
            // which is 19.
            line.LabelX = static_cast<int>(std::trunc(-11 - w / 2));
            line.LabelY = static_cast<int>(std::trunc(line.Y + 2));
        }
        ladder.push_back(std::move(line));
    }
    return ladder;
}

std::vector<PlaneVertex> RingVertices(float r) {
    std::vector<PlaneVertex> ring;
    // The angle starts just under 2*pi, which is near the top, and falls toward 0, giving about
    // 126 vertices.
    for (double a = 6.28; a > 0; a -= 0.05)
        ring.push_back({static_cast<float>(std::sin(a) * r), static_cast<float>(std::cos(a) * r)});
    return ring;
}

std::vector<PlaneVertex> DiscVertices(float r) {
    std::vector<PlaneVertex> disc{{0, 0}};
    double a = 6.28;
    for (; a > 0; a -= 0.1)
        disc.push_back({static_cast<float>(std::sin(a) * r), static_cast<float>(std::cos(a) * r)});
    // The loop stops at the first angle not above 0, about -0.02, which is just past the top, so
    // this extra vertex closes the fan.
    disc.push_back({static_cast<float>(std::sin(a) * r), static_cast<float>(std::cos(a) * r)});
    return disc;
}

} // namespace veltrano
