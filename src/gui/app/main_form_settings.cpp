// Main window: the settings file, read when the window is first shown and written at the end.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include "core/app/ini_file.h"
#include "core/app/settings.h"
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

std::vector<TFrameForm*> TMainForm::SettingsWindows() const {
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

void TMainForm::LoadSettings() {
    // A folder's own file keeps its settings with its recordings; elsewhere the user's file
    // gives the map and the windows as they were last set.
    SettingsPath = QFileInfo::exists(kSettingsFileName)
                       ? QDir::current().absoluteFilePath(kSettingsFileName)
                       : UserSettingsFile();
    IniFile ini;
    ini.ReadFile(QFile::encodeName(SettingsPath).toStdString());
    const Settings s = ReadSettings(ini);
    // The secret store is asked only where a key is wanted: unlocking it may ask the user.
    if (MapTileUrlNeedsKey(s.MapTileUrl) || !s.StaticMapHost.empty()) Owner.MapKeys->Load();
    ApplySettings(s);
    for (TFrameForm* window : SettingsWindows())
        window->ApplySettings(s);
    // Last: a ticked box shows its window, which has its own keys by then.
    ApplyDockSettings(s);
}

void TMainForm::SaveSettings() {
    if (SettingsPath.isEmpty()) return; // never read: nothing of the user's to write back
    const std::string path = QFile::encodeName(SettingsPath).toStdString();
    QDir().mkpath(QFileInfo(SettingsPath).absolutePath());
    IniFile ini;
    ini.ReadFile(path);
    Settings s;
    StoreSettings(s);
    for (const TFrameForm* window : SettingsWindows())
        window->StoreSettings(s);
    StoreDockSettings(s);
    WriteSettings(s, ini);
    // The file is replaced whole or not at all; a failure leaves the old settings.
    std::string error;
    if (!ReplaceFileContents(path, ini.Serialize(), error)) {
        const QString message = QString("Settings not saved: cannot write ") + SettingsPath;
        SetInfo(message);
        qWarning("%s", qPrintable(message));
    }
}

void TMainForm::ApplySettings(const Settings& s) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A stored place off every screen (another monitor, a hand-edited file) comes back on one.
    move(ReachablePlace({s.Left.value_or((screen.width() - width()) / 2),
                         s.Top.value_or((screen.height() - height()) / 2)},
                        size()));
    BaudComboBox->setCurrentIndex(s.BaudComboBoxIndex);
    ProtComboBox->setCurrentIndex(s.ProtComboBoxIndex);
    RawDataCheckBox->setChecked(s.RawDataChecked);
    AllComItem->setChecked(s.AllComChecked);
    RawDataCheckBox->setEnabled(Owner.Run->Protocol() != kProtocolNmea);
    ProtComboBoxChange();
    TcpHost = s.TcpHost;
    TcpPort = s.TcpPort;
    SoundEnabled = s.SoundEnabled;
    SoundButtonClick(false);
    if (Owner.Tiles)
        Owner.Tiles->Configure(s.MapTileUrl, s.MapTileAttribution, s.MapCacheMegabytes);
}

void TMainForm::StoreSettings(Settings& s) const {
    s.Left = x();
    s.Top = y();
    s.BaudComboBoxIndex = BaudComboBox->currentIndex();
    s.ProtComboBoxIndex = ProtComboBox->currentIndex();
    s.RawDataChecked = RawDataCheckBox->isChecked();
    s.AllComChecked = AllComItem->isChecked();
    s.TcpHost = TcpHost;
    s.TcpPort = TcpPort;
    s.SoundEnabled = SoundEnabled;
    if (Owner.Tiles) s.MapCacheMegabytes = Owner.Tiles->CacheMegabytes();
}

void TMainForm::EditMapSettings() {
    Settings current;
    StoreSettings(current);
    for (const TFrameForm* window : SettingsWindows())
        window->StoreSettings(current);
    MapSettingsDialog dialog(current, *Owner.MapKeys, this);
    if (dialog.exec() != QDialog::Accepted) return;
    Settings changed = current;
    dialog.StoreMapFields(changed);
    ApplyMapSettings(changed);
    const std::string key = dialog.EnteredKey();
    if (!key.empty()) {
        Owner.MapKeys->Save(key, [this, changed](bool, const QString& message) {
            SetInfo(message);
            ApplyMapSettings(changed); // the maps ask for the new key
        });
    }
    // Set once: kept even when the program does not end normally.
    SaveSettings();
}

void TMainForm::ApplyMapSettings(const Settings& settings) {
    Owner.Tiles->Configure(settings.MapTileUrl, settings.MapTileAttribution,
                           settings.MapCacheMegabytes);
    Owner.MapForm->ApplySettings(settings);
    Owner.VisualForm->ApplyMapSettings(settings);
}

} // namespace veltrano
