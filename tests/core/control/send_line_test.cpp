// The free command line: NMEA, raw and hexadecimal BINR texts, the length limits that keep a
// command inside its send buffer, the key filter and the look of a half-typed BINR byte.
#include "core/control/send_line.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrano {
namespace {

using Kind = ReceiverCommand::Kind;

// Turns a text into the byte vector a command frame is held in, so expected frames can be written
// as string literals.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The two hex digits after '*' are the XOR of every character between '$' and '*'. For "PORST,W"
// the bytes 0x50 0x4F 0x52 0x53 0x54 0x2C 0x57 fold to 0x31, and an empty line folds nothing,
// giving 00. The lower-case line is not made a sentence and goes out as typed with only CR LF
// added, while a leading digit still makes a sentence.
TEST(SendLineTest, NmeaTexts) {
    const struct {
        const char* Legend;
        std::string Line;
        Kind What;
        std::string Frame;
    } kCases[] = {
        {"dollar put in front", "PORST,W", Kind::Nmea, "$PORST,W*31\r\n"},
        {"dollar typed", "$PORST,W", Kind::Nmea, "$PORST,W*31\r\n"},
        {"lower case goes raw", "porst,w", Kind::RawText, "porst,w\r\n"},
        {"digit first is a sentence", "1abc", Kind::Nmea, "$1abc*51\r\n"},
        {"empty line is a bare dollar", "", Kind::Nmea, "$*00\r\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        const ReceiverCommand command = SendLineCommand(kProtocolNmea, c.Line);
        EXPECT_EQ(command.What, c.What);
        EXPECT_EQ(command.Frame, Text(c.Frame));
    }
}

TEST(SendLineTest, NmeaLineOfTheEditsLengthFitsTheBufferOneMoreDoesNot) {
    const std::string longest(kNmeaSendLineLength, 'A');
    const ReceiverCommand fits = SendLineCommand(kProtocolNmea, longest);
    ASSERT_EQ(fits.What, Kind::Nmea);
    // "$", the text, "*XX" and CR LF, with room left for the buffer's terminating zero.
    EXPECT_EQ(fits.Frame.size() + 1, kNmeaSendBufferSize);
    // The length the line editor is limited to is the same constant the command builder checks
    // against.
    EXPECT_EQ(SendLineMaxLength(kProtocolNmea), kNmeaSendLineLength);

    // One character over the limit and far over it are refused alike, with an empty frame and the
    // refusal text, so nothing partial is sent.
    for (const std::string& over : {longest + "A", std::string(79, 'A'), std::string(300, 'b')}) {
        SCOPED_TRACE(over.size());
        const ReceiverCommand refused = SendLineCommand(kProtocolNmea, over);
        EXPECT_EQ(refused.What, Kind::None);
        EXPECT_TRUE(refused.Frame.empty());
        EXPECT_EQ(refused.Refusal, "Command too long");
    }
}

// Digits are read in pairs, the first pair being the message identifier and the rest the body. An
// odd count gets 0 as its last digit, so "D7021" is D7 02 10. A character that is no hex digit
// counts as 0, so "1BZ9G!" gives 1B, then Z9 as 09 and G! as 00. Lower-case digits read like
// upper-case ones.
TEST(SendLineTest, BinrHexTexts) {
    const struct {
        const char* Legend;
        std::string Line;
        uint8_t Id;
        Bytes Body;
    } kCases[] = {
        {"identifier alone", "0E", 0x0E, {}},
        {"odd count: the missing digit is 0", "A", 0xA0, {}},
        {"identifier and body", "0D020A", 0x0D, {0x02, 0x0A}},
        {"odd count with body", "D7021", 0xD7, {0x02, 0x10}},
        {"no hex digit counts 0", "1BZ9G!", 0x1B, {0x09, 0x00}},
        {"pasted lower case", "0c01", 0x0C, {0x01}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        const ReceiverCommand command = SendLineCommand(kProtocolBinr, c.Line);
        ASSERT_EQ(command.What, Kind::Binr);
        EXPECT_EQ(command.BinrId, c.Id);
        EXPECT_EQ(command.Body, c.Body);
        // Only that a frame is built is checked here; its bytes are not compared.
        EXPECT_FALSE(command.Frame.empty());
    }
}

TEST(SendLineTest, BinrLinesThatSendNothing) {
    // An empty line is no error: nothing is sent and no refusal text is set.
    const ReceiverCommand empty = SendLineCommand(kProtocolBinr, "");
    EXPECT_EQ(empty.What, Kind::None);
    EXPECT_TRUE(empty.Refusal.empty());

    const ReceiverCommand overLimit =
        SendLineCommand(kProtocolBinr, std::string(kBinrSendLineLength + 1, '1'));
    EXPECT_EQ(overLimit.What, Kind::None);
    EXPECT_EQ(overLimit.Refusal, "Command too long");

    // Within the line's 255 digits, but a frame beyond the 132-byte send buffer.
    const ReceiverCommand overBuffer =
        SendLineCommand(kProtocolBinr, std::string(kBinrSendLineLength, '1'));
    // The finished frame is measured as well as the digit count, so a line within the digit limit
    // can still be refused.
    EXPECT_EQ(overBuffer.What, Kind::None);
    EXPECT_EQ(overBuffer.Refusal, "Command too long");

    // Framing marks cannot be identifiers.
    const ReceiverCommand dle = SendLineCommand(kProtocolBinr, "1001");
    EXPECT_EQ(dle.What, Kind::None);
    // The refusal names the refused identifier in hexadecimal.
    EXPECT_EQ(dle.Refusal, "Message 10 cannot be sent");
}

// The BINR2 protocol gets no free command, even for a well-formed hex line.
TEST(SendLineTest, Binr2LineSendsNothing) {
    const ReceiverCommand command = SendLineCommand(kProtocolBinr2, "0600");
    EXPECT_EQ(command.What, Kind::None);
    EXPECT_TRUE(command.Frame.empty());
}

// Send marks a key that sends the line, Accept one that goes into it, and Goes is the character
// entered, 0 when none is. Under BINR only hex digits and backspace pass, with letters raised to
// upper case. NMEA takes any key as typed. Enter sends under either protocol and is not itself
// entered.
TEST(SendLineTest, KeyFilter) {
    const struct {
        const char* Legend;
        ProtocolKind Protocol;
        char Key;
        bool Send;
        bool Accept;
        char Goes;
    } kCases[] = {
        {"NMEA takes anything", kProtocolNmea, ',', false, true, ','},
        {"NMEA keeps lower case", kProtocolNmea, 'p', false, true, 'p'},
        {"NMEA Enter sends", kProtocolNmea, 13, true, false, 0},
        {"BINR digit", kProtocolBinr, '7', false, true, '7'},
        {"BINR letter to upper case", kProtocolBinr, 'e', false, true, 'E'},
        {"BINR upper-case letter", kProtocolBinr, 'F', false, true, 'F'},
        {"BINR backspace", kProtocolBinr, 8, false, true, 8},
        {"BINR no hex letter", kProtocolBinr, 'g', false, false, 0},
        {"BINR blank", kProtocolBinr, ' ', false, false, 0},
        {"BINR Enter sends", kProtocolBinr, 13, true, false, 0},
        {"BINR2 filters as BINR", kProtocolBinr2, 'x', false, false, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        const SendKeyAction action = FilterSendKey(c.Protocol, c.Key);
        EXPECT_EQ(action.Send, c.Send);
        EXPECT_EQ(action.Accept, c.Accept);
        EXPECT_EQ(action.Key, c.Goes);
    }
}

// The second argument is the count of typed characters. Under BINR an odd count leaves a half
// byte, which turns the line red and disables sending, while an empty or even line can be sent.
// NMEA stays uncoloured and sendable at an odd count, and BINR2 does not enable sending even at an
// even count.
TEST(SendLineTest, LookFollowsWholeBytes) {
    EXPECT_TRUE(LookOfSendLine(kProtocolBinr, 0).SendEnabled);
    EXPECT_FALSE(LookOfSendLine(kProtocolBinr, 0).Red);
    EXPECT_FALSE(LookOfSendLine(kProtocolBinr, 3).SendEnabled);
    EXPECT_TRUE(LookOfSendLine(kProtocolBinr, 3).Red);
    EXPECT_TRUE(LookOfSendLine(kProtocolBinr, 4).SendEnabled);
    EXPECT_TRUE(LookOfSendLine(kProtocolNmea, 3).SendEnabled);
    EXPECT_FALSE(LookOfSendLine(kProtocolNmea, 3).Red);
    EXPECT_FALSE(LookOfSendLine(kProtocolBinr2, 2).SendEnabled);
}

} // namespace
} // namespace veltrano
