// Main window: the controls each action state enables, the transport handlers, clearing a run,
// and the playback thread glue; searching and recording are the run's.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <chrono>

#include "core/app/action_state.h"
#include "core/app/file_names.h"
#include "core/geo/coordinate_format.h"
#include "gui/app/main_form.h"
#include "gui/app/review_strip.h"
#include "gui/app/timer_form.h"
#include "gui/app/veltrano.h"
#include "gui/control/control_form.h"
#include "gui/map/map_form.h"
#include "gui/panels/dialog_helpers.h"
#include "gui/panels/position_form.h"
#include "gui/panels/satellites_form.h"
#include "gui/panels/snr_form.h"
#include "gui/panels/statistic_form.h"
#include "gui/plot/options_form.h"
#include "gui/plot/visual_form.h"
#include "io/playback_file.h"
#include "io/read_cycle.h"

namespace veltrano {

namespace {

// Keep leaves the control untouched, On enables it, and any other value disables it.
void Apply(QWidget* control, Enable enable) {
    if (enable != Enable::Keep) control->setEnabled(enable == Enable::On);
}

} // namespace

// The state lives in the run. The window learns of the change through StateChanged, whose handler
// in ConnectRun updates the buttons.
void TMainForm::SetActionState(ActionState state) {
    Owner.Run->SetState(state);
}

void TMainForm::ApplyControls(ActionState state) {
    // The enables depend on both the state and the protocol in force, so a protocol change can
    // alter the buttons for the same state.
    const ControlEnables e = ControlsAfter(state, Owner.Run->Protocol());
    Apply(SynchroButton, e.Synchro);
    Apply(EjectButton, e.Eject);
    Apply(PlayButton, e.Play);
    Apply(RewindButton, e.Rewind);
    Apply(PauseButton, e.Pause);
    Apply(StopButton, e.Stop);
    Apply(RecordButton, e.Record);
    Apply(ProtComboBox, e.ProtCombo);
    Apply(PortComboBox, e.PortCombo);
    Apply(BaudComboBox, e.BaudCombo);
    Apply(RawDataCheckBox, e.RawData);
}

void TMainForm::SetInfo(const QString& text) {
    // Setting the label only when the text differs spares a relayout for repeated progress texts.
    if (InfoLabel->text() != text) InfoLabel->setText(text);
}

void TMainForm::SetRunInfo(const QString& text) {
    // While the NMEA file has a write failure, routine texts are dropped so the failure message
    // stays visible.
    if (!Owner.Pipe.NmeaFile.WriteFailed()) SetInfo(text);
}

void TMainForm::EjectButtonClick(bool) {
    // OPEN first and STOP afterwards: the StateChanged handler skips ApplyControls for both, so
    // the buttons stay as they were.
    SetActionState(ActionState::Open);
    static const char* const kFilters[] = {
        "NMEA files (*.nme);;All files (*)", "BINR files (*.dat);;All files (*)",
        "BINR2 files (*.b2);;All files (*)", "RTCM 3 files (*.rtcm3);;All files (*)"};
    static const char* const kExtensions[] = {".nme", ".dat", ".b2", ".rtcm3"};
    const int protocol = Owner.Run->Protocol();
    // A protocol outside 0 to 3 falls back to index 0, the NMEA filter; protocol 5, for example,
    // gets "*.nme".
    const int p = (protocol >= 0 && protocol <= 3) ? protocol : 0;
    std::optional<QString> chosen;
    // Tests answer through OpenDialog; otherwise an empty path from the dialog means cancel and
    // leaves chosen empty.
    if (OpenDialog) {
        chosen = OpenDialog(kFilters[p], QDir::currentPath());
    } else {
        const QString path =
            QFileDialog::getOpenFileName(this, "Open file:", QDir::currentPath(), kFilters[p]);
        if (!path.isEmpty()) chosen = path;
    }
    if (chosen) {
        const QFileInfo file(*chosen);
        QString name = file.fileName();
        // A name without a dot gets the protocol's extension, so "track" under protocol 1 becomes
        // "track.dat".
        if (!name.contains('.')) name += kExtensions[p];
        FileLabel->setText(name);
        FileChosen = true;
        // Only the bare name goes into the file line. Making its folder current lets the run find
        // it later by that name.
        QDir::setCurrent(file.absolutePath());
    }
    SetActionState(ActionState::Stop);
}

void TMainForm::ShowCounters() {
    const uint64_t received = Owner.Run->ReceivedBytes();
    // Zero bytes is written directly as "0 kB" instead of going through ReceivedSizeText.
    ReceiveBytesLabel->setText(received == 0 ? QString("0 kB")
                                             : QString::fromStdString(ReceivedSizeText(received)));
    ErrorBytesLabel->setText(QString::number(Owner.Run->ErrorCount()));
}

void TMainForm::ClearRunDecoders() {
    Owner.Pipe.ResetDecoders();
    Owner.Pipe.ClearRunPanels(Owner.Pipe.PlotPointLimit());
    PlotGaps.Reset();
    Strip->SolutionShown(std::nullopt);
    Owner.SatellitesForm->ShowSatellites();
    Owner.VisualForm->RebuildPlot();
    Owner.SNRForm->ClearSnrPanel();
    // The web map's path is cleared only while the plot's map box is ticked.
    if (Owner.VisualForm->MapCheckBox->isChecked()) Owner.MapForm->ClearPath();
}

void TMainForm::ClearRunStatistics() {
    // The running statistic (with the base-line mean) and the statistic panel's labels.
    Owner.StatisticForm->ResetStatistic();
}

void TMainForm::NoteNmeaFileName(const std::string& name) {
    // Said where the run ends, since the run's own messages take the info line until then.
    NmeaFileNote = name == GeneratedNmeaFileName(FileLabel->text().toStdString())
                       ? QString()
                       : "NMEA file: " + QString::fromStdString(name);
    if (!NmeaFileNote.isEmpty()) SetInfo(NmeaFileNote);
}

void TMainForm::ShowRunEndNote() {
    // The note is shown only on an empty info line, so it never covers another message.
    if (!NmeaFileNote.isEmpty() && InfoLabel->text().isEmpty()) SetInfo(NmeaFileNote);
}

void TMainForm::PlayButtonClick(bool byUser) {
    StartPlaying(true, byUser);
}

void TMainForm::RewindButtonClick(bool byUser) {
    StartPlaying(false, byUser);
}

void TMainForm::StartPlaying(bool normalPace, bool byUser) {
    ReceiverRun& run = *Owner.Run;
    // The file line's name is taken only when starting from STOP; a Play from PAUSE carries on
    // with the file already in use.
    if (run.State() == ActionState::Stop) {
        // The previous thread still owns its file and its final stop: pressed again shortly.
        if (!run.WaitForPlaybackEnd()) {
            // Pressing again after 20 ms repeats until WaitForPlaybackEnd returns true, keeping
            // the pace and byUser of the first press.
            QTimer::singleShot(20, this, [this, normalPace, byUser] {
                if (normalPace)
                    PlayButtonClick(byUser);
                else
                    RewindButtonClick(byUser);
            });
            return;
        }
        run.Use.FileName = FileLabel->text().toStdString();
    }
    run.Play(normalPace);
}

void TMainForm::PauseButtonClick(bool byUser) {
    Owner.Run->Pause();
    // Only a pause by the user enters step mode; a pause from the plot or from code does not.
    if (byUser) Owner.Run->StepMode = true;
}

void TMainForm::StopButtonClick(bool byUser) {
    // Emptied first, so that a file that fails to close while stopping still says so.
    if (byUser) SetInfo("");
    Owner.Run->Stop();
    if (byUser) ShowRunEndNote();
}

void TMainForm::RunStopped(ActionState was) {
    // After a recording, an NMEA run's "DBG data" box gets its normal text, weight and colours
    // back.
    if (was == ActionState::Rec) {
        if (Owner.Run->Protocol() == kProtocolNmea && RawDataCheckBox->isEnabled()) {
            RawDataCheckBox->setText("DBG data");
            QFont regular = RawDataCheckBox->font();
            regular.setBold(false);
            RawDataCheckBox->setFont(regular);
            RawDataCheckBox->setPalette(QPalette());
        }
        // Unticking fires toggled, so ControlCheckBoxClick runs and updates the control window's
        // docking before the box is disabled.
        ControlCheckBox->setChecked(false);
        ControlCheckBox->setEnabled(false);
    }
    Owner.Run->StepMode = false;
    // Binary protocols always leave the raw data box enabled at STOP.
    if (IsBinaryProtocol(Owner.Run->Protocol())) RawDataCheckBox->setEnabled(true);
}

RawDataBox TMainForm::RawData() const {
    return {RawDataCheckBox->isEnabled(), RawDataCheckBox->isChecked()};
}

void TMainForm::RecordButtonClick(bool) {
    Owner.Run->Record();
}

void TMainForm::SoundButtonClick(bool byUser) {
    if (byUser) SoundEnabled = !SoundEnabled;
    SoundLabel->setText(SoundEnabled ? "sound on" : "sound off");
    SetLabelColour(SoundLabel, SoundEnabled ? QColor(0, 255, 0) : QColor(255, 0, 0));
}

void TMainForm::ClockButtonClick() {
    TTimerForm* timer = Owner.TimerForm.get();
    if (!timer) return;
    // The timer window opens at the info panel's place on the screen; after its modal run, the
    // label shows whether it is armed.
    timer->move(pos() + InfoPanel->mapTo(this, QPoint(0, 0)));
    timer->ShowModal();
    ShowTimerArmed(timer->Armed());
}

void TMainForm::ShowTimerArmed(bool armed) {
    TimerLabel->setText(armed ? "timer on" : "timer off");
    SetLabelColour(TimerLabel, armed ? QColor(0, 255, 0) : QColor(255, 0, 0));
}

} // namespace veltrano
