// The serial ports the system knows and the entry texts of the port selector built from them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/port_list_text.h"

namespace veltrano {

// Whether the port of that name can be opened now (at the selected rate, without reader).
using PortOpenTest = std::function<bool(const std::string& portName)>;

// Opens the port at `baud` without parity and without reader and closes it again at once.
bool CanOpenPort(const std::string& portName, int baud);

// The stable names of the serial devices plugged in (udev's /dev/serial/by-id links: the same
// name in whatever USB socket), full paths in name order; empty when there is none.
std::vector<std::string> SerialDeviceLinks(const std::string& folder = "/dev/serial/by-id");

// Every serial port the system lists, in its order.
std::vector<SerialPortDescription> SystemSerialPorts();

// Entry texts for the given ports: all of them when allPorts, else only those that pass
// `canOpen` (busy ports are left out); then "TCP      - " + tcpHost.
std::vector<std::string> PortListEntries(const std::vector<SerialPortDescription>& ports,
                                         bool allPorts, const PortOpenTest& canOpen,
                                         std::string_view tcpHost);

// The same for the system's ports, test-opened with a serial link at `baud` and no parity.
std::vector<std::string> PortListEntries(bool allPorts, int baud, std::string_view tcpHost);

} // namespace veltrano
