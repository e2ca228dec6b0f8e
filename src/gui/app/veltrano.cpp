// Creation of the windows in their fixed order, and their release.
#include "gui/app/veltrano.h"

#include "gui/app/about_form.h"
#include "gui/app/main_form.h"
#include "gui/app/stored_watch_events.h"
#include "gui/app/tcp_config_form.h"
#include "gui/attitude/gl_widget.h"
#include "gui/control/control_form.h"
#include "gui/map/map_form.h"
#include "gui/map/map_key_store.h"
#include "gui/map/tile_store.h"
#include "gui/ntrip/ntrip_form.h"
#include "gui/panels/alerts_form.h"
#include "gui/panels/cst_form.h"
#include "gui/panels/position_form.h"
#include "gui/panels/profile_form.h"
#include "gui/panels/satellites_form.h"
#include "gui/panels/snr_form.h"
#include "gui/panels/statistic_form.h"
#include "gui/panels/status_form.h"
#include "gui/panels/tme_form.h"
#include "gui/plot/options_form.h"
#include "gui/plot/static_map.h"
#include "gui/plot/visual_form.h"
#include "io/local_clock.h"
#include "io/ntrip_client.h"
#include "io/stream_server.h"

#include <tuple>
#include <type_traits>

#ifndef VELTRANO_VERSION
#define VELTRANO_VERSION ""
#endif

namespace veltrano {

QString ProgramTitle() {
    return QStringLiteral("VELTRANO " VELTRANO_VERSION " (Release " __DATE__ ")");
}

Veltrano::Veltrano(bool plainIoMode)
    : PlainIoMode(plainIoMode), Run(std::make_unique<ReceiverRun>(nullptr, plainIoMode)),
      Pipe(Run->Pipe()), Ntrip(&Run->Corrections()), Share(&Run->Sharing()), Clock(LocalNow),
      Signal([this](int frequencyHz, int durationMs) {
          // The audio output opens at the first tone: asking the sound server for it holds up
          // the start, and most runs never sound.
          if (!SoundOutput) SoundOutput = std::make_unique<Sound>(Sound::DefaultDevice());
          SoundOutput->PlayTone(frequencyHz, durationMs);
          Sound::Beep();
      }) {
    Run->Clock = [this] { return Clock(); };
    Pipe.SetPanelsOn(true);
    MapKeys = std::make_unique<MapKeyStore>(DefaultMapApiKeyFile());
    Tiles = std::make_unique<TileStore>();
    StoredEvents = std::make_unique<StoredWatchEvents>(*Run);
    std::apply([this](auto&... window) { (MakeWindow(window), ...); }, WindowsOf(*this));
    MainForm->WindowsCreated();
}

Veltrano::~Veltrano() {
    // The main window goes first: it ends a playback still running, which needs the others.
    MainForm.reset();
    // No more corrections or shared bytes once the windows are going.
    Ntrip->Stop();
    Share->Close();
}

void Veltrano::TerminationRequested() {
    if (MainForm) MainForm->close();
}

QWidget* Veltrano::MainWindow() const {
    return MainForm.get();
}

std::vector<QWidget*> Veltrano::OtherWindows() const {
    std::vector<QWidget*> windows;
    const auto add = [&windows](const auto& window) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(window)>, std::unique_ptr<TMainForm>>) {
            if (window) windows.push_back(window.get());
        }
    };
    std::apply([&](const auto&... window) { (add(window), ...); }, WindowsOf(*this));
    return windows;
}

} // namespace veltrano
