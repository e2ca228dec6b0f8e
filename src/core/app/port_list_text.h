// Texts of the port selector's entries and the device path a selected port name stands for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrano {

// A serial port as the system lists it.
struct SerialPortDescription {
    std::string Name;        // e.g. "ttyUSB0"; a name with a "/" is a device path
    std::string Description; // what the system says the device is; may be empty
    std::string Driver;      // the kernel driver's name; may be empty
};

// Entry of one port: the port name, two blanks after a name shorter than 5 characters, " - ",
// then the description, or the driver's name when the description is empty.
std::string PortEntryText(const SerialPortDescription& port);

// The entry that selects the TCP link: "TCP      - " + host.
std::string TcpEntryText(std::string_view host);

// All entries in order: one per port, then the TCP entry.
std::vector<std::string> PortListTexts(const std::vector<SerialPortDescription>& ports,
                                       std::string_view tcpHost);

// The port name of an entry: its text before the first blank ("TCP" for the TCP entry).
std::string PortNameOfEntry(std::string_view entry);

// The device a port name opens: "/dev/" + name; a name containing "/" is a path already.
std::string PortDevicePath(std::string_view portName);

// Why a serial port did not open.
enum class PortOpenFailure { Other, Missing, NoPermission, Busy };

// What the user reads when `path` did not open, naming the fix where there is one (the
// dialout group for a port the user may not open); `detail` is the system's text for Other.
std::string PortOpenFailureText(std::string_view path, PortOpenFailure why,
                                std::string_view detail = {});

} // namespace veltrano
