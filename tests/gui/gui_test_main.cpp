// Test entry: GoogleTest, then an offscreen QApplication that all widget tests share.
#include <gtest/gtest.h>

#include "gui/map/tile_scheme.h"
#include "support/qt_test_app.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The windows include the web map, whose tile scheme must be known before the application.
    veltrano::RegisterTileScheme();
    return veltrano::test::RunQtTests(argc, argv, "veltrano-gui-tests-runtime");
}
