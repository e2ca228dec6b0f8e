// Framing of outgoing bytes for the three protocols.
#include "core/protocols/frame_builder.h"

#include "core/protocols/crc16.h"

namespace veltrano {

namespace {
constexpr uint8_t kDle = 0x10;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kCrcMark = 0xFF;
constexpr char kHex[] = "0123456789ABCDEF";
} // namespace

// Room for the worst case, every body byte stuffed, plus 8 bytes: the opening DLE, the ID, the
// four-byte trailer and the closing DLE ETX.
void AppendBinrFrame(Bytes& out, uint8_t id, std::span<const uint8_t> body, bool withCrc) {
    out.reserve(out.size() + 2 * body.size() + 8);
    out.push_back(kDle);
    // The CRC starts at the ID; the opening DLE is not covered, and neither is the trailer.
    uint16_t crc = Crc16Update(0, id);
    out.push_back(id);
    for (const uint8_t b : body) {
        out.push_back(b);
        crc = Crc16Update(crc, b);
        if (b == kDle) { // stuffed, and the CRC covers both bytes as sent
            out.push_back(b);
            crc = Crc16Update(crc, b);
        }
    }
    if (withCrc) {
        out.push_back(kDle);
        out.push_back(kCrcMark);
        // The CRC goes low byte first, and its two bytes are sent as they are, without stuffing.
        out.push_back(static_cast<uint8_t>(crc & 0xFF));
        out.push_back(static_cast<uint8_t>(crc >> 8));
    }
    out.push_back(kDle);
    out.push_back(kEtx);
}

void AppendBinr2Frame(Bytes& out, std::span<const uint8_t> payload) {
    // The 16-bit cast holds because BuildBinr2Frame limits the payload to 128 bytes;
    // AppendBinr2Frame alone does not check this.
    const auto length = static_cast<uint16_t>(payload.size());
    // The CRC covers only the payload, not the sync word or the length.
    const uint16_t crc = Crc16(payload.data(), payload.size());
    out.insert(out.end(), {0xA5, 0x5A, 0xB5, 0x5B, static_cast<uint8_t>(length & 0xFF),
                           static_cast<uint8_t>(length >> 8)});
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(static_cast<uint8_t>(crc & 0xFF));
    out.push_back(static_cast<uint8_t>(crc >> 8));
}

std::optional<Bytes> BuildBinrFrame(uint8_t id, std::span<const uint8_t> body, bool withCrc) {
    // Right after the opening DLE, these IDs would read as a stuffed DLE, the end mark or the CRC
    // mark.
    if (id == kEtx || id == kDle || id == kCrcMark) return std::nullopt;
    Bytes frame;
    AppendBinrFrame(frame, id, body, withCrc);
    // The size is checked after framing because stuffing makes it depend on the body. With CRC, 62
    // body bytes of 0x10 give 2+124+4+2 = 132 and fit, while 63 give 134 and are refused.
    if (frame.size() > kBinrSendBufferSize) return std::nullopt;
    return frame;
}

std::optional<Bytes> BuildBinr2Frame(std::span<const uint8_t> payload) {
    // payload[0] is the ID; 128 + 8 = 136 is the largest payload that fits.
    if (payload.empty() || payload[0] == 0 || payload.size() + 8 > kBinr2SendBufferSize)
        return std::nullopt;
    Bytes frame;
    AppendBinr2Frame(frame, payload);
    return frame;
}

uint8_t NmeaChecksum(std::string_view text) {
    uint8_t sum = 0;
    // The loop starts at index 1 to skip '$'; the text must not already hold '*'.
    for (size_t i = 1; i < text.size(); ++i)
        sum ^= static_cast<uint8_t>(text[i]);
    return sum;
}

std::optional<Bytes> BuildNmeaCommand(std::string_view text) {
    // "*XX\r\n" and the buffer's terminating zero must fit with the text.
    if (text.size() + 5 + 1 > kNmeaSendBufferSize) return std::nullopt;
    const uint8_t sum = NmeaChecksum(text);
    Bytes frame(text.begin(), text.end());
    // The checksum is written in upper-case hex, high nibble first.
    frame.insert(frame.end(), {'*', static_cast<uint8_t>(kHex[sum >> 4]),
                               static_cast<uint8_t>(kHex[sum & 0xF]), '\r', '\n'});
    return frame;
}

std::optional<Bytes> BuildRawText(std::string_view text) {
    if (text.size() + 2 + 1 > kNmeaSendBufferSize) return std::nullopt;
    Bytes frame(text.begin(), text.end());
    frame.insert(frame.end(), {'\r', '\n'});
    return frame;
}

} // namespace veltrano
