// Main window: the port list and its popup menu, the TCP configuration window, the baud search
// of the synchronisation and the recording watchdog, the protocol change with its switch
// command, the NMEA position source and the "DBG data" box.
#include <QInputDialog>
#include <QThread>

#include "core/app/baud_search.h"
#include "core/app/port_list_text.h"
#include "core/app/protocol_switch.h"
#include "gui/app/main_form.h"
#include "gui/app/tcp_config_form.h"
#include "gui/app/veltrano.h"
#include "gui/control/control_form.h"
#include "gui/ntrip/ntrip_form.h"
#include "gui/panels/satellites_form.h"
#include "io/port_list.h"

namespace veltrano {

namespace {

// The receiver needs this long to take a switch command before its port is closed.
constexpr int kSwitchWaitMs = 200;
constexpr int kCustomBaudIndex = 9;
// Pause between a successful synchronisation and the recording it leads into, and between a
// silent recording's stop and the new synchronisation.
constexpr int kResyncWaitMs = 500;
// The watchdog's alarm.
constexpr int kAlarmHz = 1000;
constexpr int kAlarmMs = 100;

} // namespace

std::optional<int> TMainForm::SelectedBaud() const {
    bool isNumber = false;
    const int baud = BaudComboBox->currentText().trimmed().toInt(&isNumber);
    if (!isNumber) return std::nullopt;
    return baud;
}

std::string TMainForm::SelectedPortName() const {
    return PortNameOfEntry(PortComboBox->currentText().toStdString());
}

void TMainForm::PortComboBoxDropDown() {
    // The ports are test-opened at the selected rate; without one the list stays as it is.
    if (!AllComItem->isChecked() && !BaudOrSay()) return;
    FillPortList();
    RecordButton->setEnabled(true);
}

std::optional<int> TMainForm::BaudOrSay() {
    const std::optional<int> baud = SelectedBaud();
    if (!baud) SetInfo("Baud rate is not a number");
    return baud;
}

void TMainForm::FillPortList() {
    const bool allPorts = AllComItem->isChecked();
    const std::optional<int> baud = SelectedBaud();
    // The ports are test-opened at the selected rate; without one the list stays as it is.
    if (!allPorts && !baud) return;
    const std::vector<SerialPortDescription> ports = ListSerialPorts();
    const auto canOpen = [rate = baud.value_or(0)](const std::string& name) {
        return CanOpenPort(name, rate);
    };
    const std::vector<std::string> entries = PortListEntries(ports, allPorts, canOpen, TcpHost);
    PortComboBox->clear();
    if (!DevicePath.isEmpty()) PortComboBox->addItem(DevicePath + " - device");
    for (const std::string& entry : entries)
        PortComboBox->addItem(QString::fromStdString(entry));
    // The first port is selected; the TCP entry only when the user picks it.
    PortComboBox->setCurrentIndex(PortComboBox->count() > 1 ? 0 : -1);
}

void TMainForm::DevicePathItemClick() {
    if (AskDevicePath) {
        UseDevicePath(AskDevicePath());
        return;
    }
    // The receivers plugged in by their stable names first; any other path may be typed.
    QStringList offered;
    for (const std::string& link : SerialDeviceLinks())
        offered << QString::fromStdString(link);
    if (!DevicePath.isEmpty() && !offered.contains(DevicePath)) offered.prepend(DevicePath);
    bool ok = false;
    const QString path = QInputDialog::getItem(
        this, "Device path",
        "Serial device: /dev/serial/by-id/ names a receiver the same way in any USB socket;\n"
        "or type a path, for example /dev/pts/3:",
        offered, 0, true, &ok);
    if (ok) UseDevicePath(path);
}

void TMainForm::UseDevicePath(const QString& path) {
    // The port name is the entry's text before its first blank, so a path with blanks cannot
    // be named there.
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(' ') || !trimmed.contains('/')) return;
    DevicePath = trimmed;
    PortComboBox->insertItem(0, DevicePath + " - device");
    PortComboBox->setCurrentIndex(0);
    RecordButton->setEnabled(true);
}

void TMainForm::BaudComboBoxCloseUp() {
    const bool custom = BaudComboBox->currentIndex() == kCustomBaudIndex;
    if (BaudComboBox->isEditable() == custom) return;
    BaudComboBox->setEditable(custom);
    if (custom) BaudComboBox->setInsertPolicy(QComboBox::NoInsert);
}

