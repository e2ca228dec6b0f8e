// The docked panels shown as the decoder results change them.
#include "gui/app/panel_presenter.h"

#include <utility>

#include "gui/app/main_form_face.h"
#include "gui/app/veltrano.h"
#include "gui/attitude/gl_widget.h"
#include "gui/panels/cst_form.h"
#include "gui/panels/position_form.h"
#include "gui/panels/profile_form.h"
#include "gui/panels/satellites_form.h"
#include "gui/panels/snr_form.h"
#include "gui/panels/statistic_form.h"
#include "gui/panels/status_form.h"
#include "gui/panels/tme_form.h"
#include "gui/plot/visual_form.h"

namespace veltrano {

PanelPresenter::PanelPresenter(Veltrano& owner, const MainFormFace& face,
                               std::function<bool()> soundOn)
    : Owner(owner), Face(face), SoundOn(std::move(soundOn)) {}

void PanelPresenter::TakePanelSwitches() {
    PanelSwitches on;
    on.Position = Face.PositionCheckBox->isChecked();
    on.Statistic = Face.StatisticCheckBox->isChecked();
    on.Satellites = Face.SatellitesCheckBox->isChecked();
    on.Visual = Face.VisualCheckBox->isChecked();
    on.Snr = Face.SNRCheckBox->isChecked();
    Owner.VisualForm->TakePanelSwitches(on);
    // The watch reads the accepted solutions and the sky whatever windows are open; the windows
    // those rows open by themselves still follow the statistic box (ShowPanelChanges).
    if (Owner.Run->Watch().Running()) {
        on.Statistic = true;
        on.SkyView = true;
    }
    Owner.Pipe.SetPanelSwitches(on);
    // In fast play with sound off only the last solution before a frame is seen: its texts
    // are built when the panel is painted.
    Owner.Pipe.SetDeferPosition(Owner.Run->State() == ActionState::Ff && !SoundOn());
}

void PanelPresenter::ChunkStarting() {
    TakePanelSwitches();
    GatherPanelChanges = true;
}

void PanelPresenter::ChunkDone(bool still) {
    GatherPanelChanges = false;
    if (still) ShowGatheredChanges();
}

void PanelPresenter::ShowSky() {
    // A complete set of satellites: the strip draws it (sorted when it is shown).
    if (Face.SNRCheckBox->isChecked()) {
        const SatelliteList& sky = Owner.Pipe.Sky();
        Owner.SNRForm->RedrawSnr(sky.Snapshot.data(), sky.SnapshotCount);
    }
}

void PanelPresenter::ShowPanelChanges(const PipelineStep& step) {
    const unsigned changed = step.Changed;
    if (step.Alarm && SoundOn() && Owner.Signal) Owner.Signal(500, 50);
    // Each position leaves its mark; its texts wait for the frame like every other panel's.
    if ((changed & kPlotPointAdded) && GatherPanelChanges) Owner.VisualForm->MarkNewest();
    // A window opens the first time its data come; it marks itself when shown.
    const bool statistic = Face.StatisticCheckBox->isChecked();
    if (step.Open == PanelWindow::ConnectionStatus && statistic && Owner.CST_Form->Tag == 0)
        Owner.CST_Form->show();
    if (step.Open == PanelWindow::TimeMarks && statistic && Owner.TME_Form->Tag == 0)
        Owner.TME_Form->show();
    if (step.Attitude) Owner.GlWidget->AttitudeTaken(*step.Attitude, step.AttitudeInertial);
    if (GatherPanelChanges) {
        GatheredChanges |= changed;
    } else {
        ShowChangedPanels(changed, false);
    }
}

void PanelPresenter::ShowGatheredChanges() {
    if (const unsigned changed = std::exchange(GatheredChanges, 0u))
        ShowChangedPanels(changed, true);
}

void PanelPresenter::ShowChangedPanels(unsigned changed, bool marked) {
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
