// Main window: the port list and its popup menu, the TCP configuration window, the selectors as
// the run's choice, the protocol change, the NMEA position source and the "DBG data" box.
#include <QInputDialog>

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

constexpr int kCustomBaudIndex = 9;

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

void TMainForm::SelectBaud(int baud) {
    for (int i = 0; i < BaudComboBox->count(); ++i) {
        if (BaudComboBox->itemText(i).trimmed().toInt() == baud) {
            BaudComboBox->setCurrentIndex(i);
            return;
        }
    }
}

bool TMainForm::TakeChoice(RunChoice& use) {
    // Nothing is created or opened at a rate that is no number.
    const std::optional<int> baud = BaudOrSay();
    if (!baud) return false;
    use.Link.PortName = SelectedPortName();
    use.Link.Baud = *baud;
    use.Link.TcpHost = TcpHost;
    use.Link.TcpPort = TcpPort;
    use.FileName = FileLabel->text().toStdString();
    use.FileChosen = FileChosen;
    use.RawData = RawData();
    return true;
}

void TMainForm::SynchroButtonClick(bool) {
    Owner.Run->Synchronize(false);
}

void TMainForm::ProtComboBoxChange() {
    const int n = ProtComboBox->currentIndex();
    if (n == Owner.Run->Protocol()) return;
    if (const std::optional<ProtocolLooks> looks = LooksOf(n))
        FileLabel->setText(looks->DefaultFileName);
    // The switch command goes out on the port the selectors name, where a rate is set.
    RunChoice& use = Owner.Run->Use;
    use.Link.PortName = SelectedPortName();
    use.Link.Baud = SelectedBaud().value_or(0);
    Owner.Run->SwitchProtocol(static_cast<ProtocolKind>(n));
    ApplyProtocolLooks();
    FileChosen = false;
}

void TMainForm::ApplyProtocolLooks() {
    const ProtocolKind protocol = Owner.Run->Protocol();
    if (const std::optional<ProtocolLooks> looks = LooksOf(protocol)) {
        ProtComboBox->setContextMenuPolicy(looks->NmeaPopupMenu ? Qt::CustomContextMenu
                                                                : Qt::NoContextMenu);
        RawDataCheckBox->setEnabled(looks->RawDataEnabled);
        // A base station is only listened to: there is no receiver to search for.
        if (Owner.Run->State() == ActionState::Stop)
            SynchroButton->setEnabled(protocol != kProtocolRtcm3);
        Owner.SatellitesForm->ShowStatusInfo(looks->SatellitesInfoShown);
        Owner.ControlForm->SetSendLine(protocol);
        if (Owner.NtripForm) Owner.NtripForm->StreamProtocol(protocol);
    }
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
    Owner.Run->SendToReceiver(
        DebugDataCommand(RawDataCheckBox->isChecked(), Owner.Run->Use.BinrCrc));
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
