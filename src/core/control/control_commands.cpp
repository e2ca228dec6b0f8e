// Control panel commands: the value rules and the bodies of the three protocols.
#include "core/control/control_commands.h"

#include <bit>
#include <charconv>
#include <string>

#include "core/protocols/binr2_command_id.h"
#include "core/protocols/binr_command_id.h"

namespace veltrano {

namespace {

using Kind = ReceiverCommand::Kind;

constexpr size_t kBinr2ShortBody = 10; // kBinr2SetNavigationCommand
constexpr size_t kBinr2LongBody = 18;  // kBinr2SetSolutionCommand

// The receiver's satellite-system codes by the index GPS + 2 x GLN + 4 x GLL: a lone system, a
// pair or all three; GPS with GLONASS and the empty choice share code 0.
constexpr int kSystemCodes[8] = {0, 1, 2, 0, 3, 5, 6, 4};

int SatelliteCode(const ControlValues& v, bool bdsCountsAsGln) {
    const bool gln = v.Gln || (bdsCountsAsGln && v.Bds);
    const int index = (v.Gps ? 1 : 0) + (gln ? 2 : 0) + (v.Gll ? 4 : 0);
    return kSystemCodes[index] + (v.Sbas ? 10 : 0) + (v.Bds ? 20 : 0);
}

uint8_t Binr2Systems(const ControlValues& v) {
    return static_cast<uint8_t>((v.Gln ? 0x01 : 0) | (v.Gps ? 0x02 : 0) | (v.Sbas ? 0x04 : 0) |
                                (v.Gll ? 0x08 : 0) | (v.Bds ? 0x10 : 0));
}

void PutU16(Bytes& body, size_t at, int value) {
    body[at] = static_cast<uint8_t>(value & 0xFF);
    body[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// A BINR2 settings payload: identifier, the 32-bit selector of the setting, then zeros.
Bytes Binr2Settings(uint8_t id, uint8_t selector, size_t length) {
    Bytes body(length, 0);
    body[0] = id;
    body[1] = selector;
    return body;
}

ReceiverCommand Nmea(std::string text) {
    ReceiverCommand c;
    c.What = Kind::Nmea;
    c.Text = std::move(text);
    return c;
}

ReceiverCommand Binr(uint8_t id, Bytes body) {
    ReceiverCommand c;
    c.What = Kind::Binr;
    c.BinrId = id;
    c.Body = std::move(body);
    return c;
}

ReceiverCommand Binr2(Bytes body) {
    ReceiverCommand c;
    c.What = Kind::Binr2;
    c.Body = std::move(body);
    return c;
}

ReceiverCommand Restart(const ControlValues& v, ProtocolKind protocol) {
    const uint8_t warm = v.Cold ? 0 : 1;
    switch (protocol) {
    case kProtocolRtcm3: // a base station is never sent anything
        return {};
    case kProtocolNmea:
        return Nmea(v.Cold ? "$PORST,F" : "$PORST,W");
    case kProtocolBinr:
        return Binr(kBinrRestartCommand, {0x00, 0x01, 0x21, 0x01, 0x00, warm});
    case kProtocolBinr2:
        return Binr2({kBinr2RestartCommand, warm});
    }
    return {};
}

ReceiverCommand SatSystem(const ControlValues& v, ProtocolKind protocol) {
    switch (protocol) {
    case kProtocolRtcm3: // a base station is never sent anything
        return {};
    case kProtocolNmea:
        return Nmea("$PKON1,0," + std::to_string(SatelliteCode(v, false)) + ",,,0000,A");
    case kProtocolBinr:
        return Binr(kBinrSetNavigationCommand,
                    {0x02, static_cast<uint8_t>(SatelliteCode(v, true))});
    case kProtocolBinr2: {
        Bytes body = Binr2Settings(kBinr2SetNavigationCommand, 0x01, kBinr2ShortBody);
        body[5] = Binr2Systems(v);
        return Binr2(std::move(body));
    }
    }
    return {};
}

ReceiverCommand Elevation(const ControlValues& v, ProtocolKind protocol) {
    const auto e = static_cast<uint8_t>(v.Elevation);
    switch (protocol) {
    case kProtocolRtcm3: // a base station is never sent anything
        return {};
    case kProtocolNmea:
        return Nmea("$PONAV,," + std::to_string(v.Elevation) + ",,,");
    case kProtocolBinr:
        return Binr(kBinrSetNavigationCommand, {0x03, e, 0x64, 0x00, 0x00});
    case kProtocolBinr2: {
        Bytes body = Binr2Settings(kBinr2SetNavigationCommand, 0x02, kBinr2ShortBody);
        body[6] = e;
        return Binr2(std::move(body));
    }
    }
    return {};
}

ReceiverCommand MaxRms(const ControlValues& v, ProtocolKind protocol) {
    switch (protocol) {
    case kProtocolRtcm3: // a base station is never sent anything
    case kProtocolNmea:
        return {};
    case kProtocolBinr: {
        Bytes body = {0x03, 0x7F, 0x64, 0x00, 0x00};
        PutU16(body, 3, v.MaxRms);
        return Binr(kBinrSetNavigationCommand, std::move(body));
    }
    case kProtocolBinr2: {
        Bytes body = Binr2Settings(kBinr2SetNavigationCommand, 0x04, kBinr2ShortBody);
        PutU16(body, 7, v.MaxRms);
        return Binr2(std::move(body));
    }
    }
    return {};
}

ReceiverCommand Filter(const ControlValues& v, ProtocolKind protocol) {
    if (protocol != kProtocolNmea && protocol != kProtocolBinr && protocol != kProtocolBinr2)
        return {};
    const std::optional<double> f = FilterValue(v.FilterText);
    if (!f) return RefusedCommand("Dynamic filter is not a number");
    // Tenths, rounded; the receiver takes one byte.
    // Half up, as the receiver rounds the values it takes (never negative here).
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    const auto tenths = static_cast<uint8_t>(static_cast<long>(*f * 10 + 0.5) % 256);
    switch (protocol) {
    case kProtocolRtcm3: // a base station is never sent anything
        return {};
    case kProtocolNmea:
        return Nmea("$PONAV,,,,," + std::to_string(tenths));
    case kProtocolBinr: {
        const uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(*f));
        return Binr(kBinrSetNavigationCommand,
                    {0x04, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                     static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)});
    }
    case kProtocolBinr2: {
        Bytes body = Binr2Settings(kBinr2SetSolutionCommand, 0x01, kBinr2LongBody);
        body[5] = tenths;
        return Binr2(std::move(body));
    }
    }
    return {};
}

ReceiverCommand PvtRate(const ControlValues& v, ProtocolKind protocol) {
    if (v.RateIndex < 0 || v.RateIndex >= static_cast<int>(kPvtRates.size())) return {};
    const int rate = kPvtRates[static_cast<size_t>(v.RateIndex)];
    switch (protocol) {
    case kProtocolRtcm3: // a base station is never sent anything
        return {};
    case kProtocolNmea:
        return Nmea("$PONAV,,," + std::to_string(rate) + ",,");
    case kProtocolBinr:
        return Binr(kBinrSetSolutionCommand, {0x02, static_cast<uint8_t>(rate)});
    case kProtocolBinr2: {
        // The receiver takes the solution period in units of 10 ms.
        Bytes body = Binr2Settings(kBinr2SetSolutionCommand, 0x04, kBinr2LongBody);
        PutU16(body, 8, 100 / rate);
        return Binr2(std::move(body));
    }
    }
    return {};
}

ReceiverCommand PvtSet(const ControlValues& v, ProtocolKind protocol) {
    switch (protocol) {
    case kProtocolRtcm3: // a base station is never sent anything
    case kProtocolNmea:
        return {};
    case kProtocolBinr: {
        Bytes body = {0x07, 0x00, 0x00};
        PutU16(body, 1, (v.TwoD ? 0 : 4) + (v.Raim ? 3 : 0));
        return Binr(kBinrSetSolutionCommand, std::move(body));
    }
    case kProtocolBinr2: {
        // Flags that switch the options off.
        Bytes body = Binr2Settings(kBinr2SetSolutionCommand, 0x10, kBinr2LongBody);
        PutU16(body, 12, (v.TwoD ? 0 : 1) + (v.Raim ? 0 : 2));
        return Binr2(std::move(body));
    }
    }
    return {};
}

ReceiverCommand Diff(const ControlValues& v, ProtocolKind protocol) {
    switch (protocol) {
    case kProtocolRtcm3: // a base station is never sent anything
    case kProtocolNmea:
        return {};
    case kProtocolBinr: {
        // BINR takes no RTCM3 or RTK switch; the value always carries 48 besides the sources.
        Bytes body = {0x08, 0x00, 0x00};
        PutU16(body, 1, 48 + (v.DiffRtcm2 ? 1 : 0) + (v.DiffSbas ? 2 : 0));
        return Binr(kBinrSetSolutionCommand, std::move(body));
    }
    case kProtocolBinr2: {
        Bytes body = Binr2Settings(kBinr2SetSolutionCommand, 0x20, kBinr2LongBody);
        PutU16(body, 14,
               (v.DiffRtcm2 ? 1 : 0) + (v.DiffSbas ? 2 : 0) + (v.DiffRtcm3 ? 8 : 0) +
                   (v.Rtk ? 16 : 0));
        return Binr2(std::move(body));
    }
    }
    return {};
}

} // namespace

std::optional<double> FilterValue(std::string_view text) {
    // The edit's mask leaves blanks where no digit was typed.
    std::string digits;
    for (const char c : text) {
        if (c != ' ' && c != '_') digits.push_back(c);
    }
    if (digits.find_first_of("0123456789") == std::string::npos) return std::nullopt;
    double value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error != std::errc() || stop != end || value < 0) return std::nullopt;
    return value;
}

ReceiverCommand BuildControlCommand(ControlButton button, const ControlValues& values,
                                    ProtocolKind protocol, bool binrCrc) {
    ReceiverCommand command;
    switch (button) {
    case ControlButton::Restart:
        command = Restart(values, protocol);
        break;
    case ControlButton::SatSystem:
        command = SatSystem(values, protocol);
        break;
    case ControlButton::Elevation:
        command = Elevation(values, protocol);
        break;
    case ControlButton::MaxRms:
        command = MaxRms(values, protocol);
        break;
    case ControlButton::Filter:
        command = Filter(values, protocol);
        break;
    case ControlButton::PvtRate:
        command = PvtRate(values, protocol);
        break;
    case ControlButton::PvtSet:
        command = PvtSet(values, protocol);
        break;
    case ControlButton::Diff:
        command = Diff(values, protocol);
        break;
    }
    return Framed(std::move(command), binrCrc);
}

} // namespace veltrano
