// RTCM 3 framing, scanning and message 1005.
#include "core/rtcm/rtcm3.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace veltrano {

namespace {

// Frames and scans RTCM 3 byte streams and encodes and decodes station position messages.
// AppendRtcm3Frame wraps a payload in preamble, 10-bit length and CRC-24Q. Rtcm3Scanner does the
// reverse on chunks fed in any size: it buffers from the first preamble and hands each complete
// frame to a callback with its stream offset and CRC result. The bit writer and reader pack fields
// most significant bit first for EncodeRtcm1005 and DecodeRtcmStation.
constexpr uint32_t kCrc24qPoly = 0x864CFB; // 0x1864CFB without its x^24 term

// Entry i is the 24-bit remainder of byte i shifted in most significant bit first.
constexpr std::array<uint32_t, 256> MakeCrc24qTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 16;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x800000) ? (crc << 1) ^ kCrc24qPoly : crc << 1;
        table[i] = crc & 0xFFFFFF;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrc24qTable = MakeCrc24qTable();

uint16_t PayloadLength(const uint8_t* header) {
    return static_cast<uint16_t>(((header[1] & 0x03) << 8) | header[2]);
}

} // namespace

uint32_t Crc24q(std::span<const uint8_t> data, uint32_t crc) {
    for (const uint8_t b : data)
        crc = ((crc << 8) ^ kCrc24qTable[((crc >> 16) ^ b) & 0xFF]) & 0xFFFFFF;
    return crc;
}

bool AppendRtcm3Frame(std::vector<uint8_t>& out, std::span<const uint8_t> payload) {
    // A payload too long for the 10-bit length appends nothing and returns false.
    if (payload.size() > kRtcm3MaxPayload) return false;
    const size_t start = out.size();
    out.push_back(kRtcm3Preamble);
    out.push_back(static_cast<uint8_t>(payload.size() >> 8)); // 6 reserved zero bits
    out.push_back(static_cast<uint8_t>(payload.size() & 0xFF));
    out.insert(out.end(), payload.begin(), payload.end());
    // The CRC covers this frame's header and payload only, not earlier content of out.
    const uint32_t crc = Crc24q(std::span<const uint8_t>(out).subspan(start));
    out.push_back(static_cast<uint8_t>(crc >> 16));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    out.push_back(static_cast<uint8_t>(crc));
    return true;
}

void Rtcm3Scanner::Reset() {
    Buffer.clear();
    // Offsets keep counting the whole stream after a reset, since Consumed is not cleared.
    BufferOffset = Consumed;
}

void Rtcm3Scanner::Feed(std::span<const uint8_t> bytes, const Sink& onFrame) {
    const uint64_t chunkStart = Consumed;
    // Consumed counts every byte ever fed, so frame offsets are positions in the whole stream.
    Consumed += bytes.size();
    if (Buffer.empty()) {
        // Garbage between frames is skipped in one search, not a byte at a time.
        const auto preamble = std::find(bytes.begin(), bytes.end(), kRtcm3Preamble);
        if (preamble == bytes.end()) return;
        // For example, a chunk starting at 100 with the preamble at index 3 puts the buffer at
        // offset 103.
        BufferOffset = chunkStart + static_cast<uint64_t>(preamble - bytes.begin());
        bytes = bytes.subspan(static_cast<size_t>(preamble - bytes.begin()));
    }
    Buffer.insert(Buffer.end(), bytes.begin(), bytes.end());
    Drain(onFrame);
}

void Rtcm3Scanner::Drop(size_t count) {
    Buffer.erase(Buffer.begin(), Buffer.begin() + static_cast<std::ptrdiff_t>(count));
    // BufferOffset always follows the stream position of the first buffered byte.
    BufferOffset += count;
    // The rest may start with garbage: skip to the next preamble candidate.
    size_t skip = 0;
    while (skip < Buffer.size() && Buffer[skip] != kRtcm3Preamble)
        ++skip;
    Buffer.erase(Buffer.begin(), Buffer.begin() + static_cast<std::ptrdiff_t>(skip));
    BufferOffset += skip;
}