void TMainForm::TcpConfigItemClick() {
    TTcpConfigForm* form = Owner.TcpConfigForm.get();
    if (!form) return;
    form->move(pos() + InfoPanel->mapTo(this, QPoint(0, 0)));
    if (const auto chosen = form->Edit({TcpHost, TcpPort})) {
        TcpHost = chosen->Host;
        TcpPort = chosen->Port;
    }
}

void TMainForm::ResetDecoders() {
    Owner.Pipe.ResetDecoders();
}

void TMainForm::SendFrames(const std::vector<Bytes>& frames) {
    for (const Bytes& frame : frames)
        SendToReceiver(frame);
}

void TMainForm::SelectBaud(int baud) {
    for (int i = 0; i < BaudComboBox->count(); ++i) {
        if (BaudComboBox->itemText(i).trimmed().toInt() == baud) {
            BaudComboBox->setCurrentIndex(i);
            return;
        }
    }
}

void TMainForm::SynchroButtonClick(bool byUser) {
    // Only the watchdog's own synchronisation leads into a recording; one that ended before
    // its answer must not start a recording at the user's next synchronisation.
    if (byUser) RecordAfterSync = false;
    const std::optional<int> baud = BaudOrSay();
    if (!baud) return;
    LinkSettings link;
    link.PortName = SelectedPortName();
    link.Baud = *baud;
    link.OddParity = Protocol == kProtocolBinr;
    link.TcpHost = TcpHost;
    link.TcpPort = TcpPort;
    if (!Owner.Link->Open(link)) {
        RecordAfterSync = false;
        // A TCP host that does not answer leaves STOP without a word.
        if (link.PortName == "TCP") return;
        DeviceLabel->setText("unknown");
        const std::string why = Owner.Link->OpenFailureText();
        SetInfo(why.empty() ? QString("Connection failed") : QString::fromStdString(why));
        return;
    }
    ++RunNumber;
    SetInfo("Connection baud: " + BaudComboBox->currentText());
    const std::vector<Bytes> request = Owner.Pipe.Sync.Start(Protocol, *baud, BinrCrcEnabled);
    SynchroTimer->start();
    ErrorCount = 0;
    ShowErrorCount();
    ResetDecoders();
    SetActionState(ActionState::Sync);
    ApplyControls(ActionState::Sync);
    SendFrames(request);
}

void TMainForm::SyncSucceeded() {
    SynchroTimer->stop();
    SetInfo("Connection Ok");
    StopButtonClick(false);
    if (RecordAfterSync) {
        QThread::msleep(kResyncWaitMs);
        RecordButtonClick(false);
    }
}

void TMainForm::SynchroTimerTimer() {
    const SyncAction action = Owner.Pipe.Sync.Tick();
    switch (action.What) {
    case SyncAction::Kind::Succeeded:
        ErrorCount = 0;
        ShowErrorCount();
        SyncSucceeded();
        break;
    case SyncAction::Kind::AskVersion:
        if (action.WaitBeforeMs > 0) QThread::msleep(action.WaitBeforeMs);
        SendFrames(action.Frames);
        break;
    case SyncAction::Kind::Failed:
        RecordAfterSync = false;
        DeviceLabel->setText("unknown");
        SetInfo("Connection failed");
        StopButtonClick(false);
        break;
    case SyncAction::Kind::TryBaud:
        SetInfo(QString::fromStdString(ConnectionBaudText(action.Baud)));
        Owner.Serial->SetPortBaud(action.Baud); // the TCP link has no rate
        ResetDecoders();
        SendFrames(action.Frames);
        break;
    }
}

void TMainForm::WatchTimerTimer() {
    // A quiet stream holds no sentence of the NMEA file longer than a second.
    Owner.Pipe.NmeaFile.Flush();
    ReportNmeaFileFailure();
    const bool resynchronize = Owner.ControlForm->ResynchronizeCheckBox->isChecked();
    const WatchTick tick =
        WatchdogTick(WatchTicks, State == ActionState::Rec, resynchronize, Owner.Tcp->IsOpen());
    WatchTicks = tick.WatchTicks;
    if (tick.Resynchronize) Resynchronize();
    DebugDataIndicator();
}

void TMainForm::Resynchronize() {
    RecordAfterSync = true;
    StopButtonClick(false);
    if (SoundEnabled && Owner.Signal) Owner.Signal(kAlarmHz, kAlarmMs);
    QThread::msleep(kResyncWaitMs);
    // A base station is never asked anything: its stream is recorded again at once.
    if (Protocol == kProtocolRtcm3) {
        RecordAfterSync = false;
        RecordButtonClick(false);
        return;
    }
    SynchroButtonClick(false);
}

