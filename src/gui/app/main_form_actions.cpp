// Main window: the action state's looks, the transport handlers, clearing a run, and the
// playback thread glue; searching and recording are the run's.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <chrono>

#include "core/app/action_state.h"
#include "core/app/file_names.h"
#include "core/geo/coordinate_format.h"
#include "gui/app/main_form.h"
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

void Apply(QWidget* control, Enable enable) {
    if (enable != Enable::Keep) control->setEnabled(enable == Enable::On);
}

// Longest a new run waits for the previous playback thread to finish its last block.
constexpr int kPlaybackEndWaitMs = 10000;

} // namespace

void TMainForm::SetActionState(ActionState state) {
    Owner.Run->SetState(state);
}

void TMainForm::ShowActionState(ActionState state) {
    const ActionIcon icon = ActionIconShape(state, ActionBitmap.width(), ActionBitmap.height());
    ActionBitmap.fill(Qt::black);
    {
        QPainter p(&ActionBitmap);
        const QColor colour = icon.Red ? QColor(255, 0, 0) : QColor(0, 255, 0);
        p.setPen(QPen(colour, 2));
        if (icon.Ellipse) {
            p.drawEllipse(QRect(QPoint(icon.EllipseFrom.X, icon.EllipseFrom.Y),
                                QPoint(icon.EllipseTo.X - 1, icon.EllipseTo.Y - 1)));
        }
        for (int i = 0; i < icon.PolylineCount; ++i) {
            const IconPolyline& line = icon.Polylines[i];
            QPolygon polygon;
            for (int k = 0; k < line.Count; ++k)
                polygon << QPoint(line.Points[k].X, line.Points[k].Y);
            p.drawPolyline(polygon);
        }
    }
    ActionImage->setPixmap(QPixmap::fromImage(ActionBitmap));
    ActionLabel->setText(QString::fromUtf8(ActionLabelText(state).data(),
                                           static_cast<int>(ActionLabelText(state).size())));
    SetLabelColour(ActionLabel, icon.Red ? QColor(255, 0, 0) : QColor(0, 255, 0));
    setWindowTitle(
        QString::fromStdString(ApplicationTitle(state, PortComboBox->currentText().toStdString())));
    if (Seek) ReviewStateChanged();
}

void TMainForm::ApplyControls(ActionState state) {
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
    if (InfoLabel->text() != text) InfoLabel->setText(text);
}

void TMainForm::SetRunInfo(const QString& text) {
    if (!Owner.Pipe.NmeaFile.WriteFailed()) SetInfo(text);
}

void TMainForm::EjectButtonClick(bool) {
    SetActionState(ActionState::Open);
    static const char* const kFilters[] = {
        "NMEA files (*.nme);;All files (*)", "BINR files (*.dat);;All files (*)",
        "BINR2 files (*.b2);;All files (*)", "RTCM 3 files (*.rtcm3);;All files (*)"};
    static const char* const kExtensions[] = {".nme", ".dat", ".b2", ".rtcm3"};
    const int protocol = Owner.Run->Protocol();
    const int p = (protocol >= 0 && protocol <= 3) ? protocol : 0;
    std::optional<QString> chosen;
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
        if (!name.contains('.')) name += kExtensions[p];
        FileLabel->setText(name);
        FileChosen = true;
        QDir::setCurrent(file.absolutePath());
    }
    SetActionState(ActionState::Stop);
}

void TMainForm::ShowCounters() {
    const uint64_t received = Owner.Run->ReceivedBytes();
    ReceiveBytesLabel->setText(received == 0 ? QString("0 kB")
                                             : QString::fromStdString(ReceivedSizeText(received)));
    ErrorBytesLabel->setText(QString::number(Owner.Run->ErrorCount()));
}

