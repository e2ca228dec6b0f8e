// Port list from QSerialPortInfo; the driver's name comes from sysfs where there is one.
#include "io/port_list.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include "io/serial_link.h"

namespace veltrano {

namespace {

// Empty when the sysfs driver entry is missing or is not a link; otherwise the last component of
// the link's target, so a link to .../drivers/NAME gives NAME.
std::string DriverName(const QString& portName) {
    // /sys/class/tty/NAME/device/driver links to the driver's folder, named after it.
    const QFileInfo link("/sys/class/tty/" + portName + "/device/driver");
    if (!link.isSymLink()) return {};
    return QFileInfo(link.symLinkTarget()).fileName().toStdString();
}

} // namespace

// System is asked for beside Files so that entries pointing at device nodes are listed too; a
// folder that does not exist gives an empty list.
std::vector<std::string> SerialDeviceLinks(const std::string& folder) {
    std::vector<std::string> links;
    const QDir dir(QString::fromStdString(folder));
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        links.push_back(entry.absoluteFilePath().toStdString());
    return links;
}

// The port is closed again at once, so true holds only for this moment; a port busy elsewhere
// fails the open and gives false.
bool CanOpenPort(const std::string& portName, int baud) {
    SerialLink probe;
    if (!probe.OpenPort(portName, baud, false, false)) return false;
    probe.ClosePort();
    return true;
}

std::vector<SerialPortDescription> SystemSerialPorts() {
    std::vector<SerialPortDescription> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        // The driver name is empty where sysfs has no driver link for the port.
        ports.push_back({info.portName().toStdString(), info.description().toStdString(),
                         DriverName(info.portName())});
    }
    return ports;
}

std::vector<std::string> PortListEntries(const std::vector<SerialPortDescription>& ports,
                                         bool allPorts, const PortOpenTest& canOpen,
                                         std::string_view tcpHost) {
    std::vector<SerialPortDescription> shown;
    for (const SerialPortDescription& port : ports) {
        // Without allPorts, an empty canOpen keeps no port at all; the order of `ports` is kept.
        if (allPorts || (canOpen && canOpen(port.Name))) shown.push_back(port);
    }
    return PortListTexts(shown, tcpHost);
}

std::vector<std::string> PortListEntries(bool allPorts, int baud, std::string_view tcpHost) {
    // Ports are test-opened only when allPorts is false, because the check above stops at
    // allPorts.
    const auto canOpen = [baud](const std::string& name) { return CanOpenPort(name, baud); };
    return PortListEntries(SystemSerialPorts(), allPorts, canOpen, tcpHost);
}

} // namespace veltrano