void TMainForm::LinkLost() {
    // What the link had received is through the pipeline and on disk by now.
    if (State == ActionState::Rec) {
        SetInfo("Connection lost");
        if (Owner.ControlForm->ResynchronizeCheckBox->isChecked()) {
            Resynchronize();
        } else {
            StopButtonClick(false);
        }
    } else if (State == ActionState::Sync) {
        RecordAfterSync = false;
        DeviceLabel->setText("unknown");
        SetInfo("Connection lost");
        StopButtonClick(false);
    }
}

void TMainForm::ProtComboBoxChange() {
    const int n = ProtComboBox->currentIndex();
    if (n == Protocol) return;
    if (const std::optional<ProtocolLooks> looks = LooksOf(n)) {
        FileLabel->setText(looks->DefaultFileName);
        SynchroTimer->setInterval(looks->SynchroIntervalMs);
    }
    // A base station's RTCM 3 is not switched to or from: nothing is sent.
    if (const std::optional<Bytes> command = ProtocolSwitchCommand(Protocol, n, BinrCrcEnabled))
        SwitchReceiverProtocol(*command);
    Protocol = static_cast<ProtocolKind>(n);
    ApplyProtocolLooks();
    FileChosen = false;
}

void TMainForm::ApplyProtocolLooks() {
    if (const std::optional<ProtocolLooks> looks = LooksOf(Protocol)) {
        ProtComboBox->setContextMenuPolicy(looks->NmeaPopupMenu ? Qt::CustomContextMenu
                                                                : Qt::NoContextMenu);
        RawDataCheckBox->setEnabled(looks->RawDataEnabled);
        // A base station is only listened to: there is no receiver to search for.
        if (State == ActionState::Stop) SynchroButton->setEnabled(Protocol != kProtocolRtcm3);
        Owner.SatellitesForm->ShowStatusInfo(looks->SatellitesInfoShown);
        Owner.ControlForm->SetSendLine(Protocol);
        if (Owner.NtripForm) Owner.NtripForm->StreamProtocol(Protocol);
    }
}

void TMainForm::SwitchReceiverProtocol(const Bytes& command) {
    // Sent blind on the selected serial port, at the parity of the protocol in force. The TCP
    // entry, the start-up entry "NONE" (no port yet) and a port that does not open send nothing
    // and report nothing.
    LinkSettings link;
    link.PortName = SelectedPortName();
    const std::optional<int> baud = SelectedBaud();
    if (link.PortName == "TCP" || link.PortName == "NONE" || !baud) return;
    link.Baud = *baud;
    link.OddParity = Protocol == kProtocolBinr;
    if (!Owner.Link->Open(link)) return;
    SendToReceiver(command);
    QThread::msleep(kSwitchWaitMs);
    Owner.Link->Close();
}

void TMainForm::AutoItemClick() {
    AutoItem->setChecked(true);
    Owner.Pipe.SetNmeaPositionSource(NmeaPositionSource::Auto);
}

void TMainForm::GGAItemClick() {
    GGAItem->setChecked(true);
    Owner.Pipe.SetNmeaPositionSource(NmeaPositionSource::Gga);
}

void TMainForm::RMCItemClick() {
    RMCItem->setChecked(true);
    Owner.Pipe.SetNmeaPositionSource(NmeaPositionSource::Rmc);
}

void TMainForm::GNSItemClick() {
    GNSItem->setChecked(true);
    Owner.Pipe.SetNmeaPositionSource(NmeaPositionSource::Gns);
}

void TMainForm::RawDataCheckBoxClick() {
    // In STOP with the port list opened the box is read when the next recording starts.
    if (RecordButton->isEnabled()) return;
    SendToReceiver(DebugDataCommand(RawDataCheckBox->isChecked(), BinrCrcEnabled));
}

void TMainForm::DebugDataIndicator() {
    QFont font = RawDataCheckBox->font();
    QPalette palette;
    if (Owner.Pipe.Nmea().DleSeen() && RawDataCheckBox->isEnabled()) {
        RawDataCheckBox->setText("DBG");
        font.setBold(true);
        palette.setColor(QPalette::WindowText, QColor(0, 128, 0));
        Owner.Pipe.ForgetNmeaDebugData();
    } else {
        RawDataCheckBox->setText("DBG data");
        font.setBold(false);
    }
    RawDataCheckBox->setFont(font);
    RawDataCheckBox->setPalette(palette);
}

} // namespace veltrano
