// PortEntryLink: the receiver link as the port selector chooses it: the TCP client for the
// "TCP" entry, the serial port for any other; commands leave by TCP while it is connected.
#pragma once

#include "io/receiver_link.h"
#include "io/serial_link.h"
#include "io/tcp_link.h"

namespace veltrano {

class PortEntryLink : public ReceiverLink {
public:
    PortEntryLink(SerialLink& serial, TcpLink& tcp) : Serial(serial), Tcp(tcp) {}

    // Connects the TCP client for the port name "TCP", opens the serial port otherwise.
    bool Open(const LinkSettings& settings) override;
    // Closes both: closing one that is not open does nothing.
    void Close() override;
    bool IsOpen() const override;
    // By TCP while the client is connected, else by the serial port.
    bool Send(std::span<const uint8_t> bytes) override;
    // The serial port's rate; the TCP stream has none.
    void SetBaud(int baud) override;
    // Of the link the last Open tried.
    std::string OpenFailureText() const override;

private:
    SerialLink& Serial;
    TcpLink& Tcp;
    bool TcpTried = false;
};

} // namespace veltrano
