// The settings file, read when the main window is first shown and written at the end.
#include "gui/app/settings_keeper.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include <utility>

#include "core/app/ini_file.h"
#include "core/app/settings.h"
#include "gui/app/docked_panels.h"
#include "gui/app/frame_form.h"
#include "gui/app/main_form.h"
#include "gui/app/screen_place.h"
#include "gui/app/veltrano.h"
#include "gui/map/map_form.h"
#include "gui/map/map_key_store.h"
#include "gui/map/tile_store.h"
#include "gui/plot/map_settings_dialog.h"
#include "gui/plot/visual_form.h"
#include "io/output_file.h"

namespace veltrano {

SettingsKeeper::SettingsKeeper(TMainForm& main, DockedPanels& docked, Veltrano& owner,
                               std::function<void(const QString&)> say)
    : Main(main), Docked(docked), Owner(owner), Say(std::move(say)) {}

std::vector<TFrameForm*> SettingsKeeper::SettingsWindows() const {
    std::vector<TFrameForm*> windows;
    for (QWidget* window : Owner.OtherWindows()) {
        if (auto* frame = qobject_cast<TFrameForm*>(window)) windows.push_back(frame);
    }
    return windows;
}

QString UserSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/veltrano/" +
           kSettingsFileName;
}

void SettingsKeeper::Load() {
    // A folder's own file keeps its settings with its recordings; elsewhere the user's file
    // gives the map and the windows as they were last set.
    Path = QFileInfo::exists(kSettingsFileName)
               ? QDir::current().absoluteFilePath(kSettingsFileName)
               : UserSettingsFile();
    IniFile ini;
    ini.ReadFile(QFile::encodeName(Path).toStdString());
    const Settings s = ReadSettings(ini);
    // The secret store is asked only where a key is wanted: unlocking it may ask the user.
    if (MapTileUrlNeedsKey(s.MapTileUrl) || !s.StaticMapHost.empty()) Owner.MapKeys->Load();
    ApplyMainSettings(s);
    for (TFrameForm* window : SettingsWindows())
        window->ApplySettings(s);
    // Last: a ticked box shows its window, which has its own keys by then.
    Docked.ApplyDockSettings(s);
}

void SettingsKeeper::Save() {
    if (Path.isEmpty()) return; // never read: nothing of the user's to write back
    const std::string path = QFile::encodeName(Path).toStdString();
    QDir().mkpath(QFileInfo(Path).absolutePath());
    IniFile ini;
    ini.ReadFile(path);
    Settings s;
    StoreMainSettings(s);
    for (const TFrameForm* window : SettingsWindows())
        window->StoreSettings(s);
    Docked.StoreDockSettings(s);
    WriteSettings(s, ini);
    // The file is replaced whole or not at all; a failure leaves the old settings.
    std::string error;
    if (!ReplaceFileContents(path, ini.Serialize(), error)) {
        const QString message = QString("Settings not saved: cannot write ") + Path;
        Say(message);
        qWarning("%s", qPrintable(message));
    }
}

void SettingsKeeper::ApplyMainSettings(const Settings& s) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A stored place off every screen (another monitor, a hand-edited file) comes back on one.
    Main.move(ReachablePlace({s.Left.value_or((screen.width() - Main.width()) / 2),
                              s.Top.value_or((screen.height() - Main.height()) / 2)},
                             Main.size()));
    Main.BaudComboBox->setCurrentIndex(s.BaudComboBoxIndex);
    Main.ProtComboBox->setCurrentIndex(s.ProtComboBoxIndex);
    Main.RawDataCheckBox->setChecked(s.RawDataChecked);
    Main.AllComItem->setChecked(s.AllComChecked);
    Main.RawDataCheckBox->setEnabled(Owner.Run->Protocol() != kProtocolNmea);
    Main.ProtComboBoxChange();
    Main.TcpHost = s.TcpHost;
    Main.TcpPort = s.TcpPort;
    Main.SoundEnabled = s.SoundEnabled;
    Main.SoundButtonClick(false);
    if (Owner.Tiles)
        Owner.Tiles->Configure(s.MapTileUrl, s.MapTileAttribution, s.MapCacheMegabytes);
}

void SettingsKeeper::StoreMainSettings(Settings& s) const {
    s.Left = Main.x();
    s.Top = Main.y();
    s.BaudComboBoxIndex = Main.BaudComboBox->currentIndex();
    s.ProtComboBoxIndex = Main.ProtComboBox->currentIndex();
    s.RawDataChecked = Main.RawDataCheckBox->isChecked();
    s.AllComChecked = Main.AllComItem->isChecked();
    s.TcpHost = Main.TcpHost;
    s.TcpPort = Main.TcpPort;
    s.SoundEnabled = Main.SoundEnabled;
    if (Owner.Tiles) s.MapCacheMegabytes = Owner.Tiles->CacheMegabytes();
}

void SettingsKeeper::EditMapSettings() {
    Settings current;
    StoreMainSettings(current);
    for (const TFrameForm* window : SettingsWindows())
        window->StoreSettings(current);
    MapSettingsDialog dialog(current, *Owner.MapKeys, &Main);
    if (dialog.exec() != QDialog::Accepted) return;
    Settings changed = current;
    dialog.StoreMapFields(changed);
    ApplyMapSettings(changed);
    const std::string key = dialog.EnteredKey();
    if (!key.empty()) {
        Owner.MapKeys->Save(key, [this, changed](bool, const QString& message) {
            Say(message);
            ApplyMapSettings(changed); // the maps ask for the new key
        });
    }
    // Set once: kept even when the program does not end normally.
    Save();
}

void SettingsKeeper::ApplyMapSettings(const Settings& settings) {
    Owner.Tiles->Configure(settings.MapTileUrl, settings.MapTileAttribution,
                           settings.MapCacheMegabytes);
    Owner.MapForm->ApplySettings(settings);
    Owner.VisualForm->ApplyMapSettings(settings);
}

} // namespace veltrano
