// Decoded BINR2 messages as kept by the BINR2 message store, fields in their wire units.
#pragma once

#include <array>
#include <cstdint>

namespace veltrano {

inline constexpr int kBinr2MaxSatellites = 64;

// Message IDs the program acts on; FeedByte returns them.
enum Binr2Message : int {
    kBinr2ReplyMessage = 0x80,
    kBinr2PvtMessage = 0x90,
    kBinr2SatellitesMessage = 0xA0,
    kBinr2SatMasksMessage = 0xA1,
    kBinr2TimeMessage = 0xB5,
    kBinr2VersionMessage = 0xC0,
};

// 0x80: reply to a command.
struct Binr2Reply {
    uint8_t ReplyCode = 0;
    uint8_t Spare = 0;
};

// 0x90: navigation solution with its optional extension.
struct Binr2Pvt {
    int32_t TimeOfWeek = 0;      // ms of GPS week
    int32_t Latitude = 0;        // 1e-7 degree
    int32_t Longitude = 0;       // 1e-7 degree
    int32_t Height = 0;          // cm above the ellipsoid
    int16_t GeoidSeparation = 0; // cm
    uint16_t RmsLat = 0;         // dm
    uint16_t RmsLon = 0;         // dm
    int32_t VelNorth = 0;        // cm/s
    int32_t VelEast = 0;         // cm/s
    int32_t VelUp = 0;           // cm/s
    uint8_t Hdop = 0;            // 0.1
    uint8_t Vdop = 0;            // 0.1
    uint32_t Status = 0;         // the kBinr2Status bits below
    uint8_t GpsUsed = 0;
    uint8_t GlonassUsed = 0;
    uint8_t GalileoUsed = 0;
    uint8_t BeidouUsed = 0;
    uint8_t ExtFlags = 0; // bit 0: Fine present, bit 1: DiffAge present
    // [0] lat 1e-9 deg, [1] lon 1e-9 deg, [2] height 1e-4 m, [3] lat RMS 1e-3 m,
    // [4] lon RMS 1e-3 m, [5] unused, [6..8] velocity N/E/U 1e-4 m/s
    std::array<int8_t, 9> Fine{};
    uint16_t DiffAge = 0; // 0.1 s
};

// Binr2Pvt::Status bits.
inline constexpr uint32_t kBinr2StatusValid = 1u << 0;
inline constexpr uint32_t kBinr2Status2D = 1u << 1;
inline constexpr uint32_t kBinr2Status1D = 1u << 2;
inline constexpr uint32_t kBinr2StatusRtcm = 1u << 3;
inline constexpr uint32_t kBinr2StatusAnomaly = 1u << 7;
inline constexpr uint32_t kBinr2StatusDsbas = 1u << 13;
inline constexpr uint32_t kBinr2StatusRtkFloat = 1u << 18;
inline constexpr uint32_t kBinr2StatusRtkFixed = 1u << 19;

// 0xA1: used and bad satellite masks; an absent mask keeps its previous value.
struct Binr2SatMasks {
    uint8_t UsedFlags = 0; // bit 0 GLONASS, 1 GPS, 3 Galileo, 4 BeiDou
    uint8_t BadFlags = 0;
    uint32_t GlonassUsedMask = 0;
    uint32_t GlonassBadMask = 0;
    uint32_t GpsUsedMask = 0;
    uint32_t GpsBadMask = 0;
    std::array<uint32_t, 2> GalileoUsedMask{};
    std::array<uint32_t, 2> GalileoBadMask{};
    uint32_t BeidouUsedMask = 0;
    uint32_t BeidouBadMask = 0;
};

// One (signal type, SNR) group of a further-signals record.
struct Binr2Signal {
    uint8_t SignalType = 0;
    uint16_t Snr = 0; // 0.1 dB-Hz
};

// One satellite of 0xA0: the primary record and up to six further signals
// (groups 0..2 from the further-signals record, 3..5 always zero).
struct Binr2Satellite {
    uint8_t SignalType = 0; // bits 0-2 system (1/6 GLONASS, 2 GPS, 3 SBAS, 4 Galileo, 5 BeiDou)
    uint8_t Number = 0;
    uint16_t Elevation = 0; // 0.1 degree
    uint16_t Azimuth = 0;   // 0.1 degree
    uint16_t Snr = 0;       // 0.1 dB-Hz
    std::array<Binr2Signal, 6> Further{};
};

// 0xA0: satellites in view.
struct Binr2Satellites {
    uint8_t Count = 0;
    std::array<Binr2Satellite, kBinr2MaxSatellites> Items{};
};

// 0xB5: UTC time and date.
struct Binr2Time {
    uint8_t TimeValid = 0; // 0: time and date unknown
    uint16_t Year = 0;
    uint8_t Month = 0;
    uint8_t Day = 0;
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;
    uint16_t Millisecond = 0;
};

// 0xC0: version texts, each always zero-terminated.
struct Binr2Version {
    std::array<char, 7> DeviceName{};
    std::array<char, 4> VersionMajor{};
    std::array<char, 4> VersionMinor{};
    std::array<char, 52> BuildText{};
};

} // namespace veltrano