void TMainForm::ClearRunDecoders() {
    Owner.Pipe.ResetDecoders();
    Owner.Pipe.ClearRunPanels(Owner.Pipe.PlotPointLimit());
    PlotGaps.Reset();
    ShownTimeOfDay.reset();
    Owner.SatellitesForm->ShowSatellites();
    Owner.VisualForm->RebuildPlot();
    Owner.SNRForm->ClearSnrPanel();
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

void TMainForm::OpenPlaybackNmeaFile() {
    const std::string name = NmeaFileNameBeside(FileLabel->text().toStdString());
    // The playback makes again a file that may be there complete, and must not spoil it by
    // ending early: it writes a replacement.
    if (!Owner.Pipe.NmeaFile.OpenNmeaFileReplacement(name)) ReportNmeaFileFailure();
    NoteNmeaFileName(name);
}

void TMainForm::KeepOldNmeaFile(const QString& why) {
    if (!Owner.Pipe.NmeaFile.IsOpen()) return;
    Owner.Pipe.NmeaFile.DiscardNmeaFile();
    const QString name =
        QString::fromStdString(NmeaFileNameBeside(FileLabel->text().toStdString()));
    NmeaFileNote = QFileInfo::exists(name) ? "NMEA file " + name + " kept: " + why
                                           : "No NMEA file written: " + why;
}

void TMainForm::ReportNmeaFileFailure() {
    // The run goes on without the NMEA file; the user hears why once.
    if (const std::optional<std::string> reason = Owner.Pipe.NmeaFile.TakeFailure())
        SetInfo("NMEA file error: " + QString::fromStdString(*reason));
}

void TMainForm::ShowRunEndNote() {
    if (!NmeaFileNote.isEmpty() && InfoLabel->text().isEmpty()) SetInfo(NmeaFileNote);
}

bool TMainForm::WaitForPlaybackEnd() {
    if (!PlaybackThread) return true;
    // Inside a piece of that very thread it cannot end before we return.
    if (HandOverDepth > 0) return false;
    QElapsedTimer waited;
    waited.start();
    while (PlaybackThread && waited.elapsed() < kPlaybackEndWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        if (PlaybackThread) QThread::msleep(1);
    }
    return PlaybackThread == nullptr;
}

void TMainForm::PlayButtonClick(bool byUser) {
    if (!StartPlaying(true, byUser)) return;
    // The schedule starts again wherever normal pace starts: at the start, after a pause and
    // after fast play.
    Pace.Restart(std::chrono::steady_clock::now());
    SetActionState(ActionState::Play);
    ApplyControls(ActionState::Play);
}

void TMainForm::RewindButtonClick(bool byUser) {
    if (Owner.Run->State() == ActionState::Stop && PlaybackThread && HandOverDepth > 0) {
        QTimer::singleShot(20, this, [this, byUser] { RewindButtonClick(byUser); });
        return;
    }
    if (!StartPlaying(false, byUser)) return;
    SetActionState(ActionState::Ff);
    ApplyControls(ActionState::Ff);
    StepMode = false;
}

bool TMainForm::StartPlaying(bool normalPace, bool byUser) {
    if (Owner.Run->State() != ActionState::Stop) {
        if (PlaybackThread) {
            // Set before the resume, so that the first read after a pause is at this pace.
            PlaybackThread->SetNormalPace(normalPace);
            if (Owner.Run->State() == ActionState::Pause) PlaybackThread->Resume();
        }
        return true;
    }
    // The previous thread still owns its file and its final Stop; a new run waits for it.
    if (!WaitForPlaybackEnd()) {
        QTimer::singleShot(20, this, [this, normalPace, byUser] {
            if (normalPace)
                PlayButtonClick(byUser);
            else
                RewindButtonClick(byUser);
        });
        return false;
    }
    auto file = std::make_unique<PlaybackFile>();
    Owner.Run->Use.FileName = FileLabel->text().toStdString();
    if (!file->Open(Owner.Run->Use.FileName)) {
        SetInfo("File open error");
        return false;
    }
    PlaybackLength = file->Length();
    StartReviewIndex(FileLabel->text());
    ++RunNumber;
    NmeaFileNote.clear();
    SetInfo("File reading... 0%");
    Owner.Run->ClearCounters();
    ClearRunDecoders();
    if (IsBinaryProtocol(Owner.Run->Protocol())) OpenPlaybackNmeaFile();
    ClearRunStatistics();
    StartPlaybackThread(std::move(file), normalPace);
    return true;
}

void TMainForm::PauseButtonClick(bool byUser) {
    SetActionState(ActionState::Pause);
    ApplyControls(ActionState::Pause);
    if (PlaybackThread) PlaybackThread->Suspend();
    if (byUser) StepMode = true;
}

void TMainForm::StopButtonClick(bool byUser) {
    // Emptied first, so that a file that fails to close while stopping still says so.
    if (byUser) SetInfo("");
    switch (Owner.Run->State()) {
    case ActionState::Play:
    case ActionState::Ff:
    case ActionState::Pause:
        if (PlaybackThread) {
            PlaybackThread->Resume();
            PlaybackThread->Terminate();
        }
        // A playback that read to the end has closed its NMEA file already.
        KeepOldNmeaFile("the playback stopped before the end");
        SetActionState(ActionState::Stop);
        break;
    default:
        // A search or recording ends as the run ends it.
        Owner.Run->Stop();
        break;
    }
    if (byUser) ShowRunEndNote();
}

void TMainForm::RunStopped(ActionState was) {
    if (was == ActionState::Rec) {
        if (Owner.Run->Protocol() == kProtocolNmea && RawDataCheckBox->isEnabled()) {
            RawDataCheckBox->setText("DBG data");
            QFont regular = RawDataCheckBox->font();
            regular.setBold(false);
            RawDataCheckBox->setFont(regular);
            RawDataCheckBox->setPalette(QPalette());
        }
        ControlCheckBox->setChecked(false);
        ControlCheckBox->setEnabled(false);
    }
    StepMode = false;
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
    timer->move(pos() + InfoPanel->mapTo(this, QPoint(0, 0)));
    timer->ShowModal();
    ShowTimerArmed(timer->Armed());
}

void TMainForm::ShowTimerArmed(bool armed) {
    TimerLabel->setText(armed ? "timer on" : "timer off");
    SetLabelColour(TimerLabel, armed ? QColor(0, 255, 0) : QColor(255, 0, 0));
}

void TMainForm::PlayDelay(int32_t intervalMs) {
    // The receiver's intervals are the schedule on a steady clock, so the time the work took
    // is not added to them. The window stays responsive in steps of at most 100 ms, and a
    // Stop, Pause or fast play pressed meanwhile ends the wait.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point due = Clock::now() + Pace.Next(intervalMs, Clock::now());
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
        if (left <= 0 || Owner.Run->State() != ActionState::Play) break;
        QThread::msleep(static_cast<unsigned long>(std::min<long long>(left, 100)));
        QCoreApplication::processEvents();
    }
}

