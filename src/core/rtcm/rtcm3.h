// RTCM 3 transport: CRC-24Q, frame building, a streaming frame scanner, the bit fields
// RTCM messages are packed in, and the stationary reference station message 1005.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace veltrano {

inline constexpr uint8_t kRtcm3Preamble = 0xD3;
inline constexpr size_t kRtcm3MaxPayload = 1023;
inline constexpr size_t kRtcm3HeaderSize = 3;
inline constexpr size_t kRtcm3CrcSize = 3;
inline constexpr size_t kRtcm3MaxFrame = kRtcm3HeaderSize + kRtcm3MaxPayload + kRtcm3CrcSize;

// CRC-24Q (poly 0x1864CFB, init 0, no reflection): `crc` carries a running value over pieces.
uint32_t Crc24q(std::span<const uint8_t> data, uint32_t crc = 0);

// Appends preamble, length, payload and CRC to `out`; false (nothing appended) when the
// payload is longer than a frame can carry.
bool AppendRtcm3Frame(std::vector<uint8_t>& out, std::span<const uint8_t> payload);

struct Rtcm3Frame {
    uint16_t MessageType = 0; // first 12 bits of the payload, 0 for an empty payload
    uint16_t Length = 0;      // payload bytes
    bool CrcGood = false;
    uint64_t Offset = 0;              // stream position of the preamble byte
    std::span<const uint8_t> Payload; // valid only during the callback
};

// Finds frames in a byte stream fed in pieces of any size. A frame with a bad CRC is reported,
// then the search goes on from the byte after its preamble, so a false preamble in garbage
// costs no real frame. Holds at most one frame's bytes.
class Rtcm3Scanner {
public:
    using Sink = std::function<void(const Rtcm3Frame&)>;

    Rtcm3Scanner() { Buffer.reserve(kRtcm3MaxFrame); }
    void Feed(std::span<const uint8_t> bytes, const Sink& onFrame);
    void Reset();
    // Bytes fed since the last reset: the stream position the next piece starts at.
    uint64_t Fed() const { return Consumed; }

private:
    void Drain(const Sink& onFrame);
    void Drop(size_t count);

    std::vector<uint8_t> Buffer; // from a candidate preamble on
    uint64_t BufferOffset = 0;   // stream position of Buffer[0]
    uint64_t Consumed = 0;       // bytes fed so far
};

// MSB-first bit packing as RTCM 3 payloads use it.
class Rtcm3BitWriter {
public:
    void Put(uint64_t value, int bits);
    void PutSigned(int64_t value, int bits); // two's complement in `bits`
    // The bytes so far, the last one padded with zero bits.
    const std::vector<uint8_t>& Bytes() const { return Data; }

private:
    std::vector<uint8_t> Data;
    size_t BitCount = 0;
};

class Rtcm3BitReader {
public:
    explicit Rtcm3BitReader(std::span<const uint8_t> data) : Data(data) {}
    // Reading past the end yields 0 and clears Ok().
    uint64_t Get(int bits);
    int64_t GetSigned(int bits);
    bool Ok() const { return Good; }

private:
    std::span<const uint8_t> Data;
    size_t Position = 0;
    bool Good = true;
};

// Message 1005: the antenna reference point of a stationary reference station.
struct Rtcm1005 {
    uint16_t StationId = 0; // 12 bits
    uint8_t ItrfYear = 0;   // 6 bits
    bool Gps = false;
    bool Glonass = false;
    bool Galileo = false;
    bool ReferenceStation = false; // false: a physical station, true: a non-physical one
    bool SingleOscillator = false;
    uint8_t QuarterCycle = 0; // 2 bits
    int64_t X = 0;            // ECEF in 0.0001 m, 38-bit signed
    int64_t Y = 0;
    int64_t Z = 0;

    bool operator==(const Rtcm1005&) const = default;
};

inline constexpr size_t kRtcm1005Size = 19;

// The payload (not the frame); fields wider than their bit width are cut to it.
std::vector<uint8_t> EncodeRtcm1005(const Rtcm1005& m);
// Nothing when the payload is not message 1005 or too short.
std::optional<Rtcm1005> DecodeRtcm1005(std::span<const uint8_t> payload);
// The station's position from message 1005 or 1006 (1006 adds the antenna height above the
// marker, which is left out).
std::optional<Rtcm1005> DecodeRtcmStation(std::span<const uint8_t> payload);

// ECEF metres to the message's 0.0001 m steps, rounded to nearest.
int64_t Rtcm1005Units(double metres);

} // namespace veltrano
