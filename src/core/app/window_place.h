// Where a stored window position puts a window: on a screen the user can reach.
#pragma once

#include <vector>

namespace veltrano {

struct ScreenRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

struct WindowPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const WindowPoint&) const = default;
};

// The top-left corner for a window of `width` x `height` that the settings put at `wanted`:
// unchanged while the window lies wholly on one of `screens`; otherwise moved the shortest way
// onto the screen nearest to it (its top-left corner first where it is larger than the screen),
// since a frameless window off every screen can be neither seen nor dragged back.
WindowPoint PlaceOnScreens(WindowPoint wanted, int width, int height,
                           const std::vector<ScreenRect>& screens);

} // namespace veltrano
