// Main window: construction, the links between the windows, the title bar's buttons, the
// panel check boxes and the end of the program.
#include "gui/app/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "gui/app/docked_panels.h"
#include "gui/app/settings_keeper.h"
#include "gui/app/veltrano.h"
#include "gui/map/map_form.h"
#include "gui/plot/visual_form.h"
#include "io/port_list.h"
#include "io/seek_indexer.h"

namespace veltrano {

TMainForm::TMainForm(Veltrano& owner) : QWidget(nullptr), Owner(owner) {
    setObjectName("MainForm");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(421, 154);
    move(620, 312);
    BuildLayout();
    Docked = std::make_unique<DockedPanels>(*this, owner);
    Docked->ChangesWaiting = [this] { return GatheredChanges != 0; };
    Docked->ShowWaitingChanges = [this] { ShowGatheredChanges(); };
    Keeper = std::make_unique<SettingsKeeper>(*this, *Docked, owner,
                                              [this](const QString& text) { SetInfo(text); });
    TopPanel->setText(ProgramTitle());
    ActionBitmap = QImage(ActionImage->width(), ActionImage->height(), QImage::Format_RGB32);
    ShowActionState(ActionState::Stop);
    ConnectRun();
    SoundButtonClick(false);
    ListSerialPorts = SystemSerialPorts;
    setAcceptDrops(true);
}

TMainForm::~TMainForm() {
    if (Owner.Run->State() != ActionState::Stop) StopButtonClick(false);
    Owner.Run->WaitForPlaybackEnd();
    Owner.Pipe.NmeaFile.CloseNmeaFile();
    if (StartupDone) SaveSettings();
    // The run outlives the window: it no longer asks it for its choice.
    Owner.Run->TakeChoice = nullptr;
}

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
    connect(plot, &TVisualForm::PlaybackPressed, this, [this](ActionState button) {
        if (button == ActionState::Pause) PauseButtonClick();
        if (button == ActionState::Play) PlayButtonClick();
        if (button == ActionState::Ff) RewindButtonClick();
    });
    connect(plot, &TVisualForm::ReviewSaveRequested, this,
            [this](bool report) { SaveReview(report); });
    connect(plot, &TVisualForm::MapSettingsRequested, this, [this] { EditMapSettings(); });
    if (Owner.TimerForm)
        connect(Owner.TimerForm.get(), &TTimerForm::Stopped, this,
                [this] { ShowTimerArmed(false); });
    // A change of the screen's size or place puts the docked windows back beside the main one.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::geometryChanged, this, [this] { Docked->PlacePanels(); });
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

void TMainForm::RepaintDocked(bool force) {
    Docked->RepaintDocked(force);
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

void TMainForm::closeEvent(QCloseEvent* event) {
    // A run still going is stopped first, so the record and NMEA files end complete.
    const ActionState state = Owner.Run->State();
    if (state != ActionState::Stop && state != ActionState::Open) StopButtonClick(false);
    if (Owner.Run->InPlaybackPiece()) {
        // Called from inside a piece of the playback: the thread can only end after it returns.
        event->ignore();
        QTimer::singleShot(50, this, [this] { close(); });
        return;
    }
    Owner.Run->WaitForPlaybackEnd();
    event->accept();
    if (Owner.QuitOnClose) QApplication::quit();
}

} // namespace veltrano
