// Main window: what the run tells, shown: its state, texts and counters, and what each decoder
// result asks of the windows.
#include "gui/app/docked_panels.h"
#include "gui/app/main_form.h"
#include "gui/app/panel_presenter.h"
#include "gui/app/review_strip.h"
#include "gui/app/veltrano.h"
#include "gui/ntrip/ntrip_form.h"

#include <utility>

namespace veltrano {

void TMainForm::ConnectRun() {
    ReceiverRun* run = Owner.Run.get();
    run->TakeChoice = [this](RunChoice& use) { return TakeChoice(use); };
    ConnectWatch();
    connect(run, &ReceiverRun::StateChanged, this, [this](ActionState state) {
        const ActionState was = std::exchange(ShownState, state);
        ShowActionState(state);
        // The file dialog's OPEN leaves the buttons as they were.
        if (state == ActionState::Open || was == ActionState::Open) return;
        ApplyControls(state);
        if (state == ActionState::Stop) RunStopped(was);
    });
    connect(run, &ReceiverRun::Info, this, [this](const QString& text) { SetInfo(text); });
    connect(run, &ReceiverRun::DeviceTextChanged, DeviceLabel, &QLabel::setText);
    connect(run, &ReceiverRun::FileNameChanged, FileLabel, &QLabel::setText);
    connect(run, &ReceiverRun::BaudSelected, this, [this](int baud) { SelectBaud(baud); });
    connect(run, &ReceiverRun::RawDataAvailable, this,
            [this] { RawDataCheckBox->setEnabled(true); });
    connect(run, &ReceiverRun::CountersChanged, this, [this] { ShowCounters(); });
    connect(run, &ReceiverRun::RunStarting, this, [this](ActionState state) {
        NmeaFileNote.clear();
        if (state == ActionState::Sync) return;
        ClearRunDecoders();
        ClearRunStatistics();
    });
    connect(run, &ReceiverRun::RecordingStarted, this, [this] {
        Owner.Run->StepMode = false;
        ControlCheckBox->setEnabled(true);
    });
    connect(run, &ReceiverRun::NmeaFileKept, this,
            [this](const QString& note) { NmeaFileNote = note; });
    connect(run, &ReceiverRun::PlaybackProgress, this, [this](uint64_t offset, int64_t length) {
        SetRunInfo(QString::fromStdString(PlaybackProgressText(offset, length)) +
                   Strip->IndexNote());
    });
    connect(run, &ReceiverRun::PlaybackEnded, this, [this](uint64_t ended) {
        SetRunInfo("");
        ShowRunEndNote();
        if (ended == StartupRun && InfoLabel->text().isEmpty())
            SetInfo("Press Play to watch it at the receiver's pace");
    });
    connect(run, &ReceiverRun::Jumped, this, [this](bool keepAccumulating) {
        // The panels and the statistic start fresh where the jump lands, unless kept.
        if (!keepAccumulating) {
            ClearRunDecoders();
            ClearRunStatistics();
        }
        Docked->RepaintDocked(true);
    });
    connect(run, &ReceiverRun::NmeaFileOpened, this,
            [this](const QString& name) { NoteNmeaFileName(name.toStdString()); });
    connect(run, &ReceiverRun::Resynchronizing, this, [this] {
        if (SoundEnabled && Owner.Signal) Owner.Signal(kAlarmHz, kAlarmMs);
    });
    connect(run, &ReceiverRun::SecondPassed, this, [this] { DebugDataIndicator(); });
    connect(run, &ReceiverRun::ChunkStarting, this, [this] { Presenter->ChunkStarting(); });
    connect(run, &ReceiverRun::StepTaken, this,
            [this](const PipelineStep& step) { TakeStep(step); });
    connect(run, &ReceiverRun::ChunkDone, this, [this](ActionState arrival, size_t) {
        const ActionState now = Owner.Run->State();
        if (arrival == ActionState::Rec && now == ActionState::Rec) SetRunInfo("Receive...");
        // A pause or stop inside the chunk (step mode, the end of a file) leaves the panels
        // still: they show where it stopped at once.
        Presenter->ChunkDone(now == ActionState::Pause || now == ActionState::Stop);
        Docked->RepaintDocked(false);
    });
}

void TMainForm::TakePanelSwitches() {
    Presenter->TakePanelSwitches();
}

void TMainForm::TakeStep(const PipelineStep& step) {
    const bool gap = PlotGaps.Take(Owner.Pipe, Owner.Run->Protocol(), step);
    Owner.Pipe.MarkTrackGap(step, gap);
    // The solution's time, read once for the map's gaps, is also the seek strip's.
    if (step.Solution && PlotGaps.NewestSolution().Known)
        Strip->SolutionShown(PlotGaps.NewestSolution().TimeOfDay());
    if (step.Changed != 0 || step.Attitude) Presenter->ShowPanelChanges(step);
}

} // namespace veltrano
