// Where the main window opens, and the panel windows going down and coming back with it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include "core/app/ini_file.h"
#include "core/app/settings.h"
#include "gui/app/main_form.h"
#include "gui/app/settings_keeper.h"
#include "gui/map/map_form.h"
#include "gui/panels/position_form.h"
#include "gui/panels/profile_form.h"
#include "gui/panels/snr_form.h"
#include "gui/panels/statistic_form.h"
#include "gui/plot/options_form.h"
#include "gui/plot/visual_form.h"
#include "io/output_file.h"
#include "owner_fixture.h"

namespace veltrano {
namespace {

using WindowPlaceGuiTest = test::OwnerTest;

// Serialises the whole ini and replaces the file's contents, reporting only success; the error
// text from ReplaceFileContents is dropped, so a failed write shows up only as the ASSERT on the
// returned bool.
bool WriteIni(const std::string& path, const IniFile& ini) {
    std::string error;
    return ReplaceFileContents(path, ini.Serialize(), error);
}

TEST_F(WindowPlaceGuiTest, StoredPositionOffEveryScreenComesBackOnOne) {
    // The check below needs the whole window rectangle inside the primary screen's available area,
    // which is stricter than only the top-left corner landing on it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Both stored positions lie far beyond any screen: the first is far to the right and above,
    // the second to the left and far below, so each must be pulled back onto a screen.
    for (const char* stored : {"Left=2000000000\r\nTop=-5000\r\n", "Left=-5000\r\nTop=99999\r\n"}) {
        SCOPED_TRACE(stored);
        QFile ini(Dir.filePath("veltrano.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[Position]\r\n") + stored);
        ini.close();
        // LoadSettings reads the ini just written and places the main window; the expectation
        // below holds only if loading moves an off-screen position back onto a screen.
        Main->LoadSettings();
        EXPECT_TRUE(screen.contains(QRect(Main->pos(), Main->size())))
            << Main->pos().x() << "," << Main->pos().y();
    }
}

// Each key is taken by the window that keeps it and written back from there.
TEST_F(WindowPlaceGuiTest, EveryWindowTakesItsKeysAndHandsThemBack) {
    // Each field gets a distinct value, so a key that was lost or swapped between windows on the
    // way back would show in the comparison at the end.
    Settings stored;
    stored.Left = 10;
    stored.Top = 20;
    stored.BaudComboBoxIndex = 5;
    stored.ProtComboBoxIndex = kProtocolBinr;
    stored.RawDataChecked = true;
    stored.AllComChecked = true;
    stored.TcpHost = "gnss.example";
    stored.TcpPort = "5017";
    stored.StoredMaxAlt = 3;
    stored.StoredR = 17;
    stored.RefLatitude = 0.5;
    stored.RefLongitude = -1.25;
    stored.RefHeight = 120.5;
    stored.StoredAllSat = true;
    stored.StaticMapHost = "maps.example";
    stored.MapTileUrl = "https://tiles.example/{z}/{x}/{y}.png";
    stored.MapTileAttribution = "Example tiles";
    stored.SoundEnabled = true;
    stored.MaxPoints = 500;
    stored.PositionChecked = true;
    stored.SatellitesChecked = true;
    stored.SnrChecked = true;
    IniFile ini;
    WriteSettings(stored, ini);
    ASSERT_TRUE(WriteIni(kSettingsFileName, ini));
    // The comparison at the end is against what this ini reads back as, not against `stored`, so
    // fields the ini drops or normalises do not count as differences.
    const Settings loaded = ReadSettings(ini);

    Main->LoadSettings();
    // Each form and the pipe must hold its own part of the settings after loading: profile takes
    // StoredMaxAlt, visual takes StoredR, SNR takes StoredAllSat, and the pipe takes MaxPoints.
    EXPECT_EQ(Owner->ProfileForm->StoredMaxAlt, 3);
    EXPECT_EQ(Owner->VisualForm->StoredR, 17);
    EXPECT_TRUE(Owner->SNRForm->StoredAllSat);
    EXPECT_EQ(Owner->Pipe.PlotPointLimit(), 500);
    // SnrChecked was stored as true, so loading must also show the SNR panel.
    EXPECT_TRUE(Owner->SNRForm->isVisible());

    // Removing the file first means the file read below can only have come from SaveSettings, not
    // from the file this test wrote.
    ASSERT_TRUE(QFile::remove(Dir.filePath(kSettingsFileName)));
    Main->SaveSettings();
    IniFile saved;
    ASSERT_EQ(saved.ReadFile(kSettingsFileName), IniFileStatus::kOk);
    // Equality here means every window handed back exactly the keys it took.
    EXPECT_TRUE(ReadSettings(saved) == loaded);
}

// A folder's own file wins; without one the user's file gives the settings and takes them back,
// and the folder stays as it was.
TEST_F(WindowPlaceGuiTest, FolderWithoutSettingsUsesTheUsersFile) {
    const QString user = UserSettingsFile();
    // The result is ignored because the user's file may not exist yet; this only clears anything
    // left behind by an earlier run.
    QFile::remove(user);
    Settings mine;
    mine.MapTileUrl = "https://tiles.example/{z}/{x}/{y}.png";
    mine.MaxPoints = 700;
    IniFile userIni;
    WriteSettings(mine, userIni);
    // The user's settings folder may not exist, and the write below would fail without it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(user).absolutePath()));
    // encodeName turns the QString path into the local file-system encoding before it goes to the
    // std::string API.
    ASSERT_TRUE(WriteIni(QFile::encodeName(user).toStdString(), userIni));

    Main->LoadSettings();
    // With no settings file in the folder, loading must choose the user's file.
    EXPECT_EQ(Main->SettingsFile(), user);
    EXPECT_EQ(Owner->Pipe.PlotPointLimit(), 700);
    Settings shown;
    // StoreSettings fills `shown` from the map form's current state, which shows that the tile URL
    // from the user's file reached the map form.
    Owner->MapForm->StoreSettings(shown);
    EXPECT_EQ(shown.MapTileUrl, mine.MapTileUrl);
    // The limit is changed to 800 so that saving can be seen to write the current value rather
    // than the 700 it loaded.
    Owner->Pipe.SetPlotPointLimit(800);
    Main->SaveSettings();
    IniFile saved;
    ASSERT_EQ(saved.ReadFile(QFile::encodeName(user).toStdString()), IniFileStatus::kOk);
    EXPECT_EQ(ReadSettings(saved).MaxPoints, 800);
    // Saving went to the user's file and must not create a settings file in the folder.
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(kSettingsFileName)));

