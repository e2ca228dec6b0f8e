// Main window: construction, what its controls call, the links between the windows, the title
// bar's buttons, the panel check boxes, the review's forwards and the end of the program.
#include "gui/app/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <utility>

#include "gui/app/docked_panels.h"
#include "gui/app/drop_down_combo_box.h"
#include "gui/app/event_strip.h"
#include "gui/app/panel_presenter.h"
#include "gui/app/review_strip.h"
#include "gui/app/seek_bar.h"
#include "gui/app/settings_keeper.h"
#include "gui/app/stored_watch_events.h"
#include "gui/app/veltrano.h"
#include "gui/map/map_form.h"
#include "gui/plot/visual_form.h"
#include "gui/review/review_export.h"
#include "gui/review/review_saver.h"
#include "io/port_list.h"

namespace veltrano {

// The order of construction matters. Docked's two callbacks call Presenter, and Keeper takes
// *Docked, so both must come after the objects they use. ConnectRun comes last because its
// handlers call Strip, Presenter and Docked.
TMainForm::TMainForm(Veltrano& owner) : Owner(owner) {
    ConnectControls();
    Presenter = std::make_unique<PanelPresenter>(owner, *this, [this] { return SoundEnabled; });
    // The strip reads the file line's text through a getter each time it needs it, so it always
    // sees the current name. It reports through SetInfo and, with this window as its parent, is
    // deleted along with the window.
    Strip = new ReviewStrip(
        *Seek, *owner.Run, [this] { return FileLabel->text().toStdString(); },
        [this](const QString& text) { SetInfo(text); }, this);
    // Under the slider, the events of the recording at their times.
    Events = new EventStrip(Seek, *owner.Run, *owner.StoredEvents);
    // The strip sits directly under the slider with the slider's x and width, and fills the rest
    // of the seek bar's height less one pixel. For example, a seek bar 40 high with a slider 22
    // high gives 40 - 22 - 1 = 17.
    Events->setGeometry(Seek->Slider->x(), Seek->Slider->y() + Seek->Slider->height(),
                        Seek->Slider->width(), Seek->height() - Seek->Slider->height() - 1);
    // This callback runs when a save happens, not now, so the job takes the run's protocol and the
    // statistic's filter as they stand at that moment.
    Saver = new ReviewSaver(
        this,
        [this](ReviewJob& job) {
            job.Protocol = Owner.Run->Protocol();
            job.Filter = Owner.Pipe.SolutionStats().Filter;
            // The plot's reference, when it has one, is the known point the report measures
            // against.
            if (Owner.VisualForm && Owner.VisualForm->HasReference)
                job.Reference = Owner.VisualForm->Reference;
        },
        [this](const QString& text) { SetInfo(text); });
    // The docked windows ask the presenter through these callbacks whether panel changes are
    // waiting and have them shown.
    Docked = std::make_unique<DockedPanels>(*this, owner);
    Docked->ChangesWaiting = [this] { return Presenter->ChangesWaiting(); };
    Docked->ShowWaitingChanges = [this] { Presenter->ShowGatheredChanges(); };
    Keeper = std::make_unique<SettingsKeeper>(*this, *Docked, owner,
                                              [this](const QString& text) { SetInfo(text); });
    TopPanel->setText(ProgramTitle());
    Strip->ReviewStateChanged();
    ConnectRun();
    // With byUser false the flag is not toggled, so this only paints the label; SoundEnabled
    // starts false, so it shows "sound off" in red.
    SoundButtonClick(false);
    // This is the default port source; tests replace it after construction.
    ListSerialPorts = SystemSerialPorts;
    setAcceptDrops(true);
}

// Unlike closeEvent, this also stops from the OPEN state. byUser is false so the info line is left
// alone, and the wait lets the playback thread finish before the window's members go away.
TMainForm::~TMainForm() {
    if (Owner.Run->State() != ActionState::Stop) StopButtonClick(false);
    Owner.Run->WaitForPlaybackEnd();
    // Settings are written only once StartupDone is set, so a window torn down earlier leaves the
    // file as it was.
    if (StartupDone) SaveSettings();
    // The run outlives the window: it no longer asks it for its choice.
    Owner.Run->TakeChoice = nullptr;
}

// Each lambda looks up Owner.MapForm when it is called, so only the map window's existence at call
// time counts.
void TMainForm::WindowsCreated() {
    // The plot drives the web map while its map box is ticked.
    Owner.VisualForm->OnMapCenter = [this](double lat, double lon, int zoom) {
        Owner.MapForm->MapCenter(lat, lon, zoom);
    };
    Owner.VisualForm->OnMapPoint = [this](double lat, double lon, int course, const char* colour,
                                          bool afterGap) {
        Owner.MapForm->MapPoint(lat, lon, course, colour, afterGap);
    };
    // What the plot and the timer ask of the main window.
    TVisualForm* plot = Owner.VisualForm.get();
    // These calls pass no byUser, so a pause from the plot does not set StepMode. The plot's Ff
    // button maps to fast play through RewindButtonClick.
    connect(plot, &TVisualForm::PlaybackPressed, this, [this](ActionState button) {
        if (button == ActionState::Pause) PauseButtonClick();
        if (button == ActionState::Play) PlayButtonClick();
        if (button == ActionState::Ff) RewindButtonClick();
    });
    connect(plot, &TVisualForm::ReviewSaveRequested, this,
            [this](bool report) { SaveReview(report); });
    connect(plot, &TVisualForm::MapSettingsRequested, this, [this] { EditMapSettings(); });
    // The timer window is optional. When it exists, its Stopped signal turns the label back to
    // "timer off".
    if (Owner.TimerForm)
        connect(Owner.TimerForm.get(), &TTimerForm::Stopped, this,
                [this] { ShowTimerArmed(false); });
    // A change of the screen's size or place puts the docked windows back beside the main one.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::geometryChanged, this, [this] { Docked->PlacePanels(); });
}

void TMainForm::ConnectControls() {
    connect(MinimizeSpeedButton, &QToolButton::clicked, this,
            [this] { MinimizeSpeedButtonClick(); });
    connect(CloseSpeedButton, &QToolButton::clicked, this, [this] { CloseSpeedButtonClick(); });
    // This is a callback rather than a signal: the port list is filled each time the box opens.
    PortComboBox->OnDropDown = [this] { PortComboBoxDropDown(); };
    // activated fires only for a user's choice, so SelectBaud and other code setting the index
    // does not run these handlers.
    connect(BaudComboBox, &QComboBox::activated, this, [this] { BaudComboBoxCloseUp(); });
    connect(ProtComboBox, &QComboBox::activated, this, [this] { ProtComboBoxChange(); });
    connect(RawDataCheckBox, &QCheckBox::clicked, this, [this] { RawDataCheckBoxClick(); });
    connect(AutoItem, &QAction::triggered, this, [this] { AutoItemClick(); });
    connect(GGAItem, &QAction::triggered, this, [this] { GGAItemClick(); });
    connect(RMCItem, &QAction::triggered, this, [this] { RMCItemClick(); });
    connect(GNSItem, &QAction::triggered, this, [this] { GNSItemClick(); });
    connect(TcpConfigItem, &QAction::triggered, this, [this] { TcpConfigItemClick(); });
    connect(DevicePathItem, &QAction::triggered, this, [this] { DevicePathItemClick(); });
    // A change of the check mark, by the user or by the settings, runs the handler as a click.
    const std::pair<QCheckBox*, void (TMainForm::*)(bool)> boxes[] = {
        {PositionCheckBox, &TMainForm::PositionCheckBoxClick},
        {StatisticCheckBox, &TMainForm::StatisticCheckBoxClick},
        {SatellitesCheckBox, &TMainForm::SatellitesCheckBoxClick},
        {VisualCheckBox, &TMainForm::VisualCheckBoxClick},
        {ProfileCheckBox, &TMainForm::ProfileCheckBoxClick},
        {SNRCheckBox, &TMainForm::SNRCheckBoxClick},
        {ControlCheckBox, &TMainForm::ControlCheckBoxClick},
        {AlertsCheckBox, &TMainForm::AlertsCheckBoxClick}};
    // toggled also fires for setChecked from code, so loading settings docks the panels. The
    // member pointer is captured by copy because a structured binding cannot be captured directly
    // in C++17.
    for (const auto& [box, click] : boxes)
        connect(box, &QCheckBox::toggled, this, [this, click = click] { (this->*click)(true); });
    // The transport buttons pass true so their handlers know the user pressed them.
    connect(SynchroButton, &QToolButton::clicked, this, [this] { SynchroButtonClick(true); });
    connect(EjectButton, &QToolButton::clicked, this, [this] { EjectButtonClick(true); });
    connect(PlayButton, &QToolButton::clicked, this, [this] { PlayButtonClick(true); });
    connect(RewindButton, &QToolButton::clicked, this, [this] { RewindButtonClick(true); });
    connect(PauseButton, &QToolButton::clicked, this, [this] { PauseButtonClick(true); });
    connect(StopButton, &QToolButton::clicked, this, [this] { StopButtonClick(true); });
    connect(RecordButton, &QToolButton::clicked, this, [this] { RecordButtonClick(true); });
    connect(SoundButton, &QToolButton::clicked, this, [this] { SoundButtonClick(true); });
    connect(ClockButton, &QToolButton::clicked, this, [this] { ClockButtonClick(); });
}

void TMainForm::CloseSpeedButtonClick() {
    close();
}

void TMainForm::MinimizeSpeedButtonClick() {
    showMinimized();
}

void TMainForm::PositionCheckBoxClick(bool) {
    Docked->DockPosition();
}

// The statistic is cleared only when DockStatistic returns true and the call comes from a change
// of the check mark; PlacePanels calls with false and keeps it.
void TMainForm::StatisticCheckBoxClick(bool byUser) {
    if (Docked->DockStatistic() && byUser) ClearRunStatistics();
}

void TMainForm::SatellitesCheckBoxClick(bool) {
    Docked->Dock(SatellitesCheckBox);
}

void TMainForm::VisualCheckBoxClick(bool) {
    Docked->Dock(VisualCheckBox);
}

void TMainForm::ProfileCheckBoxClick(bool) {
    Docked->Dock(ProfileCheckBox);
}

void TMainForm::SNRCheckBoxClick(bool) {
    Docked->Dock(SNRCheckBox);
}

void TMainForm::ControlCheckBoxClick(bool) {
    Docked->Dock(ControlCheckBox);
}

void TMainForm::AlertsCheckBoxClick(bool) {
    Docked->Dock(AlertsCheckBox);
}

void TMainForm::LoadSettings() {
    Keeper->Load();
}

void TMainForm::SaveSettings() {
    Keeper->Save();
}

const QString& TMainForm::SettingsFile() const {
    return Keeper->File();
}

void TMainForm::EditMapSettings() {
    Keeper->EditMapSettings();
}

bool TMainForm::JumpTo(double timeS) {
    return Strip->JumpTo(timeS);
}

std::optional<double> TMainForm::PlayedTime() const {
    return Strip->PlayedTime();
}

void TMainForm::SaveReview(bool report) {
    const ActionState state = Owner.Run->State();
    // The third argument is true while a recording or synchronisation is running.
    Saver->Save(report, FileLabel->text(), state == ActionState::Rec || state == ActionState::Sync,
                SaveDialog);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A run still going is stopped first, so the record and NMEA files end complete.
    const ActionState state = Owner.Run->State();
    // STOP and OPEN have no run to end.
    if (state != ActionState::Stop && state != ActionState::Open) StopButtonClick(false);
    if (Owner.Run->InPlaybackPiece()) {
        // Called from inside a piece of the playback: the thread can only end after it returns.
        event->ignore();
        // Calling close() again 50 ms later reruns this handler until the playback piece has
        // returned.
        QTimer::singleShot(50, this, [this] { close(); });
        return;
    }
    Owner.Run->WaitForPlaybackEnd();
    event->accept();
    // main sets QuitOnClose; without it, closing this window does not end the event loop.
    if (Owner.QuitOnClose) QApplication::quit();
}

} // namespace veltrano
