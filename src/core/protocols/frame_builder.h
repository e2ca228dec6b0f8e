// Framing of outgoing bytes: BINR (DLE stuffed), BINR2 (sync word + length + CRC),
// NMEA commands ("*" + checksum + CR LF) and raw text lines (CR LF).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace veltrano {

using Bytes = std::vector<uint8_t>;

// Room of the command send buffers. A command that would not fit is refused, never cut.
inline constexpr size_t kNmeaSendBufferSize = 80; // text buffer, zero terminator included
inline constexpr size_t kBinrSendBufferSize = 132;
inline constexpr size_t kBinr2SendBufferSize = 136;

// Stream framing without a size limit (receivers send frames of up to 8191 bytes).
void AppendBinrFrame(Bytes& out, uint8_t id, std::span<const uint8_t> body, bool withCrc);
void AppendBinr2Frame(Bytes& out, std::span<const uint8_t> payload);

// Command frames as the program sends them; std::nullopt when the frame would not fit its
// send buffer or cannot be framed (BINR ID 0x03, 0x10 or 0xFF; empty BINR2 payload or ID 0).
std::optional<Bytes> BuildBinrFrame(uint8_t id, std::span<const uint8_t> body, bool withCrc = true);
std::optional<Bytes> BuildBinr2Frame(std::span<const uint8_t> payload);
std::optional<Bytes> BuildNmeaCommand(std::string_view text); // "$POVER" -> "$POVER*XX\r\n"
std::optional<Bytes> BuildRawText(std::string_view text);     // text + "\r\n"

// XOR of the characters between '$' (first character, skipped) and the end of `text`.
uint8_t NmeaChecksum(std::string_view text);

} // namespace veltrano
