// SettingsKeeper: the settings file, read when the main window is first shown (each window
// taking its own keys) and written at the end from what each window keeps; and the map settings
// dialog, whose changes reach both maps and the file at once.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace veltrano {

class DockedPanels;
class TFrameForm;
class TMainForm;
class Veltrano;
struct Settings;

// The user's own settings file: $XDG_CONFIG_HOME/veltrano/veltrano.ini, by default
// ~/.config/veltrano/veltrano.ini.
QString UserSettingsFile();

class SettingsKeeper {
public:
    // `say` puts a message in the main window's info line.
    SettingsKeeper(TMainForm& main, DockedPanels& docked, Veltrano& owner,
                   std::function<void(const QString&)> say);

    // The settings file is the current folder's veltrano.ini when there is one, else the
    // user's own (UserSettingsFile); it is written back where it was read.
    void Load();
    void Save();
    const QString& File() const { return Path; }
    // A key typed in the dialog goes to the secret store or the owner-only key file.
    void EditMapSettings();

private:
    // The main window's own keys: its place, the selectors, the TCP address and the sound.
    void ApplyMainSettings(const Settings& s);
    void StoreMainSettings(Settings& s) const;
    // The map windows take the map fields of `settings` (tile source, attribution, cache, host).
    void ApplyMapSettings(const Settings& settings);
    // The windows with keys of their own, in the order they are created.
    std::vector<TFrameForm*> SettingsWindows() const;

    TMainForm& Main;
    DockedPanels& Docked;
    Veltrano& Owner;
    std::function<void(const QString&)> Say;
    QString Path; // chosen by Load; empty until then
};

} // namespace veltrano
