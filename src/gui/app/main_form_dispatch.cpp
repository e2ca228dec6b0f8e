// Main window: the entry of incoming bytes, the error counter and the NMEA, BINR and BINR2
// dispatchers that tell the panels and the NMEA file writer what arrived.
#include "app/baud_search.h"
#include "app/main_form.h"
#include "app/protocol_switch.h"
#include "app/veltrano.h"
#include "attitude/gl_widget.h"
#include "control/control_form.h"
#include "panels/cst_form.h"
#include "panels/position_form.h"
#include "panels/profile_form.h"
#include "panels/satellites_form.h"
#include "panels/snr_form.h"
#include "panels/statistic_form.h"
#include "panels/status_form.h"
#include "panels/tme_form.h"
#include "plot/visual_form.h"

namespace veltrano {

namespace {

// In fast play the position panel takes its solutions for the next frame it paints: texts that
// would be replaced before anyone sees them are never built. With sound on each old solution
// sounds its alarm, so then every solution is shown at once.
bool DeferPosition(const TMainForm& form) {
    return form.State == ActionState::Ff && !form.SoundEnabled;
}

} // namespace

void TMainForm::DispatchIncoming(const uint8_t* data, size_t length) {
    if (State == ActionState::Stop) return;
    // Counting and writing follow the state the chunk arrived in, even when a solution inside
    // it paused the playback.
    const ActionState arrival = State;
    switch (Protocol) {
    case kProtocolNmea:
        for (size_t i = 0; i < length; ++i)
            DispatchNmeaByte(data[i]);
        break;
    case kProtocolBinr:
        for (size_t i = 0; i < length; ++i)
            DispatchBinrByte(data[i]);
        break;
    case kProtocolBinr2:
        for (size_t i = 0; i < length; ++i)
            DispatchBinr2Byte(data[i]);
        break;
    }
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
    ReportNmeaFileFailure();
    RepaintDocked(false);
}

void TMainForm::RepaintDocked(bool force) {
    if (!force && RepaintIntervalMs > 0 && SinceRepaint.isValid() &&
        SinceRepaint.elapsed() < RepaintIntervalMs) {
        return;
    }
    SinceRepaint.start();
    if (Owner.PositionForm) Owner.PositionForm->ShowPending();
    for (QWidget* window :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(Owner.PositionForm.get()),
          static_cast<QWidget*>(Owner.StatisticForm.get()),
          static_cast<QWidget*>(Owner.SatellitesForm.get()),
          static_cast<QWidget*>(Owner.VisualForm.get()),
          static_cast<QWidget*>(Owner.ProfileForm.get()),
          static_cast<QWidget*>(Owner.SNRForm.get()),
          static_cast<QWidget*>(Owner.GlWidget.get())}) {
        if (window && window->isVisible()) window->repaint();
    }
}

void TMainForm::ShowErrorCount() {
    ErrorBytesLabel->setText(QString::number(ErrorCount));
}

void TMainForm::CountLinkError() {
    ++ErrorCount;
    ShowErrorCount();
}

void TMainForm::SolutionPacing() {
    if (State != ActionState::Play) return;
    if (StepMode) {
        PauseButtonClick(false);
    } else {
        PlayDelay(Protocol == kProtocolBinr    ? Owner.Pipe.Binr.IntervalMs()
                  : Protocol == kProtocolBinr2 ? Owner.Pipe.Binr2.IntervalMs()
                                               : Owner.Pipe.Nmea.IntervalMs());
    }
}

bool TMainForm::SatellitesWanted() const {
    return Owner.VisualForm->SatCheckBox->isChecked() || SNRCheckBox->isChecked();
}

void TMainForm::ShowSky() {
    // A complete set of satellites: the strip draws the live entries (sorted when it is shown).
    if (SNRCheckBox->isChecked()) {
        const SatelliteList& sky = Owner.VisualForm->Sky;
        Owner.SNRForm->RedrawSnr(sky.Live.data(), sky.LiveCount);
    }
}

void TMainForm::NameFileAfterVersion() {
    FileLabel->setText(QString::fromStdString(VersionFileName(
        DeviceLabel->text().toStdString(), PortComboBox->currentText().toStdString(), Protocol)));
}

void TMainForm::ApplyPipelineStep(const PipelineStep& step) {
    if (step.Rejected) CountLinkError();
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
}

namespace {

// The attitude window's input number of an attitude sentence kind.
int AttitudeSource(int kind) {
    switch (kind) {
    case kSentenceImu:
        return kAttitudeImu;
    case kSentenceBls:
        return kAttitudeBls;
    case kSentenceHdt:
        return kAttitudeHdt;
    default:
        return kAttitudeHeadinga;
    }
}

} // namespace

