// UsedSatelliteState: the satellites the receiver used in its latest solution, kept by the PVT
// status panel for itself and for the sky list, and the texts the panel shows for them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/panels/satellite_entry.h"
#include "core/protocols/binr2_records.h"
#include "core/protocols/binr_records.h"
#include "core/protocols/nmea_reader.h"

namespace veltrano {

inline constexpr int kUsedSatellitesMax = 64;

// The panel's rows; also the index of the per-system counters and masks.
enum SatelliteRow : int { kRowGps, kRowGlonass, kRowGalileo, kRowBeidou, kRowCount };

// The status flag labels, left to right.
enum StatusFlag : int {
    kFlagObs,
    kFlag2d,
    kFlag1d,
    kFlagRtcm,
    kFlagRaim,
    kFlagRs,
    kFlagExt,
    kFlagAnom,
    kFlagGps,
    kFlagGln,
    kFlagSbas,
    kFlagGll,
    kFlagBds,
    kFlagDsbas,
    kFlagRms,
    kStatusFlagCount,
};

struct UsedSatellite {
    uint8_t SystemCode = kSystemNone; // kSystemGps, kSystemGlonass, kSystemGalileo, kSystemBeidou
    uint8_t Number = 0;               // within its system, 1..64
    bool operator==(const UsedSatellite&) const = default;
};

// New label texts of one row; an absent text leaves its label as it is.
struct SatelliteRowTexts {
    std::optional<std::string> Count; // used satellites of the row, "%d"
    std::optional<std::string> Used;  // "- 01 05' 12 " (apostrophe: marked), or empty
    std::optional<std::string> Bad;   // rejected satellites "03 17 ", drawn in red
};

// What one update changes on the panel. The GUI places every bad label after its number label
// after each update.
struct SatellitePanelTexts {
    std::optional<std::array<bool, kStatusFlagCount>> Flags; // enabled state of each flag label
    std::array<SatelliteRowTexts, kRowCount> Rows;
};

struct BaseLineInput {
    double Distance = 0; // m
    int Quality = 0;     // fix quality of the last GGA
};

// Texts of a BSS sentence, with the last DBG sentence's values.
struct BssInfoTexts {
    std::string Status;                         // for the NMEA status line
    std::optional<std::string> Ratio, Cpu, Icb; // DBG values; shown once set
    std::optional<BaseLineInput> BaseLine;      // only when the BSS carried a distance
};

// ClearSatellites: all flags off, the GPS, GLONASS and Galileo lists empty; the counts and the
// BeiDou row keep their texts.
SatellitePanelTexts ClearedSatelliteTexts();

// The panel's texts for a BINR2 solution: its flags, counts and the used and bad lists.
SatellitePanelTexts Binr2SatelliteTexts(const Binr2Pvt& pvt, const Binr2SatMasks& m);

BssInfoTexts MakeBssInfoTexts(const NmeaReader& r);

class UsedSatelliteState {
public:
    // In the order of discovery; the first UsedSatCount are valid.
    std::array<UsedSatellite, kUsedSatellitesMax> UsedSatellites{};
    uint8_t UsedSatCount = 0;
    // Used satellites shown per row (the second row counts BeiDou in BINR BeiDou mode).
    std::array<int32_t, kRowCount> UsedCount{};
    // Set by the NMEA dispatcher on every accepted sentence that is not GSA: the next GSA first
    // shows the group collected so far.
    bool NewEpoch = true;
    // Once a USV sentence came, the NMEA path takes its masks from USV; never cleared.
    bool UsvSeen = false;
    // Per row, bit k for satellite k+1; filled only on the NMEA path.
    std::array<uint32_t, kRowCount> UsedMask{};
    std::array<uint32_t, kRowCount> MarkMask{};

    // Forgets the used list and returns the texts of ClearedSatelliteTexts.
    SatellitePanelTexts Clear();
    // From a BINR PVT status (MaskFlags bit 7: the GLONASS mask holds BeiDou; bit 6: the
    // Galileo mask is valid).
    SatellitePanelTexts TakeBinr(const BinrPvtStatus& s);
    // From a BINR2 solution's status and counts and the used and bad masks.
    SatellitePanelTexts TakeBinr2(const Binr2Pvt& pvt, const Binr2SatMasks& m);
    // Its used list and counts alone; Binr2SatelliteTexts gives the texts, when they are seen.
    void TakeBinr2Used(const Binr2SatMasks& m);
    // A GSA sentence, or a USV sentence once UsvSeen is set (the last GSA is added again).
    // Returns texts only when it showed the group collected so far (NewEpoch was set).
    std::optional<SatellitePanelTexts> AddGsa(const NmeaReader& r);

    // Use of one satellite in view: 0 not used, 1 used, 2 used and marked. Before any USV the
    // used list decides; after, the masks, which cover satellites 1..32 only.
    uint8_t UsedStateOf(uint8_t systemCode, uint8_t number) const;

private:
    void AppendBinary(uint8_t systemCode, int number);
    SatellitePanelTexts ShowGroup(const NmeaReader& r);
    void AppendGsa(const NmeaReader& r);
};

} // namespace veltrano
