// Where the main window opens, and the panel windows going down and coming back with it.
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include "owner_fixture.h"
#include "gui/panels/position_form.h"
#include "gui/panels/statistic_form.h"
#include "gui/plot/visual_form.h"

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

TEST_F(WindowPlaceGuiTest, PanelsAreMinimisedAndRestoredWithTheMainWindow) {
    Main->show();
    Main->PositionCheckBox->setChecked(true);
    Main->VisualCheckBox->setChecked(true);
    Main->StatisticCheckBox->setChecked(false);
    QWidget* position = Owner->PositionForm.get();
    QWidget* visual = Owner->VisualForm.get();
    QWidget* statistic = Owner->StatisticForm.get();

    Main->MinimizeSpeedButton->click();
    EXPECT_TRUE(Main->isMinimized());
    EXPECT_TRUE(position->isMinimized());
    EXPECT_TRUE(visual->isMinimized());
    EXPECT_FALSE(statistic->isVisible());

    Main->setWindowState(Main->windowState() & ~Qt::WindowMinimized);
    EXPECT_FALSE(Main->isMinimized());
    for (QWidget* panel : {position, visual}) {
        EXPECT_TRUE(panel->isVisible()) << panel->objectName().toStdString();
        EXPECT_FALSE(panel->isMinimized()) << panel->objectName().toStdString();
    }
    EXPECT_FALSE(statistic->isVisible()) << "only the windows that were showing come back";
    EXPECT_FALSE(statistic->isMinimized());
}

} // namespace
} // namespace veltrano
