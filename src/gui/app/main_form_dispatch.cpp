// Main window: the entry of incoming bytes, the error counter and the NMEA, BINR and BINR2
// dispatchers that tell the panels and the NMEA file writer what arrived.
#include <cstdio>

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

// "%c%c.%c%c" of the first four characters of a field, ending where the field ends, as the
// text of a C format ends at its first zero character.
std::string VersionDigits(std::string_view field) {
    char c[4] = {};
    for (size_t i = 0; i < 4 && i < field.size(); ++i)
        c[i] = field[i];
    std::string text{c[0], c[1], '.', c[2], c[3]};
    return text;
}

std::string UpToZero(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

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
            SetInfo("Receive...");
            if (Record.Write(data, length) < length) {
                SetInfo("Disk is full");
                StopButtonClick(false);
            } else if (RecordReopenDue(ReceivedBytes) &&
                       !Record.Reopen(FileLabel->text().toStdString())) {
                // The file cannot be reached any more: end the recording rather than lose
                // what follows without a word.
                SetInfo("File open error");
                StopButtonClick(false);
            }
        }
        ReceiveBytesLabel->setText(QString::fromStdString(ReceivedSizeText(ReceivedBytes)));
    }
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
        PlayDelay(Protocol == kProtocolBinr    ? Owner.Binr.IntervalMs()
                  : Protocol == kProtocolBinr2 ? Owner.Binr2.IntervalMs()
                                               : Owner.Nmea.IntervalMs());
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

void TMainForm::SetDeviceFromNmeaVersion() {
    const NmeaReader& r = Owner.Nmea;
    const int fields = r.FieldCount(kSentenceVer);
    std::string text =
        std::string(r.Field(kSentenceVer, 2)) + " " + VersionDigits(r.Field(kSentenceVer, 3));
    if (fields >= 5) {
        text += "  " + std::string(r.Field(kSentenceVer, 4)) + " " +
                VersionDigits(r.Field(kSentenceVer, 5));
        RawDataCheckBox->setEnabled(true);
    }
    DeviceLabel->setText(QString::fromStdString(UpToZero(text)));
}

void TMainForm::NameFileAfterVersion() {
    FileLabel->setText(QString::fromStdString(VersionFileName(
        DeviceLabel->text().toStdString(), PortComboBox->currentText().toStdString(), Protocol)));
}

void TMainForm::PortAnswered() {
    // The receiver has moved its port to the rate in the baud box; ours follows.
    const int searched = Sync.PortAnswered();
    Owner.Serial->SetPortBaud(SelectedBaud().value_or(searched));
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
    NmeaReader& r = Owner.Nmea;
    const int k = r.FeedByte(b);
    if (k == kSentenceNone) return;
    if (State == ActionState::Sync) {
        // The first sentence of a known kind shows the rate works; while synchronising no
        // errors are counted and no panel is updated.
        if (k > kSentenceOther) {
            if (auto answer = Sync.NmeaSentenceArrived()) {
                SendToReceiver(answer->VersionRequest);
                if (answer->BaudToSelect) SelectBaud(*answer->BaudToSelect);
                DeviceLabel->setText("unknown");
            }
        }
        if (k == kSentenceVer) {
            SetDeviceFromNmeaVersion();
            if (!FileChosen) NameFileAfterVersion();
        }
        return;
    }
    if (k == kSentenceRejected) {
        CountLinkError();
        return;
    }
    TSatellitesForm& satellites = *Owner.SatellitesForm;
    if (k != kSentenceGsa) satellites.Used.NewEpoch = true;
    WatchTicks = 0;
    const int32_t source = r.PositionSource();
    bool solution = false;
    switch (k) {
    case kSentenceGga:
        solution = (source == 0 && r.GnsCount() == 0) || source == 2;
        break;
    case kSentenceRmc:
        solution = (source == 0 && r.GgaCount() == 0 && r.GnsCount() == 0) || source == 3;
        break;
    case kSentenceGns:
        solution = source == 0 || source == 10;
        break;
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
    case kSentenceVer:
        SetDeviceFromNmeaVersion();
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
    if (!solution) return;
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
    BinrDecoder& d = Owner.Binr;
    const int r = d.FeedByte(b);
    if (r == 0) return;
    const bool sync = State == ActionState::Sync;
    switch (r) {
    case -1:
        CountLinkError();
        break;
    case 0x52:
        if (sync) break;
        if (SatellitesWanted()) {
            Owner.VisualForm->Sky.TakeBinrSatellites(d, Owner.SatellitesForm->Used,
                                                     SNRCheckBox->isChecked());
            ShowSky();
        }
        Owner.NmeaFile.WriteBinrGsv(d);
        break;
    case 0x02:
        // A receiver that speaks up while being searched gets its debug data turned off.
        if (sync) SendToReceiver(DebugDataCommand(false, BinrCrcEnabled));
        break;
    case 0x50:
        PortAnswered();
        break;
    case 0x70:
        DeviceLabel->setText(QString::fromUtf8(d.Version().VersionText.data()));
        if (sync) {
            if (!FileChosen) NameFileAfterVersion();
            SyncSucceeded();
        } else {
            Owner.NmeaFile.WriteBinrVersion(d);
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
        Owner.NmeaFile.WriteBinrGga(d);
        Owner.NmeaFile.WriteBinrRmc(d);
        Owner.NmeaFile.WriteBinrGsa(d);
        Owner.NmeaFile.WriteBinrRms(d);
        SolutionPacing();
        break;
    default:
        break;
    }
}

void TMainForm::DispatchBinr2Byte(uint8_t b) {
    WatchTicks = 0;
    Binr2Decoder& d = Owner.Binr2;
    const int r = static_cast<int16_t>(d.FeedByte(b));
    if (r == 0) return;
    const bool sync = State == ActionState::Sync;
    switch (r) {
    case -1:
        CountLinkError();
        break;
    case 0xA0:
        if (sync) break;
        if (SatellitesWanted()) {
            Owner.VisualForm->Sky.TakeBinr2Satellites(d, Owner.SatellitesForm->Used,
                                                      SNRCheckBox->isChecked());
            ShowSky();
        }
        Owner.NmeaFile.WriteBinr2Gsv(d);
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
        Owner.NmeaFile.WriteBinr2Gga(d);
        Owner.NmeaFile.WriteBinr2Rmc(d);
        Owner.NmeaFile.WriteBinr2Gsa(d);
        Owner.NmeaFile.WriteBinr2Rms(d);
        SolutionPacing();
        break;
    case 0xC0: {
        const Binr2Version& v = d.Version();
        char text[96];
        std::snprintf(text, sizeof text, "%s %s.%s %s", v.DeviceName.data(), v.VersionMajor.data(),
                      v.VersionMinor.data(), v.BuildText.data());
        DeviceLabel->setText(QString::fromUtf8(text));
        if (sync) {
            NameFileAfterVersion(); // whether or not a file was chosen
            SyncSucceeded();
        } else {
            Owner.NmeaFile.WriteBinr2Version(d);
        }
        break;
    }
    case 0x80:
        if (sync && d.Reply().ReplyCode == 2) PortAnswered();
        break;
    default:
        break;
    }
}

} // namespace veltrano
