// Decoded BINR messages as kept by the BINR message store, fields in their wire units.
#pragma once

#include <array>
#include <cstdint>

namespace veltrano {

inline constexpr int kBinrMaxEntries = 64;

// Message IDs the program acts on; FeedByte returns them as ints.
enum BinrMessage : int {
    kBinrSyncAnswer = 0x02, // any answer of a receiver while it is being searched
    kBinrPortSet = 0x50,    // the receiver has moved its port to a new rate
    kBinrSatellitesMessage = 0x52,
    kBinrDopMessage = 0x60,
    kBinrVersionMessage = 0x70,
    kBinrPvtMessage = 0x88,
    kBinrHeadingMessage = 0x89,
    kBinrPvtStatusMessage = 0x93,
};

// 0x88: navigation solution.
struct BinrPvt {
    double Latitude = 0;   // rad
    double Longitude = 0;  // rad
    double Height = 0;     // m
    float RmsError = 0;    // m
    double TimeOfWeek = 0; // ms of GPS week (80-bit extended on the wire)
    int16_t Week = 0;      // negative: date unknown
    double VelNorth = 0;   // m/s
    double VelEast = 0;    // m/s
    double VelUp = 0;      // m/s
    uint8_t Status = 0;    // the kBinrStatus bits below
};

// BinrPvt::Status bits.
inline constexpr uint32_t kBinrStatusValid = 1u << 0;
inline constexpr uint32_t kBinrStatus2D = 1u << 1;
inline constexpr uint32_t kBinrStatusDiff = 1u << 3;
inline constexpr uint32_t kBinrStatusCorrections = 1u << 5;
inline constexpr uint32_t kBinrStatusRtkFloat = 1u << 6;
inline constexpr uint32_t kBinrStatusRtkFixed = 1u << 7;

// 0x89: heading and pitch.
struct BinrHeading {
    float Heading = 0;         // rad
    float Pitch = 0;           // rad
    uint8_t HeadingStatus = 0; // 0xC9 and 0x49 special, otherwise bit 0
};

// 0x60: used satellite counts and dilution of precision.
struct BinrDop {
    uint8_t GpsUsed = 0;
    uint8_t GlonassUsed = 0;
    float Hdop = 0;
    float Vdop = 0;
};

// 0x70: version text.
struct BinrVersion {
    std::array<uint8_t, 76> Body{};     // the body as received (the version sentence reads bytes)
    std::array<char, 76> VersionText{}; // from body byte 1, always zero-terminated
};

// 0x93: PVT status with used-satellite masks and the bad-satellite list.
struct BinrPvtStatus {
    uint8_t PvtFlags = 0;
    uint8_t SystemFlags = 0;
    uint8_t MaskFlags = 0; // bit 6 Galileo mask valid, bit 7 GLONASS mask holds BeiDou
    uint32_t GpsUsedMask = 0;
    uint32_t GlonassUsedMask = 0;
    uint32_t GalileoUsedMask = 0;
    uint8_t Count = 0; // bad-satellite entries kept (at most 64)
    std::array<uint8_t, kBinrMaxEntries> BadSatId{};
    std::array<uint32_t, kBinrMaxEntries> BadSatValue{}; // raw 4 bytes, little-endian
};

// One 7-byte record of 0x52.
struct BinrSatellite {
    uint8_t System = 0; // 1 GPS, 2 GLONASS, 4 SBAS, 8 Galileo
    uint8_t Number = 0;
    int8_t Elevation = 0; // degrees
    uint16_t Azimuth = 0; // degrees
    uint8_t Snr = 0;      // dB-Hz
};

// 0x52: satellites in view.
struct BinrSatellites {
    uint8_t Count = 0; // records kept (at most 64)
    std::array<BinrSatellite, kBinrMaxEntries> Items{};
};

} // namespace veltrano
