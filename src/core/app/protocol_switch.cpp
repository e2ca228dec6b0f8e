// The protocol table and the six switch commands.
#include "core/app/protocol_switch.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "core/protocols/binr2_command_id.h"
#include "core/protocols/binr_command_id.h"

namespace veltrano {

namespace {

bool Valid(int protocol) {
    return protocol >= kProtocolNmea && protocol <= kProtocolBinr2;
}

// The text goes out as it stands, with its own checksum, then CR LF and one zero byte.
Bytes PorzaText(std::string_view text) {
    Bytes bytes(text.begin(), text.end());
    bytes.insert(bytes.end(), {'\r', '\n', 0x00});
    return bytes;
}

} // namespace

std::optional<ProtocolLooks> LooksOf(int protocol) {
    static constexpr std::array<ProtocolLooks, 4> kRows = {{
        {"rgfile.nme", 1000, true, false, true, "NMEA Send    $", "*XX", true, false},
        {"rgfile.dat", 500, false, true, false, "BINR Send    10", "1003", true, true},
        {"rgfile.b2", 500, false, true, false, "BINR2 Send  ", "", false, false},
        // Nothing is sent to a base station: no send line, no debug data.
        {"rgfile.rtcm3", 500, false, false, false, "", "", false, false},
    }};
    if (!Valid(protocol) && protocol != kProtocolRtcm3) return std::nullopt;
    return kRows[static_cast<size_t>(protocol)];
}

std::optional<Bytes> ProtocolSwitchCommand(int from, int to, bool binrCrc) {
    if (!Valid(from) || !Valid(to) || from == to) return std::nullopt;
    // Protocol codes of the receiver: 02 NMEA, 04 BINR, 05 BINR2.
    static constexpr uint8_t kCodes[] = {0x02, 0x04, 0x05};
    switch (from) {
    case kProtocolNmea:
        return PorzaText(to == kProtocolBinr ? "$PORZA,0,0,3*49" : "$PORZA,0,0,4*4E");
    case kProtocolBinr: {
        // Port 0, rate 0 (keep it), then the protocol.
        const uint8_t body[] = {0x00, 0x00, 0x00, 0x00, 0x00, kCodes[to]};
        return BuildBinrFrame(kBinrSetPortCommand, body, binrCrc);
    }
    default: {
        // Port 0, the protocol, rate 0 (keep it).
        const uint8_t payload[] = {kBinr2SetPortCommand, 0x00, kCodes[to], 0x00, 0x00, 0x00, 0x00};
        return BuildBinr2Frame(payload);
    }
    }
}

Bytes DebugDataCommand(bool on, bool binrCrc) {
    const uint8_t body[] = {static_cast<uint8_t>(on ? 1 : 0)};
    auto frame = BuildBinrFrame(kBinrSetDebugDataCommand, body, binrCrc);
    return frame ? std::move(*frame) : Bytes{};
}

} // namespace veltrano
