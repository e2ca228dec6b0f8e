// Veltrano: the owner of everything the program's windows share for as long as it runs: the
// receiver's run (its link, files and pipeline, which the windows show), the sound, the map
// keys and tiles, the NTRIP client, the stream server and the eighteen windows. Every window
// reaches the run and the others through it.
#pragma once

#include <QStringList>

#include <ctime>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "core/app/pipeline.h"
#include "core/geo/position_statistics.h"
#include "gui/app/frame_form.h"
#include "gui/app/sound.h"
#include "gui/app/timer_form.h"
#include "run/receiver_run.h"

namespace veltrano {

class TMainForm;
class TAboutForm;
class TPositionForm;
class TTcpConfigForm;
class TVisualForm;
class TOptionsForm;
class TControlForm;
class TStatusForm;
class TCST_Form;
class TTME_Form;
class TProfileForm;
class TSNRForm;
class TSatellitesForm;
class TStatisticForm;
class TMapForm;
class TGlWidget;
class TNtripForm;
class TAlertsForm;
class StoredWatchEvents;
class NtripClient;
class StreamServer;
class MapKeyStore;
class TileStore;

// "VELTRANO <version> (Release <build date>)": the main window's title bar and the report's.
QString ProgramTitle();

class Veltrano {
public:
    explicit Veltrano(bool plainIoMode = false);
    Veltrano(const Veltrano&) = delete;
    Veltrano& operator=(const Veltrano&) = delete;
    ~Veltrano();

    // Set by "-u": the serial link uses plain blocking I/O.
    const bool PlainIoMode;

    // The receiver's run: its link, search, recording and playback; the windows drive it and
    // show what it did.
    std::unique_ptr<ReceiverRun> Run;
    // The run's pipeline: received bytes through the decoders; what the panels show.
    Pipeline& Pipe;
    // The run's NTRIP client and stream server, which the NTRIP window drives.
    NtripClient* Ntrip;
    StreamServer* Share;

    // Local time now (the run's and the timer's); tests put a fixed clock here.
    std::function<std::tm()> Clock;
    // The sound signal: a square-wave tone (Hz, ms) followed by the system beep. Callers check
    // the main window's sound switch; tests put a recorder here.
    std::function<void(int frequencyHz, int durationMs)> Signal;
    // The audio output of the tones, opened by the first tone and kept for the rest of the run;
    // it outlives the windows.
    std::unique_ptr<Sound> SoundOutput;

    // The map service key's store (secret store or owner-only key file), for both maps.
    std::unique_ptr<MapKeyStore> MapKeys;

    // Map tiles for both maps (the plot's background and the web map's "veltrano-tile" scheme):
    // one disk cache and one set of connections to the tile server for the whole run. Configured
    // from the settings by the main window; made before the windows and gone after them.
    std::unique_ptr<TileStore> Tiles;

    // The events recorded beside the recording being played, read as its playback starts.
    std::unique_ptr<StoredWatchEvents> StoredEvents;
    // The ALERTS window opens by itself on the first event of a run (the options' box).
    bool AlertsOpenOnEvent = false;

    // Arguments after the program name (a file to play fast at start).
    QStringList StartupArguments;
    // Closing the main window ends the program; tests keep their application running.
    bool QuitOnClose = false;

    // The windows, in the order they are created (the order of WindowsOf).
    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TAboutForm> AboutForm;
    std::unique_ptr<TVisualForm> VisualForm;
    std::unique_ptr<TControlForm> ControlForm;
    std::unique_ptr<TPositionForm> PositionForm;
    std::unique_ptr<TProfileForm> ProfileForm;
    std::unique_ptr<TSatellitesForm> SatellitesForm;
    std::unique_ptr<TSNRForm> SNRForm;
    std::unique_ptr<TStatisticForm> StatisticForm;
    std::unique_ptr<TTimerForm> TimerForm;
    std::unique_ptr<TOptionsForm> OptionsForm;
    std::unique_ptr<TMapForm> MapForm;
    std::unique_ptr<TTcpConfigForm> TcpConfigForm;
    std::unique_ptr<TGlWidget> GlWidget;
    std::unique_ptr<TCST_Form> CST_Form;
    std::unique_ptr<TTME_Form> TME_Form;
    std::unique_ptr<TStatusForm> StatusForm;
    std::unique_ptr<TNtripForm> NtripForm;
    std::unique_ptr<TAlertsForm> AlertsForm;

    // The main window as a plain window, for those that only place themselves by it; nullptr
    // once it is gone.
    QWidget* MainWindow() const;

    // A logout, a shutdown or Ctrl-C: the main window closes as the user would close it, so a
    // recording ends with its files complete and the settings are saved.
    void TerminationRequested();

    // Every window but the main one, in the order they are created; those not there are left
    // out.
    std::vector<QWidget*> OtherWindows() const;

private:
    // Every window, in the order they are made: the one list the others come from.
    template <typename Self> static auto WindowsOf(Self& self) {
        return std::tie(self.MainForm, self.AboutForm, self.VisualForm, self.ControlForm,
                        self.PositionForm, self.ProfileForm, self.SatellitesForm, self.SNRForm,
                        self.StatisticForm, self.TimerForm, self.OptionsForm, self.MapForm,
                        self.TcpConfigForm, self.GlWidget, self.CST_Form, self.TME_Form,
                        self.StatusForm, self.NtripForm, self.AlertsForm);
    }
    template <typename Form> void MakeWindow(std::unique_ptr<Form>& window) {
        window = std::make_unique<Form>(*this);
    }
};

} // namespace veltrano
