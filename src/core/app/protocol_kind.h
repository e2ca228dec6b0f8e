// The receiver protocol in force; the value is also the index in the protocol selector.
#pragma once

namespace veltrano {

// RTCM 3 is recorded and shared as it comes: a base station's corrections, never asked anything.
enum ProtocolKind : int {
    kProtocolNmea = 0,
    kProtocolBinr = 1,
    kProtocolBinr2 = 2,
    kProtocolRtcm3 = 3
};

// BINR and BINR2: the binary protocols, beside which the NMEA file is written.
constexpr bool IsBinaryProtocol(int protocol) {
    return protocol == kProtocolBinr || protocol == kProtocolBinr2;
}

// The name the program shows for a protocol.
constexpr const char* ProtocolName(ProtocolKind protocol) {
    return protocol == kProtocolBinr    ? "BINR"
           : protocol == kProtocolBinr2 ? "BINR2"
           : protocol == kProtocolRtcm3 ? "RTCM3"
                                        : "NMEA";
}

} // namespace veltrano
