// The map settings dialog: tile source choices and their checks, the settings reaching both
// maps and the file, and the map key kept out of the settings and never shown back.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/app/ini_file.h"
#include "core/plot/map_presets.h"
#include "gui/map/map_form.h"
#include "gui/map/map_key_store.h"
#include "gui/map/tile_store.h"
#include "gui/plot/map_settings_dialog.h"
#include "gui/plot/static_map.h"
#include "gui/plot/visual_form.h"
#include "gui_test_support.h"
#include "owner_fixture.h"

namespace veltrano {
namespace {

using MapSettingsTest = test::OwnerTest;

TEST_F(MapSettingsTest, EachSourceIsCheckedBeforeTheDialogCloses) {
    // Two empty files: an mbtiles file, which is a valid offline source, and a plain png, which is
    // not.
    QFile mbtiles(Dir.filePath("site.mbtiles"));
    ASSERT_TRUE(mbtiles.open(QIODevice::WriteOnly));
    mbtiles.close();
    QFile png(Dir.filePath("tile.png"));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.close();
    // The custom template follows the presets in the list, and the offline choice comes right
    // after it.
    const int custom = static_cast<int>(MapTilePresets().size());
    const int offline = custom + 1;
    const struct {
        const char* Legend;
        int Source;
        QString Text;
        bool Accepted;
        std::string Stored;
    } kCases[] = {
        {"a template of one's own", custom, "https://t.example/{z}/{x}/{y}.png", true,
         "https://t.example/{z}/{x}/{y}.png"},
        {"no {y}", custom, "https://t.example/{z}/{x}.png", false, ""},
        {"a quote", custom, "https://t.example/{z}/{x}/{y}.png'", false, ""},
        {"not http", custom, "ftp://t.example/{z}/{x}/{y}.png", false, ""},
        {"an MBTiles file", offline, Dir.filePath("site.mbtiles"), true,
         Dir.filePath("site.mbtiles").toStdString()},
        {"a tile folder", offline, Dir.path(), true, Dir.path().toStdString()},
        {"a missing file", offline, Dir.filePath("gone.mbtiles"), false, ""},
        {"a plain file", offline, Dir.filePath("tile.png"), false, ""},
        {"a relative path", offline, "site.mbtiles", false, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        // Built from default settings for each case, so one case's entries cannot reach the next.
        MapSettingsDialog dialog(Settings{}, *Owner->MapKeys);
        dialog.SourceBox->setCurrentIndex(c.Source);
        (c.Source == custom ? dialog.UrlEdit : dialog.OfflineEdit)->setText(c.Text);
        // accept closes the dialog only when the check passes; otherwise it stays open and the
        // problem label explains why.
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.Accepted);
        EXPECT_EQ(dialog.ProblemLabel->text().isEmpty(), c.Accepted);
        if (!c.Accepted) continue;
        Settings s;
        // Only an accepted dialog is asked to store its fields.
        dialog.StoreMapFields(s);
        EXPECT_EQ(s.MapTileUrl, c.Stored);
    }
}

// A named server brings its template and the attribution its policy asks for, read-only.
TEST_F(MapSettingsTest, PresetsShowTheirTemplateAndAttribution) {
    Settings stored;
    // A stored URL equal to preset 1's template makes the dialog select that preset.
    stored.MapTileUrl = std::string(MapTilePresets()[1].UrlTemplate);
    MapSettingsDialog dialog(stored, *Owner->MapKeys);
    EXPECT_EQ(dialog.SourceBox->currentIndex(), 1);
    EXPECT_TRUE(dialog.AttributionEdit->isReadOnly());
    // Preset 0 brings the default template and the OSM attribution.
    dialog.SourceBox->setCurrentIndex(0);
    EXPECT_EQ(dialog.UrlEdit->text().toStdString(), kDefaultMapTileUrl);
    EXPECT_EQ(dialog.AttributionEdit->text().toStdString(), kOsmAttribution);
}

// Through the plot's menu: the new source reaches the map windows and the settings file; the
// key goes to the key file (no secret store runs here), owner-only, and never into the file
// or back into the dialog.
TEST_F(MapSettingsTest, ChangesReachTheMapsAndTheFileAndTheKeyStaysSecret) {
    // Loads the settings, so the dialog's changes are saved to a known file.
    Main->LoadSettings();
    const std::string url = "https://keyed.example/{z}/{x}/{y}.png?k={key}";
    const std::string secret = "s3cr3t-key-123";
    // trigger below blocks in the modal dialog; this timer fires inside that dialog's event loop,
    // fills it in and accepts it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<MapSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The entry just past the presets is the custom template.
        dialog->SourceBox->setCurrentIndex(static_cast<int>(MapTilePresets().size()));
        dialog->UrlEdit->setText(QString::fromStdString(url));
        dialog->AttributionEdit->setText("Keyed tiles");
        dialog->CacheBox->setValue(512);
        dialog->KeyEdit->setText(QString::fromStdString(secret));
        dialog->accept();
    });
    Owner->VisualForm->MapSettingsItem->trigger();

