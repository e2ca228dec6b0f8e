// The control panel's free command line: what its text sends in each protocol, which keys it
// takes, and how it looks while a BINR message is typed in hexadecimal.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/app/protocol_kind.h"
#include "core/control/receiver_command.h"

namespace veltrano {

// Longest NMEA command line: with the "$" put in front, "*XX" CR LF and the terminating zero it
// must fit the 80-byte command buffer.
inline constexpr size_t kNmeaSendLineLength = kNmeaSendBufferSize - 7;
// Longest hexadecimal line of a BINR message (identifier and body, two digits a byte).
inline constexpr size_t kBinrSendLineLength = 255;

// Characters the line takes in `protocol`.
size_t SendLineMaxLength(ProtocolKind protocol);

// What the send button sends for `text`:
// - NMEA: text starting with "$" as an NMEA command; text starting with a lower-case letter as
//   a raw line (CR LF only); anything else with "$" put in front, as an NMEA command.
// - BINR: pairs of hexadecimal digits, the first the message identifier, the rest the body;
//   a character that is no hexadecimal digit, and the missing last digit of an odd count,
//   counts 0. Empty text sends nothing.
// - BINR2: nothing.
// Text too long for its send buffer is refused, never cut.
ReceiverCommand SendLineCommand(ProtocolKind protocol, std::string_view text, bool binrCrc = true);

// A key typed into the line.
struct SendKeyAction {
    bool Send = false;   // Enter: send the line
    bool Accept = false; // the key goes into the text
    char Key = 0;        // the key as it goes in
};

// NMEA takes every key; BINR and BINR2 take hexadecimal digits (lower-case letters turned to
// upper case) and backspace (8). Enter (13) sends and goes into no text.
SendKeyAction FilterSendKey(ProtocolKind protocol, char key);

// The send button and the text colour for a line of `length` characters: a BINR line can be
// sent when it holds whole bytes (an even count of digits), and shows red while a digit is
// missing. BINR2 has no free command, so its button stays off.
struct SendLineLook {
    bool SendEnabled = true;
    bool Red = false;
};
SendLineLook LookOfSendLine(ProtocolKind protocol, size_t length);

} // namespace veltrano
