// Stored window positions land on a reachable screen.
#include <gtest/gtest.h>

#include <climits>

#include "core/app/window_place.h"

namespace veltrano {
namespace {

// The window is 600 x 200, and its wanted top-left corner is pulled onto the nearest screen so the
// whole window fits: on the right screen x stops at 3200 - 600 = 2600, on the left screen y at
// 1080 - 200 = 880, and on the shorter right screen at 1024 - 200 = 824; INT_MIN and INT_MAX must
// still end on a screen.
TEST(WindowPlaceTest, StoredPositionsLandOnTheNearestScreen) {
    // Two screens side by side: 1920 x 1080 and, to its right, 1280 x 1024.
    const std::vector<ScreenRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const struct {
        const char* Legend;
        WindowPoint Wanted;
        WindowPoint Expected;
    } kCases[] = {
        {"on the first screen stays", {100, 200}, {100, 200}},
        {"on the second screen stays", {2000, 300}, {2000, 300}},
        {"far right comes back to the right screen", {2000000000, 100}, {2600, 100}},
        {"far left comes back to the left screen", {-5000, 100}, {0, 100}},
        {"below everything comes up", {300, INT_MAX - 10}, {300, 880}},
        {"partly off the bottom of the second", {2500, 1000}, {2500, 824}},
        {"above and left of all", {INT_MIN, INT_MIN}, {0, 0}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(PlaceOnScreens(c.Wanted, 600, 200, screens), c.Expected);
    }
}

TEST(WindowPlaceTest, WindowLargerThanItsScreenKeepsItsCornerOnIt) {
    // A 2000 x 1200 window cannot fit a 1280 x 1024 screen, so only its corner is clamped, here to
    // the screen's origin.
    EXPECT_EQ(PlaceOnScreens({-300, -300}, 2000, 1200, {{0, 0, 1280, 1024}}), (WindowPoint{0, 0}));
    // With no screens at all the wanted point comes back unchanged.
    EXPECT_EQ(PlaceOnScreens({5, 7}, 100, 100, {}), (WindowPoint{5, 7}));
}

} // namespace
} // namespace veltrano
