// CRC-16/XMODEM (poly 0x1021, init 0, no reflection, no final XOR), table driven: the classic
// 256-entry table for byte steps, and tables derived from it to take eight bytes per step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace veltrano {

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[i] = static_cast<uint16_t>(crc);
    }
    return table;
}

inline constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

constexpr uint16_t Crc16Update(uint16_t crc, uint8_t b) {
    return static_cast<uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ b) & 0xFF]);
}

// Slice k holds the CRC of byte i followed by k zero bytes, so eight table look-ups that do
// not depend on each other replace eight dependent byte steps.
constexpr std::array<std::array<uint16_t, 256>, 8> MakeCrc16Slices() {
    std::array<std::array<uint16_t, 256>, 8> slices{};
    slices[0] = kCrc16Table;
    for (size_t k = 1; k < 8; ++k)
        for (size_t i = 0; i < 256; ++i)
            slices[k][i] = Crc16Update(slices[k - 1][i], 0);
    return slices;
}

inline constexpr std::array<std::array<uint16_t, 256>, 8> kCrc16Slices = MakeCrc16Slices();

constexpr uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc = 0) {
    const auto& t = kCrc16Slices;
    while (size >= 8) {
        crc = static_cast<uint16_t>(t[7][(crc >> 8) ^ data[0]] ^ t[6][(crc & 0xFF) ^ data[1]] ^
                                    t[5][data[2]] ^ t[4][data[3]] ^ t[3][data[4]] ^ t[2][data[5]] ^
                                    t[1][data[6]] ^ t[0][data[7]]);
        data += 8;
        size -= 8;
    }
    for (size_t i = 0; i < size; ++i)
        crc = Crc16Update(crc, data[i]);
    return crc;
}

} // namespace veltrano