void TMainForm::StartPlaybackThread(std::unique_ptr<PlaybackFile> file, bool normalPace) {
    const uint64_t run = RunNumber;
    auto* thread = new TReadCycle(
        this, std::move(file), normalPace,
        [this](const uint8_t* data, size_t length) { PlaybackPiece(data, length); },
        [this, run](TReadCycle* ending) { PlaybackFinished(ending, run); });
    PlaybackThread = thread;
    connect(thread, &QThread::finished, this, [this, thread] {
        if (PlaybackThread == thread) PlaybackThread = nullptr;
        thread->deleteLater();
    });
    thread->start();
}

void TMainForm::PlaybackPiece(const uint8_t* data, size_t length) {
    ++HandOverDepth;
    const uint64_t seeks = SeekCount;
    Owner.Run->Incoming(data, length);
    // After a jump inside the piece the reading goes on from the jump's place.
    if (seeks == SeekCount) PlayOffset += length;
    if (Owner.Run->State() != ActionState::Stop)
        SetRunInfo(QString::fromStdString(PlaybackProgressText(PlayOffset, PlaybackLength)) +
                   IndexNote());
    --HandOverDepth;
}

void TMainForm::PlaybackFinished(TReadCycle* thread, uint64_t run) {
    // Only the thread of the run in force may end it: a recording or synchronisation started
    // while a stopped playback was still ending is a newer run.
    if (thread != PlaybackThread || run != RunNumber) return;
    SetRunInfo("");
    // Read to the end with no jump (a jump dropped the file): the new NMEA file is complete.
    Owner.Pipe.NmeaFile.CloseNmeaFile();
    ReportNmeaFileFailure();
    StopButtonClick(false);
    ShowRunEndNote();
    if (run == StartupRun && InfoLabel->text().isEmpty())
        SetInfo("Press Play to watch it at the receiver's pace");
}

} // namespace veltrano