void Rtcm3Scanner::Drain(const Sink& onFrame) {
    // The header is needed before the length can be read.
    while (Buffer.size() >= kRtcm3HeaderSize) {
        if ((Buffer[1] & 0xFC) != 0) { // reserved bits set: not a preamble
            Drop(1);
            continue;
        }
        const uint16_t length = PayloadLength(Buffer.data());
        const size_t total = kRtcm3HeaderSize + length + kRtcm3CrcSize;
        // An incomplete frame stays buffered until more bytes arrive.
        if (Buffer.size() < total) return;
        const std::span<const uint8_t> covered(Buffer.data(), kRtcm3HeaderSize + length);
        const uint8_t* crcBytes = Buffer.data() + kRtcm3HeaderSize + length;
        const uint32_t stated =
            (uint32_t{crcBytes[0]} << 16) | (uint32_t{crcBytes[1]} << 8) | uint32_t{crcBytes[2]};
        Rtcm3Frame frame;
        frame.Length = length;
        frame.CrcGood = Crc24q(covered) == stated;
        frame.Offset = BufferOffset;
        // Payload points into Buffer and is valid only during onFrame, as Drop erases it
        // afterwards.
        frame.Payload = covered.subspan(kRtcm3HeaderSize);
        if (length >= 2)
            frame.MessageType = static_cast<uint16_t>((Buffer[3] << 4) | (Buffer[4] >> 4));
        onFrame(frame);
        // A bad CRC drops only the preamble byte, so a real frame starting inside the false one is
        // still found.
        Drop(frame.CrcGood ? total : 1);
    }
}

void Rtcm3BitWriter::Put(uint64_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        // A new byte is started on each byte boundary; bits fill from the most significant end.
        if (BitCount % 8 == 0) Data.push_back(0);
        if ((value >> i) & 1U) Data.back() |= static_cast<uint8_t>(0x80U >> (BitCount % 8));
        ++BitCount;
    }
}

void Rtcm3BitWriter::PutSigned(int64_t value, int bits) {
    Put(static_cast<uint64_t>(value), bits); // the low bits are the two's complement form
}

uint64_t Rtcm3BitReader::Get(int bits) {
    // Reading past the end sets Good false and returns 0 without moving Position.
    if (Position + static_cast<size_t>(bits) > Data.size() * 8) {
        Good = false;
        return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < bits; ++i, ++Position)
        value = (value << 1) | ((Data[Position / 8] >> (7 - Position % 8)) & 1U);
    return value;
}

int64_t Rtcm3BitReader::GetSigned(int bits) {
    const uint64_t raw = Get(bits);
    const uint64_t sign = uint64_t{1} << (bits - 1);
    // Sign extension: for 4 bits, raw 15 gives 15^8 − 8 = −1, and raw 7 gives 15 − 8 = 7.
    return static_cast<int64_t>(raw ^ sign) - static_cast<int64_t>(sign);
}

std::vector<uint8_t> EncodeRtcm1005(const Rtcm1005& m) {
    Rtcm3BitWriter w;
    // Field order and widths of the 1005 layout; DecodeRtcmStation reads them back in the same
    // order.
    w.Put(1005, 12);
    w.Put(m.StationId, 12);
    w.Put(m.ItrfYear, 6);
    w.Put(m.Gps, 1);
    w.Put(m.Glonass, 1);
    w.Put(m.Galileo, 1);
    w.Put(m.ReferenceStation, 1);
    w.PutSigned(m.X, 38);
    w.Put(m.SingleOscillator, 1);
    w.Put(0, 1); // reserved
    w.PutSigned(m.Y, 38);
    w.Put(m.QuarterCycle, 2);
    w.PutSigned(m.Z, 38);
    return w.Bytes();
}

std::optional<Rtcm1005> DecodeRtcm1005(std::span<const uint8_t> payload) {
    // A separate reader peeks at the type; an empty payload is refused before that read.
    if (payload.empty() || Rtcm3BitReader(payload).Get(12) != 1005) return std::nullopt;
    return DecodeRtcmStation(payload);
}

std::optional<Rtcm1005> DecodeRtcmStation(std::span<const uint8_t> payload) {
    Rtcm3BitReader r(payload);
    const uint64_t type = r.Get(12);
    if (type != 1005 && type != 1006) return std::nullopt;
    Rtcm1005 m;
    m.StationId = static_cast<uint16_t>(r.Get(12));
    m.ItrfYear = static_cast<uint8_t>(r.Get(6));
    m.Gps = r.Get(1) != 0;
    m.Glonass = r.Get(1) != 0;
    m.Galileo = r.Get(1) != 0;
    m.ReferenceStation = r.Get(1) != 0;
    m.X = r.GetSigned(38);
    m.SingleOscillator = r.Get(1) != 0;
    r.Get(1);
    m.Y = r.GetSigned(38);
    m.QuarterCycle = static_cast<uint8_t>(r.Get(2));
    m.Z = r.GetSigned(38);
    // 1006 carries 16 more bits; they are read so a truncated message fails, then discarded.
    if (type == 1006) r.Get(16); // antenna height: only a whole message counts
    if (!r.Ok()) return std::nullopt;
    return m;
}

// Units of 0.1 mm: 1.23456 m gives 12346.
int64_t Rtcm1005Units(double metres) {
    return std::llround(metres * 10000.0);
}

} // namespace veltrano
