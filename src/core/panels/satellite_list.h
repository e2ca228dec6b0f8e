// SatelliteList: the satellites in view, gathered from NMEA GSV cycles or the BINR and BINR2
// satellite messages; the signal-to-noise strip reads the live entries, the sky view the
// snapshot of the last complete set.
#pragma once

#include <array>
#include <cstdint>

#include "core/panels/satellite_entry.h"
#include "core/panels/used_satellites.h"
#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr_decoder.h"
#include "core/protocols/nmea_reader.h"

namespace veltrano {

inline constexpr int kSatelliteListSize = 64;

class SatelliteList {
public:
    uint8_t LiveCount = 0;
    uint8_t SnapshotCount = 0;
    std::array<SatelliteEntry, kSatelliteListSize> Live{};
    // Copy of the live entries made when a set is complete.
    std::array<SatelliteEntry, kSatelliteListSize> Snapshot{};

    // The running GSV cycle: satellites gathered so far (0..64), and per GPGSV, GLGSV and GAGSV
    // whether that talker's group has ended (BDGSV has no flag).
    int32_t GsvAccumulated = 0;
    std::array<bool, 3> GsvCycleEnd{};

    // One GPGSV, GLGSV, GAGSV or BDGSV sentence (`kind` is its SentenceKind). A sentence of a
    // talker whose group had ended first publishes the cycle gathered so far; returns true
    // then. sortForSnr: the signal-to-noise strip is shown and wants the entries sorted.
    bool AddGsvSatellites(const NmeaReader& r, int kind, const UsedSatelliteState& used,
                          bool sortForSnr);
    // The last BINR or BINR2 satellites message, published at once.
    void TakeBinrSatellites(const BinrDecoder& d, const UsedSatelliteState& used, bool sortForSnr);
    void TakeBinr2Satellites(const Binr2Decoder& d, const UsedSatelliteState& used,
                             bool sortForSnr);

    // Sets the UsedState of live entry i from the used satellites.
    void MarkUsed(int i, const UsedSatelliteState& used);
    // Stable sort of the first LiveCount live entries by system (GPS, GLONASS, Galileo, BeiDou,
    // SBAS, Q group, others) and number.
    void SortSatellites();
    // Completes a set: sorted first when sortForSnr, then copied to the snapshot.
    void PublishSatellites(bool sortForSnr);
    // Both counts to 0, for a rebuilt plot; the next message or GSV cycle fills them again.
    void Clear();
};

} // namespace veltrano
