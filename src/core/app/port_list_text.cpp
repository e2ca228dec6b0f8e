// Port selector entry texts.
#include "core/app/port_list_text.h"

namespace veltrano {

std::string PortEntryText(const SerialPortDescription& port) {
    std::string text = port.Name;
    // A name of fewer than 5 characters gets two extra blanks before " - ". For example, "COM1"
    // becomes "COM1   - …", while "ttyS0" gets none.
    if (text.size() < 5) text += "  ";
    text += " - ";
    // The driver's name stands in only when Description is empty. When both are empty, the entry
    // ends in " - ".
    text += port.Description.empty() ? port.Driver : port.Description;
    return text;
}

std::string TcpEntryText(std::string_view host) {
    std::string text = "TCP      - ";
    text += host;
    return text;
}

std::vector<std::string> PortListTexts(const std::vector<SerialPortDescription>& ports,
                                       std::string_view tcpHost) {
    std::vector<std::string> texts;
    // One slot per port plus one for the TCP entry, so the pushes below never reallocate.
    texts.reserve(ports.size() + 1);
    for (const SerialPortDescription& port : ports)
        texts.push_back(PortEntryText(port));
    // The TCP entry is always last, so its index in the list equals ports.size().
    texts.push_back(TcpEntryText(tcpHost));
    return texts;
}

std::string PortNameOfEntry(std::string_view entry) {
    // With no blank, find gives npos and substr keeps the whole entry. For example, "ttyUSB0 -
    // FTDI" gives "ttyUSB0" and "TCP      - host" gives "TCP".
    return std::string(entry.substr(0, entry.find(' ')));
}

std::string PortDevicePath(std::string_view portName) {
    // A name such as "/dev/ttyACM0" is returned unchanged, while "ttyUSB0" becomes "/dev/ttyUSB0".
    if (portName.find('/') != std::string_view::npos) return std::string(portName);
    return "/dev/" + std::string(portName);
}

std::string PortOpenFailureText(std::string_view path, PortOpenFailure why,
                                std::string_view detail) {
    const std::string device(path);
    switch (why) {
    case PortOpenFailure::Missing:
        return "No device " + device;
    case PortOpenFailure::NoPermission:
        // Serial ports belong to the dialout group on Debian and its kin.
        return "No permission for " + device + ": add the user to the dialout group";
    case PortOpenFailure::Busy:
        return device + " is in use by another program";
    case PortOpenFailure::Other:
        break;
    }
    // Other, and any value outside the named cases, ends up here. The system's detail is appended
    // only when it is not empty.
    return detail.empty() ? "Cannot open " + device
                          : "Cannot open " + device + ": " + std::string(detail);
}

} // namespace veltrano
