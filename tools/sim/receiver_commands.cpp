// The receiver's input side: each command the program sends is logged in a readable form,
// answered where the program waits for an answer, and applied where it changes the output.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "binr_epoch_encoder.h"
#include "core/protocols/binr2_command_id.h"
#include "core/protocols/binr2_records.h"
#include "core/protocols/binr_command_id.h"
#include "core/protocols/binr_records.h"
#include "core/protocols/little_endian.h"
#include "receiver_model.h"

namespace veltrano::sim {

namespace {

// Formats bytes as two-digit uppercase hex joined by single spaces, with no leading space: {0x0C,
// 0x01} gives "0C 01", and an empty range gives an empty string.
std::string Hex(const uint8_t* data, size_t size) {
    std::string text;
    char byte[4];
    for (size_t i = 0; i < size; ++i) {
        // Four bytes always suffice here: one space, two digits and the terminator.
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", data[i]);
        text += byte;
    }
    return text;
}

// Splits an NMEA line into comma-separated fields, dropping a leading '$' and everything from '*'
// on, so field 0 is the address; empty fields are kept so positions stay fixed: "$PONAV,,5*xx"
// gives {"PONAV", "", "5"}.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    const size_t star = line.find('*');
    // When '$' leads, the body starts one character later and is one character shorter up to '*':
    // in "$A,B*5C" star is 4 and the body is the three characters "A,B".
    const std::string body =
        line.substr(line[0] == '$' ? 1 : 0,
                    star == std::string::npos ? std::string::npos : star - (line[0] == '$'));
    size_t start = 0;
    for (;;) {
        const size_t comma = body.find(',', start);
        // On the last field comma is npos, and substr clamps the oversized length to the rest of
        // the string; that field is pushed before the loop breaks.
        fields.push_back(body.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

// A missing field reads as 0, and atoi also gives 0 for an empty or non-numeric field, so callers
// that must tell an absent field from 0 check it themselves, as PONAV does.
int FieldInt(const std::vector<std::string>& f, size_t i) {
    return i < f.size() ? std::atoi(f[i].c_str()) : 0;
}

// A checksum, when present, must match; a command without one is taken as it is.
bool ChecksumOk(const std::string& line) {
    const size_t star = line.find('*');
    if (line[0] != '$' || star == std::string::npos) return true;
    uint8_t sum = 0;
    // The XOR covers every character strictly between '$' and '*' and is compared with the hex
    // digits after '*'; if no digits follow, they parse as 0.
    for (size_t i = 1; i < star; ++i)
        sum ^= static_cast<uint8_t>(line[i]);
    return std::strtoul(line.substr(star + 1, 2).c_str(), nullptr, 16) == sum;
}

// The control panel's satellite-system code (0..6, +10 SBAS, +20 BeiDou) to system bits.
uint8_t SystemsFromCode(int code) {
    // Indexed by the low digit of the code; the tens digit adds SBAS when it is odd, and any code
    // from 20 up adds BeiDou.
    static constexpr uint8_t kBase[7] = {kSystemGps | kSystemGlonass,
                                         kSystemGps,
                                         kSystemGlonass,
                                         kSystemGalileo,
                                         kSystemGps | kSystemGlonass | kSystemGalileo,
                                         kSystemGps | kSystemGalileo,
                                         kSystemGlonass | kSystemGalileo};
    // The extra % 7 keeps digits 7..9 inside the table: code 8 maps to entry 1, GPS alone.
    uint8_t mask = kBase[(code % 10) % 7];
    // Examples: 14 gives GPS+GLONASS+Galileo plus SBAS, 21 gives GPS plus BeiDou (tens digit 2 is
    // even, so no SBAS), and 31 gives GPS plus SBAS and BeiDou.
    if ((code / 10) % 2 == 1) mask |= kSystemSbas;
    if (code >= 20) mask |= kSystemBeidou;
    return mask;
}

// Names the set bits in a fixed order joined by '+', such as "GPS+SBAS"; an empty mask reads
// "none".
std::string SystemsText(uint8_t mask) {
    std::string text;
    const std::pair<uint8_t, const char*> names[] = {{kSystemGps, "GPS"},
                                                     {kSystemGlonass, "GLONASS"},
                                                     {kSystemGalileo, "Galileo"},
                                                     {kSystemBeidou, "BeiDou"},
                                                     {kSystemSbas, "SBAS"}};
    for (const auto& [bit, name] : names) {
        if (!(mask & bit)) continue;
        if (!text.empty()) text += "+";
        text += name;
    }
    return text.empty() ? "none" : text;
}

const char* const kProtocolNames[] = {"NMEA", "BINR", "BINR2"};

} // namespace

// Logs the rate asked for and, when it lies outside 1..20 Hz, the rate actually used: 50 runs at
// 20 and 0 runs at 1.
void ReceiverModel::SetRate(int hz, const std::string& why) {
    const int clamped = std::max(1, std::min(hz, 20));
    Log(why + ": PVT rate " + std::to_string(hz) + " Hz" +
        (clamped != hz ? " (runs at " + std::to_string(clamped) + " Hz)" : ""));
    World.SetRateHz(clamped);
}

// Each of these setters logs the change with the command's reason text and then passes it to the
// simulated world; the NMEA, BINR and BINR2 paths share them.
void ReceiverModel::SetSystems(uint8_t mask, const std::string& why) {
    Log(why + ": satellite systems " + SystemsText(mask));
    World.SetSystems(mask);
}

void ReceiverModel::SetElevation(int degrees, const std::string& why) {
    Log(why + ": elevation mask " + std::to_string(degrees) + " deg");
    World.SetElevationMask(degrees);
}

void ReceiverModel::Restart(bool cold, const std::string& why) {
    Log(why + ": " + (cold ? "cold" : "warm") + " restart");
    World.Restart(cold);
}

// Handles one complete line from the NMEA framer; answers go into reply and changes go through the
// setters or SwitchProtocol, so nothing reaches the output directly.
void ReceiverModel::HandleNmeaLine(const std::string& line, std::vector<Bytes>& reply) {
    const std::string why = "rx NMEA \"" + line + "\"";
    if (line[0] != '$') {
        Log(why + ": raw text, ignored");
        return;
    }
    if (!ChecksumOk(line)) {
        Log(why + ": bad checksum, ignored");
        return;
    }
    const std::vector<std::string> f = SplitFields(line);
    // SplitFields always yields at least one element, so f[0] exists even for a bare "$".
    const std::string& address = f[0];
    if (address == "POVER") {
        Log(why + ": version request, answered with VER");
        reply.push_back(NmeaEpochEncoder::VersionSentence());
    } else if (address == "PORZA") {
        // Port, baud rate (0 keeps it), protocol (3 BINR, 4 BINR2, other values NMEA).
        const int baud = FieldInt(f, 2);
        // Field 1, the port, is not used.
        const int code = FieldInt(f, 3);
        // A baud of 0 or a missing field keeps the rate; a new rate is only staged in PendingBaud
        // and takes effect when TakeBaudChange is called.
        if (baud > 0) {
            Log(why + ": baud rate " + std::to_string(baud));
            PendingBaud = static_cast<uint32_t>(baud);
        }
        SwitchProtocol(code == 3   ? kProtocolBinr
                       : code == 4 ? kProtocolBinr2
                                   : kProtocolNmea,
                       why.c_str());
    } else if (address == "PORST") {
        // Only a second field of exactly "W" means warm; no field or any other value restarts
        // cold.
        Restart(f.size() < 2 || f[1] != "W", why);
    } else if (address == "PKON1") {
        SetSystems(SystemsFromCode(FieldInt(f, 2)), why);
    } else if (address == "PONAV") {
        // Each PONAV field is optional and only those present and non-empty are applied, so
        // "$PONAV,,,10" changes the rate alone.
        if (f.size() > 2 && !f[2].empty()) SetElevation(FieldInt(f, 2), why);
        if (f.size() > 3 && !f[3].empty()) SetRate(FieldInt(f, 3), why);
        // The filter value is only logged, in tenths: 25 shows as "2.50".
        if (f.size() > 5 && !f[5].empty())
            Log(why + ": dynamic filter " + std::to_string(FieldInt(f, 5) / 10.0).substr(0, 4));
    } else {
        Log(why + ": unknown command, ignored");
    }
}

// Dispatches one BINR frame by its id, where body excludes the id byte; the reason string carries
// the id and the body in hex for every handler's log line.
void ReceiverModel::HandleBinr(uint8_t id, const uint8_t* body, size_t size,
                               std::vector<Bytes>& reply) {
    char head[16];
    std::snprintf(head, sizeof head, "%02X", id);
    const BinrIn in{id,
                    {body, size},
                    std::string("rx BINR ") + head +
                        (size ? " [" + Hex(body, size) + "]" : std::string())};
    // In NMEA mode Receive still feeds every byte to the BINR framer, but only the debug-data
    // switch is acted on.
    if (Current == kProtocolNmea && id != kBinrSetDebugDataCommand) {
        Log(in.Why + ": not for an NMEA receiver, ignored");
        return;
    }
    struct Row {
        BinrCommandId Id;
        bool (ReceiverModel::*Handle)(const BinrIn&, std::vector<Bytes>&);
    };
    // Four output ids share OnBinrOutput, which looks the id up again in its own table. A handler
    // returns false when the body is too short or its sub-command is unknown, and that ends in the
    // "not understood" log.
    static constexpr Row kHandlers[] = {
        {kBinrRestartCommand, &ReceiverModel::OnBinrRestart},
        {kBinrSetPortCommand, &ReceiverModel::OnBinrPort},
        {kBinrSetDebugDataCommand, &ReceiverModel::OnBinrDebugData},
        {kBinrSetNavigationCommand, &ReceiverModel::OnBinrNavigation},
        {kBinrStopOutputCommand, &ReceiverModel::OnBinrStopOutput},
        {kBinrRequestVersionCommand, &ReceiverModel::OnBinrVersionRequest},
        {kBinrSetPvtOutputCommand, &ReceiverModel::OnBinrOutput},
        {kBinrSetHeadingOutputCommand, &ReceiverModel::OnBinrOutput},
        {kBinrRequestPortStatusCommand, &ReceiverModel::OnBinrPortStatusRequest},
        {kBinrSetSatellitesOutputCommand, &ReceiverModel::OnBinrOutput},
        {kBinrSetStatusOutputCommand, &ReceiverModel::OnBinrOutput},
        {kBinrSetParameterCommand, &ReceiverModel::OnBinrParameter},
        {kBinrSetSolutionCommand, &ReceiverModel::OnBinrSolution},
    };
    const auto row = std::find_if(std::begin(kHandlers), std::end(kHandlers),
                                  [id](const Row& r) { return r.Id == id; });
    if (row != std::end(kHandlers) && (this->*row->Handle)(in, reply)) return;
    Log(in.Why + ": not understood, ignored");
}

bool ReceiverModel::OnBinrDebugData(const BinrIn& in, std::vector<Bytes>& /*reply*/) {
    // A nonzero first body byte turns debug data on, and zero turns it off.
    SetDebug(in.At(0) != 0, in.Why);
    return true;
}

bool ReceiverModel::OnBinrVersionRequest(const BinrIn& in, std::vector<Bytes>& reply) {
    Log(in.Why + ": version request, answered with 70");
    reply.push_back(BinrEpochEncoder::VersionFrame());
    return true;
}

bool ReceiverModel::OnBinrStopOutput(const BinrIn& in, std::vector<Bytes>& /*reply*/) {
    Log(in.Why + ": periodic output off");
    // Clears every periodic BINR output bit; they return only through the set-output commands or a
    // protocol switch, which restores all of them.
    BinrOutputs = 0;
    return true;
}

// Sets or clears the single output bit that belongs to the command id, with a nonzero first body
// byte meaning on. For example, the PVT command with byte 0 clears kBinrOutPvt and leaves the
// other bits.
bool ReceiverModel::OnBinrOutput(const BinrIn& in, std::vector<Bytes>& /*reply*/) {
    struct Output {
        BinrCommandId Id;
        uint8_t Bit;      // BinrOutputBits
        const char* What; // the messages it switches
    };
    static constexpr Output kOutputs[] = {
        {kBinrSetPvtOutputCommand, kBinrOutPvt, "88 and 60"},
        {kBinrSetSatellitesOutputCommand, kBinrOutSatellites, "52"},
        {kBinrSetStatusOutputCommand, kBinrOutStatus, "93"},
        {kBinrSetHeadingOutputCommand, kBinrOutHeading, "89"},
    };
    const auto output = std::find_if(std::begin(kOutputs), std::end(kOutputs),
                                     [&](const Output& o) { return o.Id == in.Id; });
    if (output == std::end(kOutputs)) return false;
    const bool on = in.At(0) != 0;
    // The cast is needed because | and ~ promote the operands to int.
    BinrOutputs = static_cast<uint8_t>(on ? BinrOutputs | output->Bit : BinrOutputs & ~output->Bit);
    Log(in.Why + ": output of " + output->What + (on ? " on" : " off"));
    return true;
}

bool ReceiverModel::OnBinrPortStatusRequest(const BinrIn& in, std::vector<Bytes>& /*reply*/) {
    // The query is only logged; no status frame is sent back.
    Log(in.Why + ": port status query");
    return true;
}

// Body as read here: byte 0 is the port, bytes 1..4 the little-endian baud, and byte 5 the
// protocol code (2 NMEA, 5 BINR2, any other value BINR).
bool ReceiverModel::OnBinrPort(const BinrIn& in, std::vector<Bytes>& reply) {
    if (in.Body.size() < 6) return false;
    const uint8_t* body = in.Body.data();
    const uint32_t baud = le::U32(body + 1);
    const int code = body[5];
    if (baud != 0) {
        // The answer leaves at the old rate, then the receiver moves to the new one.
        Log(in.Why + ": port " + std::to_string(body[0]) + " to " + std::to_string(baud) +
            " baud, answered with 50");
        // The six body bytes are echoed back as the 50 answer, and the new rate is only staged, so
        // the answer can go out at the old speed.
        reply.push_back(BinrEpochEncoder::Frame(kBinrPortSet, Bytes(body, body + 6)));
        PendingBaud = baud;
    }
    // With baud 0 the protocol code always applies; with a new baud only codes 2 and 5 switch, so
    // code 4 with a new baud keeps the current protocol.
    if (code == 2 || code == 5 || baud == 0)
        SwitchProtocol(code == 2   ? kProtocolNmea
                       : code == 5 ? kProtocolBinr2
                                   : kProtocolBinr,
                       in.Why.c_str());
    return true;
}

bool ReceiverModel::OnBinrParameter(const BinrIn& in, std::vector<Bytes>& /*reply*/) {
    // Only logged; the parameter number and value do not affect the simulation.
    Log(in.Why + ": setting " + std::to_string(in.At(0)) + " = " + std::to_string(in.At(1)));
    return true;
}

bool ReceiverModel::OnBinrRestart(const BinrIn& in, std::vector<Bytes>& /*reply*/) {
    // A restart is accepted only when at least six bytes arrive and byte 2 is 0x21; byte 5 equal
    // to 0 means cold, and any other value means warm.
    if (in.Body.size() < 6 || in.Body[2] != 0x21) return false;
    Restart(in.Body[5] == 0, in.Why);
    return true;
}

bool ReceiverModel::OnBinrNavigation(const BinrIn& in, std::vector<Bytes>& /*reply*/) {
    // The first body byte selects the sub-command, and the checks run in order, so 03 7F is the
    // RMS setting and any other 03 sets the elevation mask.
    const std::span<const uint8_t> body = in.Body;
    if (body.size() >= 2 && body[0] == 0x02) {
        SetSystems(SystemsFromCode(body[1]), in.Why);
        // BeiDou is counted as GLONASS in the code's index: with BeiDou both are taken.
        if (body[1] >= 20) World.SetSystems(World.Systems() | kSystemGlonass);
        return true;
    }
    if (body.size() >= 5 && body[0] == 0x03 && body[1] == 0x7F) {
        Log(in.Why + ": maximum RMS " + std::to_string(le::U16(&body[3])));
        return true;
    }
    if (body.size() >= 2 && body[0] == 0x03) {
        SetElevation(body[1], in.Why);
        return true;
    }
    if (body.size() >= 5 && body[0] == 0x04) {
        // Bytes 1..4 are read as a little-endian float and shown as four characters, 2.5 as
        // "2.50".
        Log(in.Why + ": dynamic filter " + std::to_string(le::F32(&body[1])).substr(0, 4));
        return true;
    }
    return false;
}

bool ReceiverModel::OnBinrSolution(const BinrIn& in, std::vector<Bytes>& /*reply*/) {
    const std::span<const uint8_t> body = in.Body;
    if (body.size() >= 2 && body[0] == 0x02) {
        // SetRate clamps byte 1 to 1..20 Hz.
        SetRate(body[1], in.Why);
        return true;
    }
    if (body.size() >= 3 && body[0] == 0x07) {
        Log(in.Why + ": PVT options " + std::to_string(le::U16(&body[1])));
        return true;
    }
    if (body.size() >= 3 && body[0] == 0x08) {
        const uint16_t d = le::U16(&body[1]);
        // Only the two low bits of the source word count as a differential source, and the second
        // argument is the literal true on this path.
        const bool any = (d & 0x03) != 0;
        Log(in.Why + ": differential sources " + std::to_string(d) + (any ? "" : " (none)"));
        World.SetDifferential(any, true);
        return true;
    }
    return false;
}

// Handles the BINR2 set-output command: byte 1 is the message id and byte 2 the mode, each read as
// 0 when absent.
void ReceiverModel::HandleBinr2Output(std::span<const uint8_t> p, std::vector<Bytes>& reply) {
    const std::string why = "rx BINR2 [" + Hex(p.data(), p.size()) + "]";
    const uint8_t id = p.size() > 1 ? p[1] : 0;
    const uint8_t mode = p.size() > 2 ? p[2] : 0;
    char name[8];
    std::snprintf(name, sizeof name, "%02X", id);
    // The all-messages id with mode off silences everything, debug included, until any other
    // output request clears Binr2Stopped.
    if (id == kBinr2AllMessages && mode == kBinr2OutputOff) {
        Log(why + ": all output off");
        Binr2Stopped = true;
        Binr2Outputs = {false, false, false, false};
        Binr2DebugIds = 0;
        Debug = false;
        return;
    }
    // A version request is answered whatever its mode and leaves Binr2Stopped unchanged.
    if (id == kBinr2VersionMessage) {
        Log(why + ": version request, answered with C0");
        reply.push_back(Binr2EpochEncoder::VersionFrame());
        return;
    }
    const bool on = mode != 0;
    Binr2Stopped = false;
    const auto debug = std::find(kBinr2DebugMessages.begin(), kBinr2DebugMessages.end(), id);
    if (debug != kBinr2DebugMessages.end()) {
        // Each debug id gets the bit of its position in kBinr2DebugMessages, and Debug stays on
        // while any bit is set: with positions 0 and 2 on, Binr2DebugIds is 5.
        const int bit = 1 << (debug - kBinr2DebugMessages.begin());
        Binr2DebugIds = static_cast<uint8_t>(on ? Binr2DebugIds | bit : Binr2DebugIds & ~bit);
        Debug = Binr2DebugIds != 0;
        Log(why + ": debug data " + name + (on ? " on" : " off"));
        return;
    }
    switch (id) {
    case kBinr2PvtMessage:
        Binr2Outputs.Pvt = on;
        break;
    case kBinr2SatMasksMessage:
        Binr2Outputs.Masks = on;
        break;
    case kBinr2SatellitesMessage:
        Binr2Outputs.Satellites = on;
        break;
    case kBinr2TimeMessage:
        Binr2Outputs.Time = on;
        break;
    // An id with no output here is refused, though Binr2Stopped has already been cleared above.
    default:
        Log(why + ": output of " + name + " not available, ignored");
        return;
    }
    Log(why + ": output of " + name + (on ? " on" : " off"));
}

// Dispatches one BINR2 payload by its first byte; byteAt reads missing bytes as 0, and any case
// that breaks out of the switch ends in the "not understood" log.
void ReceiverModel::HandleBinr2(std::span<const uint8_t> p, std::vector<Bytes>& reply) {
    const std::string why = "rx BINR2 [" + Hex(p.data(), p.size()) + "]";
    auto byteAt = [&](size_t i) -> int { return i < p.size() ? p[i] : 0; };
    switch (p[0]) {
    case kBinr2SetOutputCommand:
        HandleBinr2Output(p, reply);
        return;
    case kBinr2SetPortCommand: {
        // Layout as read here: byte 1 is the port, byte 2 the protocol code, and bytes 3..6 the
        // little-endian baud.
        if (p.size() < 7) break;
        const int code = p[2];
        const uint32_t baud = le::U32(&p[3]);
        if (baud != 0) {
            Log(why + ": port " + std::to_string(p[1]) + " to " + std::to_string(baud) +
                " baud, answered with 80 code 2");
            // As on the BINR path, the reply is queued and the baud only staged, so the reply
            // leaves before the rate changes.
            reply.push_back(Binr2EpochEncoder::ReplyFrame(2));
            PendingBaud = baud;
        }
        // Code 2 switches to NMEA and 4 to BINR; any other code stays in BINR2 and is logged as
        // nothing to change only when no baud was given.
        if (code == 2 || code == 4)
            SwitchProtocol(code == 2 ? kProtocolNmea : kProtocolBinr, why.c_str());
        else if (baud == 0)
            Log(why + ": nothing to change");
        return;
    }
    case kBinr2RestartCommand:
        // Byte 1 equal to 0, or absent, means a cold restart.
        Restart(byteAt(1) == 0, why);
        return;
    case kBinr2SetNavigationCommand: {
        if (p.size() < 5) break;
        // Bytes 1..4 form a little-endian selector, and each known selector reads its value at a
        // fixed offset further on; an offset past the payload reads as 0.
        const uint32_t what = le::U32(&p[1]);
        if (what == 0x01) {
            const int s = byteAt(5);
            uint8_t mask = 0;
            // BINR2 system bits differ from the internal ones, with bit 0 GLONASS and bit 1 GPS:
            // 0x03 gives GPS+GLONASS and 0x0A gives GPS+Galileo.
            if (s & 0x01) mask |= kSystemGlonass;
            if (s & 0x02) mask |= kSystemGps;
            if (s & 0x04) mask |= kSystemSbas;
            if (s & 0x08) mask |= kSystemGalileo;
            if (s & 0x10) mask |= kSystemBeidou;
            SetSystems(mask, why);
            return;
        }
        if (what == 0x02) {
            SetElevation(byteAt(6), why);
            return;
        }
        if (what == 0x04) {
            // Bytes 7 and 8 form the RMS limit, low byte first.
            Log(why + ": maximum RMS " + std::to_string(byteAt(7) | (byteAt(8) << 8)));
            return;
        }
        break;
    }
    case kBinr2SetSolutionCommand: {
        if (p.size() < 5) break;
        const uint32_t what = le::U32(&p[1]);
        if (what == 0x01) {
            Log(why + ": dynamic filter " + std::to_string(byteAt(5) / 10.0).substr(0, 4));
            return;
        }
        if (what == 0x04) {
            const int period = byteAt(8) | (byteAt(9) << 8); // units of 10 ms
            // Integer division gives the rate: a period of 10 gives 10 Hz, 3 gives 33 (clamped to
            // 20 by SetRate), and a zero period gives 1 Hz.
            SetRate(period > 0 ? 100 / period : 1, why);
            return;
        }
        if (what == 0x10) {
            Log(why + ": PVT options " + std::to_string(byteAt(12) | (byteAt(13) << 8)));
            return;
        }
        if (what == 0x20) {
            const int g = byteAt(14) | (byteAt(15) << 8);
            Log(why + ": differential sources " + std::to_string(g));
            // Bits 0, 1, 3 or 4 mark a differential source, and bit 4 also sets the second flag:
            // 0x10 gives (true, true) and 0x01 gives (true, false).
            World.SetDifferential((g & 0x1B) != 0, (g & 0x10) != 0);
            return;
        }
        break;
    }
    default:
        break;
    }
    Log(why + ": not understood, ignored");
}

} // namespace veltrano::sim
