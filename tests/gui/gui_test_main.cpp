// Test entry: GoogleTest, then an offscreen QApplication that all widget tests share.
#include <gtest/gtest.h>

#include "support/qt_test_app.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return veltrano::test::RunQtTests(argc, argv, "veltrano-gui-tests-runtime");
}
