// A main window position stored off every screen opens where the user can reach it.
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include "owner_fixture.h"

namespace veltrano {
namespace {

using WindowPlaceGuiTest = test::OwnerTest;

TEST_F(WindowPlaceGuiTest, StoredPositionOffEveryScreenComesBackOnOne) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char* stored : {"Left=2000000000\r\nTop=-5000\r\n", "Left=-5000\r\nTop=99999\r\n"}) {
        SCOPED_TRACE(stored);
        QFile ini(Dir.filePath("veltrano.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[Position]\r\n") + stored);
        ini.close();
        Main->LoadSettings();
        EXPECT_TRUE(screen.contains(QRect(Main->pos(), Main->size())))
            << Main->pos().x() << "," << Main->pos().y();
    }
}

} // namespace
} // namespace veltrano
