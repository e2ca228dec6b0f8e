// The link chosen by the port entry.
#include "port_entry_link.h"

namespace veltrano {

// Only the name "TCP" selects the TCP link; any other name opens the serial port.
bool PortEntryLink::Open(const LinkSettings& settings) {
    if (settings.PortName == "TCP") return Tcp.Open(settings);
    return Serial.Open(settings);
}

// Both links are closed, so whichever one was open ends.
void PortEntryLink::Close() {
    Serial.Close();
    Tcp.Close();
}

bool PortEntryLink::IsOpen() const {
    return Tcp.IsOpen() || Serial.IsOpen();
}

// Bytes go by TCP whenever it is open, and otherwise to the serial port.
bool PortEntryLink::Send(std::span<const uint8_t> bytes) {
    return Tcp.IsOpen() ? Tcp.Send(bytes) : Serial.Send(bytes);
}

} // namespace veltrano
