// CRC-16/XMODEM (poly 0x1021, init 0, no reflection, no final XOR), table driven.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace veltrano {

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[i] = static_cast<uint16_t>(crc);
    }
    return table;
}

inline constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

constexpr uint16_t Crc16Update(uint16_t crc, uint8_t b) {
    return static_cast<uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ b) & 0xFF]);
}

constexpr uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc = 0) {
    for (size_t i = 0; i < size; ++i) crc = Crc16Update(crc, data[i]);
    return crc;
}

} // namespace veltrano
