// CRC-16/XMODEM and the command frame builders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/protocols/crc16.h"
#include "core/protocols/frame_builder.h"

namespace veltrano {
namespace {

// 0x31C3 is the standard CRC-16/XMODEM check value for the ASCII digits 1 to 9; passing the
// running CRC as the third argument over pieces of 4, 1 and 4 bytes must give the same value.
TEST(Crc16Test, KnownAnswerWholeAndInPieces) {
    const std::string text = "123456789";
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    EXPECT_EQ(Crc16(data, text.size()), 0x31C3);
    uint16_t crc = Crc16(data, 4);
    crc = Crc16(data + 4, 1, crc);
    crc = Crc16(data + 5, 4, crc);
    EXPECT_EQ(crc, 0x31C3);
}

// The eight-bytes-per-step path must agree with byte steps for every length and alignment.
TEST(Crc16Test, SlicedStepsAgreeWithByteSteps) {
    // 300 bytes taken from the top byte of a linear congruential step, so the data is the same on
    // every run.
    std::vector<uint8_t> data(300);
    uint32_t x = 12345;
    for (uint8_t& b : data)
        b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    // Starts 0 to 8 cover every alignment modulo 8, and sizes step by 7, which is coprime with 8,
    // so lengths hit every remainder, 0 included. The non-zero start 0x1D0F checks that the seed
    // is carried through both paths.
    for (size_t start = 0; start < 9; ++start) {
        for (size_t size = 0; size + start <= data.size(); size += 7) {
            uint16_t bytewise = 0x1D0F;
            for (size_t i = 0; i < size; ++i)
                bytewise = Crc16Update(bytewise, data[start + i]);
            ASSERT_EQ(Crc16(data.data() + start, size, 0x1D0F), bytewise) << start << " " << size;
        }
    }
}

// Entry i is the CRC of byte i: entry 1 is the polynomial 0x1021, entry 2 is its shift 0x2042, and
// entry 3 is their XOR 0x3063.
TEST(Crc16Test, TableStartsWithPolynomialMultiples) {
    EXPECT_EQ(kCrc16Table[0], 0x0000);
    EXPECT_EQ(kCrc16Table[1], 0x1021);
    EXPECT_EQ(kCrc16Table[2], 0x2042);
    EXPECT_EQ(kCrc16Table[3], 0x3063);
    EXPECT_EQ(kCrc16Table[255], 0x1EF0);
}

// The 0x10 body byte is doubled on the wire, and the CRC is taken over the ID and both copies; the
// trailer is DLE 0xFF, then the CRC low byte first, then DLE ETX.
TEST(FrameBuilderTest, BinrStuffsBodyAndCrcCoversBothStuffedBytes) {
    const uint8_t body[] = {0x10};
    const auto frame = BuildBinrFrame(0x0C, body);
    ASSERT_TRUE(frame.has_value());
    const uint8_t covered[] = {0x0C, 0x10, 0x10};
    const uint16_t crc = Crc16(covered, 3);
    const Bytes expected = {0x10,
                            0x0C,
                            0x10,
                            0x10,
                            0x10,
                            0xFF,
                            static_cast<uint8_t>(crc & 0xFF),
                            static_cast<uint8_t>(crc >> 8),
                            0x10,
                            0x03};
    EXPECT_EQ(*frame, expected);
}

// With withCrc false the frame is only DLE, ID, body, DLE ETX.
TEST(FrameBuilderTest, BinrWithoutTrailer) {
    const uint8_t body[] = {0x01, 0x02};
    EXPECT_EQ(*BuildBinrFrame(0x0B, body, false), (Bytes{0x10, 0x0B, 0x01, 0x02, 0x10, 0x03}));
}

// Sync A5 5A B5 5B, the payload length as two little-endian bytes, the payload, then the CRC of
// the payload alone with the low byte first: 4 + 2 + 2 + 2 = 10 bytes.
TEST(FrameBuilderTest, Binr2FrameHasSyncLengthPayloadCrc) {
    const uint8_t payload[] = {0xC0, 0x01};
    const auto frame = BuildBinr2Frame(payload);
    ASSERT_TRUE(frame.has_value());
    ASSERT_EQ(frame->size(), 10u);
    const uint16_t crc = Crc16(payload, 2);
    EXPECT_EQ(*frame, (Bytes{0xA5, 0x5A, 0xB5, 0x5B, 0x02, 0x00, 0xC0, 0x01,
                             static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)}));
}

// The checksum is the XOR of the characters after '$', written as two upper-case hex digits after
// '*' and followed by CR LF.
TEST(FrameBuilderTest, NmeaCommandGetsUpperCaseChecksumAndCrLf) {
    // P ^ O ^ V ^ E ^ R = 0x5E
    EXPECT_EQ(*BuildNmeaCommand("$POVER"),
              (Bytes{'$', 'P', 'O', 'V', 'E', 'R', '*', '5', 'E', '\r', '\n'}));
    const auto restart = BuildNmeaCommand("$PORST,F");
    ASSERT_TRUE(restart.has_value());
    const std::string text(restart->begin(), restart->end());
    EXPECT_EQ(text.substr(0, 9), "$PORST,F*");
    EXPECT_EQ(text.substr(11), "\r\n");
    // NmeaChecksum takes the text with its leading '$' and must agree with what the builder wrote.
    EXPECT_EQ(std::stoi(text.substr(9, 2), nullptr, 16), NmeaChecksum("$PORST,F"));
    // Raw text only gains CR LF, with no checksum.
    EXPECT_EQ(*BuildRawText("abc"), (Bytes{'a', 'b', 'c', '\r', '\n'}));
}

// A command that would not fit its send buffer is refused whole, never cut.
TEST(FrameBuilderTest, CommandsThatDoNotFitAreRefused) {
    const std::string nmeaFits = "$" + std::string(73, 'A'); // 74 + "*XX\r\n" + zero = 80
    EXPECT_TRUE(BuildNmeaCommand(nmeaFits).has_value());
    EXPECT_FALSE(BuildNmeaCommand(nmeaFits + "A").has_value());
    // Raw text fits the same 80 bytes: 77 characters + CR LF + zero.
    EXPECT_TRUE(BuildRawText(std::string(77, 'a')).has_value());
    EXPECT_FALSE(BuildRawText(std::string(78, 'a')).has_value());

    const Bytes plain124(124, 0x01); // 2 + 124 + 4 + 2 = 132
    EXPECT_TRUE(BuildBinrFrame(0x0C, plain124).has_value());
    EXPECT_FALSE(BuildBinrFrame(0x0C, Bytes(125, 0x01)).has_value());
    // Each 0x10 counts twice once stuffed: 62 of them make 124 bytes and fit, while 63 make 126
    // and do not.
    EXPECT_TRUE(BuildBinrFrame(0x0C, Bytes(62, 0x10)).has_value()); // stuffing counts
    EXPECT_FALSE(BuildBinrFrame(0x0C, Bytes(63, 0x10)).has_value());
    // 0x03, 0x10 and 0xFF are the bytes that follow DLE as frame marks, so none of them may be an
    // ID.
    for (const uint8_t badId : {0x03, 0x10, 0xFF})
        EXPECT_FALSE(BuildBinrFrame(badId, Bytes{}).has_value()) << int(badId);

    // A BINR2 payload fits up to 128 bytes; 129 bytes and an empty payload are refused.
    Bytes payload(128, 0x01);
    EXPECT_TRUE(BuildBinr2Frame(payload).has_value());
    payload.push_back(0x01);
    EXPECT_FALSE(BuildBinr2Frame(payload).has_value());
    EXPECT_FALSE(BuildBinr2Frame(Bytes{}).has_value());
    EXPECT_FALSE(BuildBinr2Frame(Bytes{0x00, 0x01}).has_value());
}

} // namespace
} // namespace veltrano
