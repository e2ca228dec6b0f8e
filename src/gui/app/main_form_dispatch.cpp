// Main window: the entry of incoming bytes into the pipeline, the error counter, and carrying
// out what each decoder result asks of the windows.
#include "core/app/baud_search.h"
#include "core/app/protocol_switch.h"
#include "core/geo/units.h"
#include "gui/app/main_form.h"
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

void TMainForm::DispatchIncoming(const uint8_t* data, size_t length) {
    if (State == ActionState::Stop) return;
    // Counting and writing follow the state the chunk arrived in, even when a solution inside
    // it paused the playback.
    const ActionState arrival = State;
    // A jump made inside the chunk (the user, while a solution waits its turn) ends it: the
    // rest belongs to the place jumped from.
    const uint64_t seeks = SeekCount;
    const auto errorsBefore = ErrorCount;
    TakePanelSwitches();
    GatherPanelChanges = true;
    Owner.Pipe.Feed(
        Protocol, {data, length}, [this] { return State == ActionState::Sync; },
        [&](size_t, const PipelineStep& step) {
            ApplyPipelineStep(step);
            // A jump inside the chunk ends it: the rest belongs to the place jumped from.
            return seeks == SeekCount;
        });
    // Every byte of a binary protocol or an RTCM 3 stream is a sign of life: once a chunk.
    if (Protocol != kProtocolNmea && length > 0) WatchTicks = 0;
    // The counter's label once a chunk: text for every rejected byte would cost more than
    // decoding it.
    if (ErrorCount != errorsBefore) ShowErrorCount();
    if (arrival == ActionState::Play || arrival == ActionState::Ff || arrival == ActionState::Rec) {
        ReceivedBytes += length;
        if (arrival == ActionState::Rec && State == ActionState::Rec) {
            SetRunInfo("Receive...");
            // A failed write or safe point ends the recording on this chunk: the file keeps
            // every byte before it, and the user reads why.
            if (!Record.Append(data, length, ReceivedBytes)) {
                SetInfo(QString::fromStdString(Record.FailureText()));
                StopButtonClick(false);
            }
        }
        ReceiveBytesLabel->setText(QString::fromStdString(ReceivedSizeText(ReceivedBytes)));
    }
    GatherPanelChanges = false;
    // A pause or stop inside the chunk (step mode, the end of a file) leaves the panels still:
    // they show where it stopped at once.
    if (State == ActionState::Pause || State == ActionState::Stop) ShowGatheredChanges();
    ReportNmeaFileFailure();
    RepaintDocked(false);
}

void TMainForm::ShowErrorCount() {
    ErrorBytesLabel->setText(QString::number(ErrorCount));
}

void TMainForm::CountLinkErrors(uint32_t count) {
    ErrorCount += count;
    // Inside a chunk the label is set once, at its end.
    if (!GatherPanelChanges) ShowErrorCount();
}

void TMainForm::SolutionPacing() {
    if (State != ActionState::Play) return;
    if (StepMode) {
        PauseButtonClick(false);
    } else {
        PlayDelay(Owner.Pipe.IntervalMs(Protocol));
    }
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
    Owner.Pipe.SetDeferPosition(State == ActionState::Ff && !SoundEnabled);
}

void TMainForm::ShowSky() {
    // A complete set of satellites: the strip draws it (sorted when it is shown).
    if (SNRCheckBox->isChecked()) {
        const SatelliteList& sky = Owner.Pipe.Sky();
        Owner.SNRForm->RedrawSnr(sky.Snapshot.data(), sky.SnapshotCount);
    }
}

void TMainForm::NameFileAfterVersion() {
    FileLabel->setText(QString::fromStdString(VersionFileName(
        DeviceLabel->text().toStdString(), PortComboBox->currentText().toStdString(), Protocol)));
}

void TMainForm::ApplyPipelineStep(const PipelineStep& step) {
    if (step.Rejected) CountLinkErrors(step.Rejected);
    if (step.DataHeard) WatchTicks = 0;
    if (!step.SendNmeaText.empty()) {
        SendNmeaCommand(step.SendNmeaText);
    } else if (!step.Send.empty()) {
        SendToReceiver(step.Send);
    }
    if (step.BaudToSelect) SelectBaud(*step.BaudToSelect);
    // The receiver has moved its port to the rate in the baud box; ours follows.
    if (step.PortBaud) Owner.Serial->SetPortBaud(SelectedBaud().value_or(*step.PortBaud));
    if (step.DeviceText) DeviceLabel->setText(QString::fromStdString(*step.DeviceText));
    if (step.RawDataAvailable) RawDataCheckBox->setEnabled(true);
    if (step.Rename == VersionRename::Always ||
        (step.Rename == VersionRename::UnlessChosen && !FileChosen)) {
        NameFileAfterVersion();
    }
    const bool gap = PlotGaps.Take(Owner.Pipe, Protocol, step);
    Owner.Pipe.MarkTrackGap(step, gap);
    // The solution's time, read once for the map's gaps, is also the seek strip's.
    if (step.Solution && PlotGaps.NewestSolution().Known)
        ShownTimeOfDay = PlotGaps.NewestSolution().TimeOfDay();
    if (step.Changed != 0 || step.Attitude) ShowPanelChanges(step);
    if (step.SyncSucceeded) SyncSucceeded();
    if (step.Solution) {
        // The caster's GGA and the shared station's position: the receiver's newest fix while
        // it is recorded, whatever the panels show.
        if (State == ActionState::Rec) {
            if (const std::optional<PlotPosition> fix = Owner.Pipe.FixPosition(Protocol))
                Owner.NtripForm->RoverPosition(fix->Latitude * kRadToDeg,
                                               fix->Longitude * kRadToDeg, fix->Height);
        }
        SolutionPacing();
    }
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
    if (changed & kPositionChanged) Owner.PositionForm->PositionChanged(State == ActionState::Ff);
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

void TMainForm::DispatchDecoded(ProtocolKind protocol, std::span<const uint8_t> bytes) {
    Owner.Pipe.Feed(protocol, bytes, State == ActionState::Sync,
                    [this](size_t, const PipelineStep& step) {
                        ApplyPipelineStep(step);
                        return true;
                    });
}

} // namespace veltrano
