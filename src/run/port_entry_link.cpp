// The link chosen by the port entry.
#include "run/port_entry_link.h"

namespace veltrano {

bool PortEntryLink::Open(const LinkSettings& settings) {
    // Kept so that OpenFailureText reports why the link this Open chose failed, not the other
    // one's text.
    TcpTried = settings.PortName == "TCP";
    return TcpTried ? Tcp.Open(settings) : Serial.Open(settings);
}

std::string PortEntryLink::OpenFailureText() const {
    return TcpTried ? Tcp.OpenFailureText() : Serial.OpenFailureText();
}

void PortEntryLink::Close() {
    Serial.Close();
    Tcp.Close();
}

bool PortEntryLink::IsOpen() const {
    // Either link counts, whichever one the last Open chose.
    return Tcp.IsOpen() || Serial.IsOpen();
}

void PortEntryLink::SetBaud(int baud) {
    Serial.SetPortBaud(baud);
}

bool PortEntryLink::Send(std::span<const uint8_t> bytes) {
    return Tcp.IsOpen() ? Tcp.Send(bytes) : Serial.Send(bytes);
}

} // namespace veltrano
