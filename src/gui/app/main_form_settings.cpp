// Main window: the settings file, read when the window is first shown and written at the end.
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "core/app/ini_file.h"
#include "core/app/settings.h"
#include "core/app/window_place.h"
#include "gui/app/frame_form.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/map/tile_store.h"

namespace veltrano {

std::vector<TFrameForm*> TMainForm::SettingsWindows() const {
    std::vector<TFrameForm*> windows;
    for (QWidget* window : Owner.OtherWindows()) {
        if (auto* frame = qobject_cast<TFrameForm*>(window)) windows.push_back(frame);
    }
    return windows;
}

void TMainForm::LoadSettings() {
    IniFile ini;
    ini.ReadFile(kSettingsFileName);
    const Settings s = ReadSettings(ini);
    ApplySettings(s);
    for (TFrameForm* window : SettingsWindows())
        window->ApplySettings(s);
    // Last: a ticked box shows its window, which has its own keys by then.
    ApplyDockSettings(s);
}

void TMainForm::SaveSettings() {
    IniFile ini;
    ini.ReadFile(kSettingsFileName);
    Settings s;
    StoreSettings(s);
    for (const TFrameForm* window : SettingsWindows())
        window->StoreSettings(s);
    StoreDockSettings(s);
    WriteSettings(s, ini);
    // The file is replaced whole or not at all; a failure leaves the old settings.
    if (ini.WriteFile(kSettingsFileName) != IniFileStatus::kOk) {
        const QString message = QString("Settings not saved: cannot write ") +
                                QDir::current().absoluteFilePath(kSettingsFileName);
        SetInfo(message);
        qWarning("%s", qPrintable(message));
    }
}

void TMainForm::ApplySettings(const Settings& s) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    std::vector<ScreenRect> screens;
    for (const QScreen* each : QGuiApplication::screens()) {
        const QRect r = each->availableGeometry();
        screens.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    // A stored place off every screen (another monitor, a hand-edited file) comes back on one.
    const WindowPoint place = PlaceOnScreens({s.Left.value_or((screen.width() - width()) / 2),
                                              s.Top.value_or((screen.height() - height()) / 2)},
                                             width(), height(), screens);
    move(place.X, place.Y);
    BaudComboBox->setCurrentIndex(s.BaudComboBoxIndex);
    ProtComboBox->setCurrentIndex(s.ProtComboBoxIndex);
    RawDataCheckBox->setChecked(s.RawDataChecked);
    AllComItem->setChecked(s.AllComChecked);
    RawDataCheckBox->setEnabled(Protocol != kProtocolNmea);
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

} // namespace veltrano
