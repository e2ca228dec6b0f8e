// Free command line: text to command, key filter and look.
#include "core/control/send_line.h"

#include <string>

namespace veltrano {

namespace {

// Carriage return and backspace as key codes; FilterSendKey compares Enter before any case folding
// and backspace after it.
constexpr char kEnter = 13;
constexpr char kBackspace = 8;

// Value of a hexadecimal digit; any other character counts 0.
uint8_t Nibble(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    return 0;
}

// Upper-case letters only: FilterSendKey folds the key with Upper first, so a typed "a" still
// passes as "A".
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A leading lower-case letter marks a raw line. Anything else becomes an NMEA command, so "PORZA"
// gives "$PORZA" and "$GPGGA" stays as it is. Empty text takes the NMEA branch and becomes "$".
ReceiverCommand NmeaLine(std::string_view text) {
    ReceiverCommand c;
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        c.What = ReceiverCommand::Kind::RawText;
        c.Text = text;
    } else {
        c.What = ReceiverCommand::Kind::Nmea;
        c.Text = text.starts_with('$') ? std::string(text) : "$" + std::string(text);
    }
    return c;
}

// Pairs of characters become bytes, high nibble first: "4A1" gives 0x4A and 0x10, so identifier
// 0x4A and a one-byte body. Empty text returns a default command before bytes[0] could be read.
ReceiverCommand BinrLine(std::string_view text) {
    if (text.empty()) return {};
    // The limit counts characters, not bytes, so 255 digits make at most 128 bytes.
    if (text.size() > kBinrSendLineLength) return RefusedCommand("Command too long");
    Bytes bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const uint8_t high = Nibble(text[i]);
        const uint8_t low = i + 1 < text.size() ? Nibble(text[i + 1]) : 0;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    ReceiverCommand c;
    c.What = ReceiverCommand::Kind::Binr;
    c.BinrId = bytes[0];
    c.Body.assign(bytes.begin() + 1, bytes.end());
    return c;
}

} // namespace

size_t SendLineMaxLength(ProtocolKind protocol) {
    return protocol == kProtocolNmea ? kNmeaSendLineLength : kBinrSendLineLength;
}

// binrCrc is handed to Framed for NMEA and BINR alike. RTCM3 and BINR2 return a default command
// without building one.
ReceiverCommand SendLineCommand(ProtocolKind protocol, std::string_view text, bool binrCrc) {
    switch (protocol) {
    case kProtocolRtcm3: // a base station is never sent anything
        return {};
    case kProtocolNmea:
        return Framed(NmeaLine(text), binrCrc);
    case kProtocolBinr:
        return Framed(BinrLine(text), binrCrc);
    case kProtocolBinr2:
        break;
    }
    return {};
}

// Enter is checked before the protocol, so it never enters the text in any protocol. Outside NMEA,
// a refused key comes back with Key 0.
SendKeyAction FilterSendKey(ProtocolKind protocol, char key) {
    SendKeyAction action;
    if (key == kEnter) {
        action.Send = true;
        return action;
    }
    if (protocol == kProtocolNmea) {
        action.Accept = true;
        action.Key = key;
        return action;
    }
    const char upper = Upper(key);
    action.Accept = upper == kBackspace || IsHexDigit(upper);
    action.Key = action.Accept ? upper : char{0};
    return action;
}

// An odd BINR digit count turns sending off and the text red: 3 digits give {false, true}, 4 give
// {true, false}. Protocols other than BINR and BINR2 get the default look.
SendLineLook LookOfSendLine(ProtocolKind protocol, size_t length) {
    switch (protocol) {
    case kProtocolBinr: {
        const bool whole = length % 2 == 0;
        return {whole, !whole};
    }
    case kProtocolBinr2:
        return {false, false};
    default:
        return {true, false};
    }
}

} // namespace veltrano
