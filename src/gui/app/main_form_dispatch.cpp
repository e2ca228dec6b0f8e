// Main window: what the run tells, shown: its state, texts and counters, and what each decoder
// result asks of the windows.
#include "core/geo/units.h"
#include "gui/app/main_form.h"
#include "gui/app/seek_bar.h"
#include "gui/app/veltrano.h"
#include "gui/attitude/gl_widget.h"
#include "gui/control/control_form.h"
#include "gui/ntrip/ntrip_form.h"
#include "gui/panels/cst_form.h"
#include "gui/panels/position_form.h"
#include "gui/panels/profile_form.h"
#include "gui/panels/satellites_form.h"
#include "gui/panels/snr_form.h"
#include "gui/panels/statistic_form.h"
#include "gui/panels/status_form.h"
#include "gui/panels/tme_form.h"
#include "gui/plot/visual_form.h"

#include <utility>

namespace veltrano {

namespace {

// The watchdog's alarm.
constexpr int kAlarmHz = 1000;
constexpr int kAlarmMs = 100;

} // namespace

void TMainForm::ConnectRun() {
    ReceiverRun* run = Owner.Run.get();
    run->TakeChoice = [this](RunChoice& use) { return TakeChoice(use); };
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
        SetRunInfo(QString::fromStdString(PlaybackProgressText(offset, length)) + IndexNote());
    });
    connect(run, &ReceiverRun::PlaybackEnded, this, [this](uint64_t ended) {
        SetRunInfo("");
        ShowRunEndNote();
        if (ended == StartupRun && InfoLabel->text().isEmpty())
            SetInfo("Press Play to watch it at the receiver's pace");
    });
    connect(run, &ReceiverRun::IndexChanged, this, [this](bool fresh) {
        if (fresh) Seek->Clear();
        ShowIndexProgress();
    });
    connect(run, &ReceiverRun::Jumped, this, [this](bool keepAccumulating, double timeS) {
        // The panels and the statistic start fresh where the jump lands, unless kept.
        if (!keepAccumulating) {
            ClearRunDecoders();
            ClearRunStatistics();
        }
        ShownTimeOfDay.reset();
        Seek->SetCurrent(timeS);
        RepaintDocked(true);
    });
    connect(run, &ReceiverRun::NmeaFileOpened, this,
            [this](const QString& name) { NoteNmeaFileName(name.toStdString()); });
    connect(run, &ReceiverRun::Resynchronizing, this, [this] {
        if (SoundEnabled && Owner.Signal) Owner.Signal(kAlarmHz, kAlarmMs);
    });
    connect(run, &ReceiverRun::SecondPassed, this, [this] { DebugDataIndicator(); });
    connect(run, &ReceiverRun::ChunkStarting, this, [this] {
        TakePanelSwitches();
        GatherPanelChanges = true;
    });
    connect(run, &ReceiverRun::StepTaken, this,
            [this](const PipelineStep& step) { TakeStep(step); });
    connect(run, &ReceiverRun::ChunkDone, this, [this](ActionState arrival, size_t) {
        const ActionState now = Owner.Run->State();
        if (arrival == ActionState::Rec && now == ActionState::Rec) SetRunInfo("Receive...");
        GatherPanelChanges = false;
        // A pause or stop inside the chunk (step mode, the end of a file) leaves the panels
        // still: they show where it stopped at once.
        if (now == ActionState::Pause || now == ActionState::Stop) ShowGatheredChanges();
        RepaintDocked(false);
    });
}

void TMainForm::TakePanelSwitches() {
    PanelSwitches on;
    on.Position = PositionCheckBox->isChecked();
    on.Statistic = StatisticCheckBox->isChecked();
    on.Satellites = SatellitesCheckBox->isChecked();
    on.Visual = VisualCheckBox->isChecked();
    on.Snr = SNRCheckBox->isChecked();
    Owner.VisualForm->TakePanelSwitches(on);
    Owner.Pipe.SetPanelSwitches(on);
    // In fast play with sound off only the last solution before a frame is seen: its texts
    // are built when the panel is painted.
    Owner.Pipe.SetDeferPosition(Owner.Run->State() == ActionState::Ff && !SoundEnabled);
}

void TMainForm::ShowSky() {
    // A complete set of satellites: the strip draws it (sorted when it is shown).
    if (SNRCheckBox->isChecked()) {
        const SatelliteList& sky = Owner.Pipe.Sky();
        Owner.SNRForm->RedrawSnr(sky.Snapshot.data(), sky.SnapshotCount);
    }
}

void TMainForm::TakeStep(const PipelineStep& step) {
    const bool gap = PlotGaps.Take(Owner.Pipe, Owner.Run->Protocol(), step);
    Owner.Pipe.MarkTrackGap(step, gap);
    // The solution's time, read once for the map's gaps, is also the seek strip's.
    if (step.Solution && PlotGaps.NewestSolution().Known)
        ShownTimeOfDay = PlotGaps.NewestSolution().TimeOfDay();
    if (step.Changed != 0 || step.Attitude) ShowPanelChanges(step);
}

void TMainForm::ShowPanelChanges(const PipelineStep& step) {
    const unsigned changed = step.Changed;
    if (step.Alarm && SoundEnabled && Owner.Signal) Owner.Signal(500, 50);
    // Each position leaves its mark; its texts wait for the frame like every other panel's.
    if ((changed & kPlotPointAdded) && GatherPanelChanges) Owner.VisualForm->MarkNewest();
    // A window opens the first time its data come; it marks itself when shown.
    if (step.Open == PanelWindow::ConnectionStatus && Owner.CST_Form->Tag == 0)
        Owner.CST_Form->show();
    if (step.Open == PanelWindow::TimeMarks && Owner.TME_Form->Tag == 0) Owner.TME_Form->show();
    if (step.Attitude) Owner.GlWidget->AttitudeTaken(*step.Attitude, step.AttitudeInertial);
    if (GatherPanelChanges) {
        GatheredChanges |= changed;
    } else {
        ShowChangedPanels(changed, false);
    }
}

void TMainForm::ShowGatheredChanges() {
    if (const unsigned changed = std::exchange(GatheredChanges, 0u))
        ShowChangedPanels(changed, true);
}

void TMainForm::ShowChangedPanels(unsigned changed, bool marked) {
    if (changed & kPositionChanged)
        Owner.PositionForm->PositionChanged(Owner.Run->State() == ActionState::Ff);
    if (changed & kStatisticChanged) Owner.StatisticForm->ShowStatistic();
    if (changed & kUsedPointsChanged) Owner.StatusForm->ShowCounts();
    if (changed & kBaseLineChanged) Owner.StatusForm->ShowBaseLine();
    if (changed & kSatellitesChanged) Owner.SatellitesForm->ShowSatellites();
    if (changed & kStatusInfoChanged) Owner.SatellitesForm->ShowBssInfo();
    if (changed & kSkyPublished) ShowSky();
    if (changed & kPlotPointAdded) {
        if (!marked) Owner.VisualForm->MarkNewest();
        Owner.VisualForm->ShowNewestTexts();
    }
    // After the plot's marks: the strip measures from the reference they may have set.
    if (changed & kHeightsChanged) Owner.ProfileForm->ShowHeights();
    if (changed & kPlotCompose) Owner.VisualForm->SatCheckBoxClick();
    if (changed & kConnectionChanged) Owner.CST_Form->ShowConnectionStatus();
    if (changed & kTimeMarkChanged) Owner.TME_Form->ShowTimeMark();
}

} // namespace veltrano
