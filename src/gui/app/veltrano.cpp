// Creation of the windows in their fixed order, and their release.
#include "gui/app/veltrano.h"

#include "gui/app/about_form.h"
#include "gui/app/main_form.h"
#include "gui/app/port_entry_link.h"
#include "gui/app/tcp_config_form.h"
#include "gui/attitude/gl_widget.h"
#include "gui/control/control_form.h"
#include "gui/map/map_form.h"
#include "gui/map/map_key_store.h"
#include "gui/map/tile_store.h"
#include "gui/ntrip/ntrip_form.h"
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
#include "io/output_file.h"
#include "io/stream_server.h"

#include <initializer_list>

namespace veltrano {

Veltrano::Veltrano(bool plainIoMode)
    : PlainIoMode(plainIoMode),
      Serial(std::make_unique<SerialLink>(
          plainIoMode, [this](const uint8_t* data, size_t length) { LinkReceived(data, length); },
          [this] {
              if (MainForm) MainForm->CountLinkError();
          },
          [this] {
              if (MainForm) MainForm->LinkLost();
          })),
      Tcp(std::make_unique<TcpLink>(
          [this](const uint8_t* data, size_t length) { LinkReceived(data, length); },
          [this] {
              if (MainForm) MainForm->LinkLost();
          })),
      Link(std::make_unique<PortEntryLink>(*Serial, *Tcp)), Clock(LocalNow),
      Signal([this](int frequencyHz, int durationMs) {
          // The audio output opens at the first tone: asking the sound server for it holds up
          // the start, and most runs never sound.
          if (!SoundOutput) SoundOutput = std::make_unique<Sound>(Sound::DefaultDevice());
          SoundOutput->PlayTone(frequencyHz, durationMs);
          Sound::Beep();
      }) {
    Pipe.NmeaFile.SetOutput(std::make_unique<OutputFile>());
    Pipe.SetPanelsOn(true);
    MapKeys = std::make_unique<MapKeyStore>(DefaultMapApiKeyFile());
    Tiles = std::make_unique<TileStore>();
    Ntrip = std::make_unique<NtripClient>();
    Share = std::make_unique<StreamServer>();
    MainForm = std::make_unique<TMainForm>(*this);
    AboutForm = std::make_unique<TAboutForm>(*this);
    VisualForm = std::make_unique<TVisualForm>(*this);
    ControlForm = std::make_unique<TControlForm>(*this);
    PositionForm = std::make_unique<TPositionForm>(*this);
    ProfileForm = std::make_unique<TProfileForm>(*this);
    SatellitesForm = std::make_unique<TSatellitesForm>(*this);
    SNRForm = std::make_unique<TSNRForm>(*this);
    StatisticForm = std::make_unique<TStatisticForm>(*this);
    TimerForm = std::make_unique<TTimerForm>(*this);
    OptionsForm = std::make_unique<TOptionsForm>(*this);
    MapForm = std::make_unique<TMapForm>(*this);
    TcpConfigForm = std::make_unique<TTcpConfigForm>(*this);
    GlWidget = std::make_unique<TGlWidget>(*this);
    CST_Form = std::make_unique<TCST_Form>(*this);
    TME_Form = std::make_unique<TTME_Form>(*this);
    StatusForm = std::make_unique<TStatusForm>(*this);
    NtripForm = std::make_unique<TNtripForm>(*this);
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

void Veltrano::LinkReceived(const uint8_t* data, size_t length) {
    if (!MainForm) return; // the windows are being taken down
    if (Share->Listening()) Share->Publish(data, length);
    MainForm->DispatchIncoming(data, length);
}

QWidget* Veltrano::MainWindow() const {
    return MainForm.get();
}

std::vector<QWidget*> Veltrano::OtherWindows() const {
    std::vector<QWidget*> windows;
    for (QWidget* window : std::initializer_list<QWidget*>{
             AboutForm.get(), VisualForm.get(), ControlForm.get(), PositionForm.get(),
             ProfileForm.get(), SatellitesForm.get(), SNRForm.get(), StatisticForm.get(),
             TimerForm.get(), OptionsForm.get(), MapForm.get(), TcpConfigForm.get(), GlWidget.get(),
             CST_Form.get(), TME_Form.get(), StatusForm.get(), NtripForm.get()}) {
        if (window) windows.push_back(window);
    }
    return windows;
}

} // namespace veltrano