    Settings shown;
    Owner->MapForm->StoreSettings(shown);
    EXPECT_EQ(shown.MapTileUrl, url);
    EXPECT_EQ(shown.MapTileAttribution, "Keyed tiles");
    EXPECT_EQ(Owner->Tiles->Source(), url);
    EXPECT_EQ(Owner->Tiles->CacheMegabytes(), 512);
    const QString keyFile = DefaultMapApiKeyFile();
    // The key is written in the background; wait up to 30000 ms for the file to appear.
    ASSERT_TRUE(test::RunUntil([&] { return QFileInfo::exists(keyFile); }, 30000));
    EXPECT_EQ(ReadMapApiKey(keyFile), secret);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &info), 0);
    // 0600: read and write for the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The info line names the key file the key went to.
    EXPECT_TRUE(Main->InfoLabel->text().contains(keyFile)) << Main->InfoLabel->text().toStdString();

    QFile saved(Main->SettingsFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains(QByteArray::fromStdString("MapTileUrl=" + url)));
    EXPECT_TRUE(text.contains("MapCacheMB=512"));
    // The key must not appear anywhere in the settings file.
    EXPECT_FALSE(text.contains(QByteArray::fromStdString(secret)));

    MapSettingsDialog again(shown, *Owner->MapKeys);
    // The stored key is never shown: the field opens empty, in password mode.
    EXPECT_TRUE(again.KeyEdit->text().isEmpty());
    EXPECT_EQ(again.KeyEdit->echoMode(), QLineEdit::Password);
    // Remove is enabled because a key file exists.
    EXPECT_TRUE(again.RemoveKeyButton->isEnabled());
    again.RemoveKeyButton->click();
    // Removal also runs in the background; the button is disabled once it is done.
    ASSERT_TRUE(test::RunUntil([&] { return !again.RemoveKeyButton->isEnabled(); }, 30000));
    EXPECT_FALSE(QFileInfo::exists(keyFile));
    EXPECT_EQ(ReadMapApiKey(keyFile), std::nullopt);
    // Deletes the settings file this test wrote.
    QFile::remove(Main->SettingsFile());
}

// The file is put in place whole and owner-only, also over an older, looser one.
TEST_F(MapSettingsTest, KeyFileIsWrittenOwnerOnly) {
    // The keys folder does not exist yet, so the write has to create it.
    const QString file = Dir.filePath("keys/map_api_key");
    QString error;
    ASSERT_TRUE(WriteMapApiKeyFile(file, "first", &error)) << error.toStdString();
    ::chmod(QFile::encodeName(file).constData(), 0644);
    ASSERT_TRUE(WriteMapApiKeyFile(file, "second", &error)) << error.toStdString();
    EXPECT_EQ(ReadMapApiKey(file), "second");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A folder under /proc cannot be created, so the write fails and reports why.
    EXPECT_FALSE(WriteMapApiKeyFile("/proc/no/such/folder/key", "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace veltrano