    // A folder file of its own: read and written there, the user's file untouched.
    IniFile folder;
    // The folder file holds only max_points=900, so a limit of 900 after loading proves the folder
    // file was read instead of the user's file.
    folder.Parse("[Misc]\r\nmax_points=900\r\n");
    ASSERT_TRUE(WriteIni(kSettingsFileName, folder));
    Main->LoadSettings();
    EXPECT_EQ(Main->SettingsFile(), Dir.filePath(kSettingsFileName));
    EXPECT_EQ(Owner->Pipe.PlotPointLimit(), 900);
    Main->SaveSettings();
    // The user's file must still hold 800 from the earlier save, which shows the save with a
    // folder file went only to the folder.
    ASSERT_EQ(saved.ReadFile(QFile::encodeName(user).toStdString()), IniFileStatus::kOk);
    EXPECT_EQ(ReadSettings(saved).MaxPoints, 800);
    // Deleting the user's file keeps it from reaching later tests; the ASSERT also shows it was
    // still there.
    ASSERT_TRUE(QFile::remove(user));
}

TEST_F(WindowPlaceGuiTest, PanelsAreMinimisedAndRestoredWithTheMainWindow) {
    // The main window must be shown for minimising and restoring it to carry any meaning.
    Main->show();
    Main->PositionCheckBox->setChecked(true);
    Main->VisualCheckBox->setChecked(true);
    // The statistic panel is unchecked, so it checks that minimise and restore leave hidden panels
    // alone.
    Main->StatisticCheckBox->setChecked(false);
    QWidget* position = Owner->PositionForm.get();
    QWidget* visual = Owner->VisualForm.get();
    QWidget* statistic = Owner->StatisticForm.get();

    // Minimising through the main form's button should minimise every panel that is showing along
    // with it.
    Main->MinimizeSpeedButton->click();
    EXPECT_TRUE(Main->isMinimized());
    EXPECT_TRUE(position->isMinimized());
    EXPECT_TRUE(visual->isMinimized());
    // A hidden panel is not minimised but stays hidden.
    EXPECT_FALSE(statistic->isVisible());

    // Only the minimised bit is cleared, so other window-state flags are kept.
    Main->setWindowState(Main->windowState() & ~Qt::WindowMinimized);
    EXPECT_FALSE(Main->isMinimized());
    for (QWidget* panel : {position, visual}) {
        EXPECT_TRUE(panel->isVisible()) << panel->objectName().toStdString();
        EXPECT_FALSE(panel->isMinimized()) << panel->objectName().toStdString();
    }
    // Restore brings back only the panels that were showing, so the unchecked statistic panel must
    // neither appear nor be left minimised.
    EXPECT_FALSE(statistic->isVisible()) << "only the windows that were showing come back";
    EXPECT_FALSE(statistic->isMinimized());
}

} // namespace
} // namespace veltrano
