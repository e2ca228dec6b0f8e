// ReceiverLink: the connection to the receiver that recordings open and commands leave by.
// The serial port and the TCP client implement it; until one is chosen nothing is open.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace veltrano {

struct LinkSettings {
    std::string PortName; // text of the port selector before its first blank; "TCP" for TCP
    int Baud = 0;
    bool OddParity = false;
    std::string TcpHost;
    std::string TcpPort;
};

class ReceiverLink {
public:
    virtual ~ReceiverLink() = default;
    virtual bool Open(const LinkSettings& settings) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // False when nothing is open or the write failed; callers do not report it.
    virtual bool Send(std::span<const uint8_t> bytes) = 0;
    // A serial port moves to `baud` without closing; a stream with no rate ignores it.
    virtual void SetBaud(int /*baud*/) {}
    // Why the last Open failed, as the user can act on it; empty when there is nothing to add
    // to "Connection failed".
    virtual std::string OpenFailureText() const { return {}; }
};

} // namespace veltrano