void TMainForm::DispatchNmeaByte(uint8_t b) {
    NmeaReader& r = Owner.Pipe.Nmea;
    const int k = r.FeedByte(b);
    if (k == kSentenceNone) return;
    const PipelineStep step = Owner.Pipe.DispatchNmea(k, State == ActionState::Sync);
    ApplyPipelineStep(step);
    if (State == ActionState::Sync || step.Rejected) return;
    TSatellitesForm& satellites = *Owner.SatellitesForm;
    if (k != kSentenceGsa) satellites.Used.NewEpoch = true;
    switch (k) {
    case kSentenceGsa:
        if (SatellitesCheckBox->isChecked()) satellites.AddGsaSatellites();
        break;
    case kSentenceGpgsv:
    case kSentenceGlgsv:
    case kSentenceGagsv:
    case kSentenceBdgsv:
        if (SatellitesWanted()) {
            const bool snr = SNRCheckBox->isChecked();
            if (Owner.VisualForm->Sky.AddGsvSatellites(r, k, satellites.Used, snr)) ShowSky();
        }
        break;
    case kSentenceBss:
        if (PositionCheckBox->isChecked()) {
            if (State == ActionState::Ff) {
                Owner.PositionForm->DeferBssDiffAge(r);
            } else {
                Owner.PositionForm->ShowBssDiffAge(r);
            }
        }
        if (SatellitesCheckBox->isChecked()) satellites.ShowBssInfo();
        break;
    case kSentenceCst:
        if (StatisticCheckBox->isChecked()) {
            if (Owner.CST_Form->Tag == 0) Owner.CST_Form->show();
            Owner.CST_Form->ShowConnectionStatus();
        }
        break;
    case kSentenceTme:
        if (StatisticCheckBox->isChecked()) {
            if (Owner.TME_Form->Tag == 0) Owner.TME_Form->show();
            Owner.TME_Form->ShowTimeMark();
        }
        break;
    case kSentenceUsv:
        if (SatellitesCheckBox->isChecked()) {
            satellites.Used.UsvSeen = true;
            satellites.AddGsaSatellites();
        }
        break;
    case kSentenceImu:
    case kSentenceBls:
    case kSentenceHdt:
    case kSentenceHeadinga:
        if (PositionCheckBox->isChecked()) Owner.GlWidget->AttitudeSteps(AttitudeSource(k));
        break;
    default:
        break;
    }
    if (!step.Solution) return;
    const bool obs = Owner.StatisticForm->ObsChecked();
    if (PositionCheckBox->isChecked()) {
        if (State == ActionState::Ff) {
            Owner.PositionForm->DeferNmeaSolution(r, obs);
        } else {
            Owner.PositionForm->ShowNmeaSolution(r, obs);
        }
    }
    if (StatisticCheckBox->isChecked()) Owner.StatisticForm->UpdateFromNmea();
    if (VisualCheckBox->isChecked()) Owner.VisualForm->SatCheckBoxClick();
    SolutionPacing();
}

void TMainForm::DispatchBinrByte(uint8_t b) {
    WatchTicks = 0;
    BinrDecoder& d = Owner.Pipe.Binr;
    const int r = d.FeedByte(b);
    if (r == 0) return;
    const bool sync = State == ActionState::Sync;
    const PipelineStep step = Owner.Pipe.DispatchBinr(r, sync);
    ApplyPipelineStep(step);
    switch (r) {
    case 0x52:
        if (sync) break;
        if (SatellitesWanted()) {
            Owner.VisualForm->Sky.TakeBinrSatellites(d, Owner.SatellitesForm->Used,
                                                     SNRCheckBox->isChecked());
            ShowSky();
        }
        break;
    case 0x89:
        // The heading view follows even while synchronising.
        if (PositionCheckBox->isChecked()) Owner.GlWidget->BinrHeadingSteps();
        break;
    case 0x88:
        if (sync) break;
        if (PositionCheckBox->isChecked()) {
            if (DeferPosition(*this)) {
                Owner.PositionForm->DeferBinrSolution(d);
            } else {
                Owner.PositionForm->ShowBinrSolution(d);
            }
        }
        if (StatisticCheckBox->isChecked()) Owner.StatisticForm->UpdateFromBinr();
        if (SatellitesCheckBox->isChecked()) Owner.SatellitesForm->ShowBinrSatellites();
        if (VisualCheckBox->isChecked()) Owner.VisualForm->SatCheckBoxClick();
        break;
    default:
        break;
    }
    if (step.SyncSucceeded) SyncSucceeded();
    if (step.Solution) SolutionPacing();
}

void TMainForm::DispatchBinr2Byte(uint8_t b) {
    WatchTicks = 0;
    Binr2Decoder& d = Owner.Pipe.Binr2;
    const int r = static_cast<int16_t>(d.FeedByte(b));
    if (r == 0) return;
    const bool sync = State == ActionState::Sync;
    const PipelineStep step = Owner.Pipe.DispatchBinr2(r, sync);
    ApplyPipelineStep(step);
    switch (r) {
    case 0xA0:
        if (sync) break;
        if (SatellitesWanted()) {
            Owner.VisualForm->Sky.TakeBinr2Satellites(d, Owner.SatellitesForm->Used,
                                                      SNRCheckBox->isChecked());
            ShowSky();
        }
        break;
    case 0xB5:
        if (sync) break;
        if (PositionCheckBox->isChecked()) {
            if (DeferPosition(*this)) {
                Owner.PositionForm->DeferBinr2Solution(d);
            } else {
                Owner.PositionForm->ShowBinr2Solution(d);
            }
        }
        if (StatisticCheckBox->isChecked()) Owner.StatisticForm->UpdateFromBinr2();
        if (SatellitesCheckBox->isChecked()) Owner.SatellitesForm->ShowBinr2Satellites();
        if (VisualCheckBox->isChecked()) Owner.VisualForm->SatCheckBoxClick();
        break;
    default:
        break;
    }
    if (step.SyncSucceeded) SyncSucceeded();
    if (step.Solution) SolutionPacing();
}

} // namespace veltrano
