// Main window: action states, transport handlers, clearing a run, recording and the playback
// thread glue.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <chrono>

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
    State = state;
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
    const ControlEnables e = ControlsAfter(state, Protocol);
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
    const int p = (Protocol >= 0 && Protocol <= 3) ? Protocol : 0;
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

void TMainForm::ClearRunCounters() {
    ReceivedBytes = 0;
    ErrorCount = 0;
    ReceiveBytesLabel->setText("0 kB");
    ErrorBytesLabel->setText("0");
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

void TMainForm::OpenGeneratedNmeaFile(bool playback) {
    const std::string source = FileLabel->text().toStdString();
    const std::string name = NmeaFileNameBeside(source);
    // Said where the run ends, since the run's own messages take the info line until then.
    NmeaFileNote = name == GeneratedNmeaFileName(source)
                       ? QString()
                       : "NMEA file: " + QString::fromStdString(name);
    NmeaFileWriter& file = Owner.Pipe.NmeaFile;
    // A recording's file must hold every sentence at once, should the program die; a playback
    // makes again a file that may be there complete, and must not spoil it by ending early.
    if (!(playback ? file.OpenNmeaFileReplacement(name) : file.OpenNmeaFile(name)))
        ReportNmeaFileFailure();
    if (!NmeaFileNote.isEmpty()) SetInfo(NmeaFileNote);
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

void TMainForm::CloseGeneratedNmeaFile() {
    Owner.Pipe.NmeaFile.CloseNmeaFile();
    ReportNmeaFileFailure();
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
    if (State == ActionState::Stop && PlaybackThread && HandOverDepth > 0) {
        QTimer::singleShot(20, this, [this, byUser] { RewindButtonClick(byUser); });
        return;
    }
    if (!StartPlaying(false, byUser)) return;
    SetActionState(ActionState::Ff);
    ApplyControls(ActionState::Ff);
    StepMode = false;
}

bool TMainForm::StartPlaying(bool normalPace, bool byUser) {
    if (State != ActionState::Stop) {
        if (PlaybackThread) {
            // Set before the resume, so that the first read after a pause is at this pace.
            PlaybackThread->SetNormalPace(normalPace);
            if (State == ActionState::Pause) PlaybackThread->Resume();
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
    if (!file->Open(FileLabel->text().toStdString())) {
        SetInfo("File open error");
        return false;
    }
    PlaybackLength = file->Length();
    StartReviewIndex(FileLabel->text());
    ++RunNumber;
    NmeaFileNote.clear();
    SetInfo("File reading... 0%");
    ClearRunCounters();
    ClearRunDecoders();
    if (IsBinaryProtocol(Protocol)) OpenGeneratedNmeaFile(true);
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
    switch (State) {
    case ActionState::Sync:
        if (byUser) DeviceLabel->setText("unknown");
        SynchroTimer->stop();
        Owner.Link->Close();
        break;
    case ActionState::Play:
    case ActionState::Ff:
    case ActionState::Pause:
        if (PlaybackThread) {
            PlaybackThread->Resume();
            PlaybackThread->Terminate();
        }
        // A playback that read to the end has closed its NMEA file already.
        KeepOldNmeaFile("the playback stopped before the end");
        break;
    case ActionState::Rec:
        SendCommandSteps(EndRecordingCommands(Protocol, RawData(), BinrCrcEnabled));
        if (Protocol == kProtocolNmea && RawDataCheckBox->isEnabled()) {
            RawDataCheckBox->setText("DBG data");
            QFont regular = RawDataCheckBox->font();
            regular.setBold(false);
            RawDataCheckBox->setFont(regular);
            RawDataCheckBox->setPalette(QPalette());
        }
        CloseGeneratedNmeaFile();
        WatchTimer->stop();
        ControlCheckBox->setChecked(false);
        ControlCheckBox->setEnabled(false);
        Owner.Link->Close();
        if (!Record.Close()) SetInfo(QString::fromStdString(Record.FailureText()));
        break;
    case ActionState::Open:
    case ActionState::Stop:
        break;
    }
    if (byUser) ShowRunEndNote();
    SetActionState(ActionState::Stop);
    ApplyControls(ActionState::Stop);
    StepMode = false;
    if (IsBinaryProtocol(Protocol)) RawDataCheckBox->setEnabled(true);
}

RawDataBox TMainForm::RawData() const {
    return {RawDataCheckBox->isEnabled(), RawDataCheckBox->isChecked()};
}

bool TMainForm::SendToReceiver(const Bytes& bytes) {
    if (bytes.empty() || !Owner.Link || !Owner.Link->IsOpen()) return false;
    return Owner.Link->Send(bytes);
}

bool TMainForm::SendNmeaCommand(std::string_view text) {
    if (Owner.ControlForm) Owner.ControlForm->ShowSentCommand(text);
    const auto frame = BuildNmeaCommand(text);
    return frame && SendToReceiver(*frame);
}

void TMainForm::SendCommandSteps(const std::vector<CommandStep>& steps) {
    // The waits block the window, as the receiver needs the pauses between commands.
    for (const CommandStep& step : steps) {
        if (step.WaitBeforeMs > 0) QThread::msleep(step.WaitBeforeMs);
        if (!step.NmeaText.empty()) {
            SendNmeaCommand(step.NmeaText);
        } else if (!step.Frame.empty()) {
            SendToReceiver(step.Frame);
        }
    }
}

void TMainForm::RecordButtonClick(bool) {
    RecordAfterSync = false;
    // Nothing is created or opened at a rate that is no number.
    const std::optional<int> baud = BaudOrSay();
    if (!baud) return;
    const std::tm now = Owner.Clock();
    const std::string name = StampRecordFileName(FileLabel->text().toStdString(), now);
    FileLabel->setText(QString::fromStdString(name));
    if (!Record.Create(name)) {
        SetInfo(QString::fromStdString(Record.FailureText()));
        return;
    }
    LinkSettings link;
    const QString port = PortComboBox->currentText();
    link.PortName =
        port.left(port.indexOf(' ') < 0 ? port.size() : port.indexOf(' ')).toStdString();
    link.Baud = *baud;
    link.OddParity = Protocol == kProtocolBinr;
    link.TcpHost = TcpHost;
    link.TcpPort = TcpPort;
    if (!Owner.Link->Open(link)) {
        // A recording that never started leaves no empty file behind (the timer retries
        // every second while its start minute lasts).
        Record.Discard();
        if (const std::string why = Owner.Link->OpenFailureText(); !why.empty())
            SetInfo(QString::fromStdString(why));
        return;
    }
    ++RunNumber;
    NmeaFileNote.clear();
    ReceivedBytes = 0;
    ErrorCount = 0;
    ReceiveBytesLabel->setText("0 kB");
    ErrorBytesLabel->setText("0");
    SetInfo("Wait...");
    WatchTicks = 0;
    WatchTimer->start();
    ClearRunDecoders();
    SetActionState(ActionState::Rec);
    ApplyControls(ActionState::Rec);
    StepMode = false;
    ControlCheckBox->setEnabled(true);
    ClearRunStatistics();
    SendCommandSteps(StartRecordingCommands(Protocol, RawData(), BinrCrcEnabled));
    if (IsBinaryProtocol(Protocol)) OpenGeneratedNmeaFile(false);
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
    const bool armed = timer->Armed();
    TimerLabel->setText(armed ? "timer on" : "timer off");
    SetLabelColour(TimerLabel, armed ? QColor(0, 255, 0) : QColor(255, 0, 0));
}

void TMainForm::TimerStartRecording() {
    if (State == ActionState::Stop) RecordButtonClick(false);
}

void TMainForm::TimerStopRecording() {
    if (State == ActionState::Rec) {
        SetInfo("");
        StopButtonClick(false);
    }
    if (Owner.TimerForm) Owner.TimerForm->Disarm();
    TimerLabel->setText("timer off");
    SetLabelColour(TimerLabel, QColor(255, 0, 0));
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
        if (left <= 0 || State != ActionState::Play) break;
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
    DispatchIncoming(data, length);
    // After a jump inside the piece the reading goes on from the jump's place.
    if (seeks == SeekCount) PlayOffset += length;
    if (State != ActionState::Stop)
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
    CloseGeneratedNmeaFile();
    StopButtonClick(false);
    ShowRunEndNote();
    if (run == StartupRun && InfoLabel->text().isEmpty())
        SetInfo("Press Play to watch it at the receiver's pace");
}

} // namespace veltrano
