// The satellite list from GSV cycles and the binary satellite messages.
#include "core/panels/satellite_list.h"

#include <algorithm>

#include "core/panels/nmea_integer.h"

namespace veltrano {

namespace {

int SortRank(uint8_t code) {
    switch (code) {
    case kSystemGps:
        return 0;
    case kSystemGlonass:
        return 1;
    case kSystemGalileo:
        return 2;
    case kSystemBeidou:
        return 3;
    case kSystemSbas:
        return 4;
    case kSystemQ:
        return 5;
    default:
        return 255;
    }
}

// Index of a GSV kind's cycle-end flag; -1 for BDGSV, whose groups never close a cycle.
int CycleSlot(int kind) {
    switch (kind) {
    case kSentenceGpgsv:
        return 0;
    case kSentenceGlgsv:
        return 1;
    case kSentenceGagsv:
        return 2;
    default:
        return -1;
    }
}

uint8_t ClampedByte(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// System and number of a GSV satellite ID n (1..255). IDs 95..150 name no known system: the
// entry keeps its system code, with n as its number.
// Galileo and BeiDou talkers of NMEA 4.x number their satellites from 1; read by the one table,
// Galileo 5 would become GPS 5, so those talkers' low numbers stay in their own system.
void GsvSatellite(const NmeaReader& r, int kind, int n, SatelliteEntry& e) {
    auto set = [&e](uint8_t code, int number) {
        e.SystemCode = code;
        e.Number = static_cast<uint8_t>(number);
    };
    if (kind == kSentenceGagsv && n <= 64) return set(kSystemGalileo, n);
    if (kind == kSentenceBdgsv && n <= 64) return set(kSystemBeidou, n);
    if (n <= 32) return set(kSystemGps, n);
    if (n > 64 && kind == kSentenceGpgsv && r.GlgsvCount() > 0) return set(kSystemQ, n - 64);
    if (n >= 64 && n <= 94) return set(kSystemGlonass, n - 64);
    if (n < 64) return set(kSystemSbas, n + 87);
    if (n >= 151 && n <= 200) return set(kSystemGalileo, n - 150);
    if (n >= 201) return set(kSystemBeidou, n - 200);
    e.Number = static_cast<uint8_t>(n);
}

} // namespace

bool SatelliteList::AddGsvSatellites(const NmeaReader& r, int kind, const UsedSatelliteState& used,
                                     bool sortForSnr) {
    auto field = [&r, kind](int i) { return NmeaFieldInteger(r.Field(kind, i)); };
    const int slot = CycleSlot(kind);
    bool published = false;
    if (slot >= 0 && GsvCycleEnd[slot]) {
        // A new group of a talker whose group had ended: the cycle is complete.
        LiveCount = static_cast<uint8_t>(GsvAccumulated);
        PublishSatellites(sortForSnr);
        GsvAccumulated = 0;
        GsvCycleEnd.fill(false);
        published = true;
    }
    if (slot >= 0 && field(1) == field(2)) GsvCycleEnd[slot] = true;

    // Four fields per satellite after the three counts; a trailing signal id is no satellite.
    const int n = (r.FieldCount(kind) - 3) / 4;
    for (int i = 0; i < n; ++i) {
        const int k = GsvAccumulated + i;
        if (k >= kSatelliteListSize) break;
        SatelliteEntry& e = Live[k];
        const int id = static_cast<uint8_t>(field(4 + 4 * i));
        if (id == 0) {
            e.Number = 0;
            e.SystemCode = kSystemNone;
            continue;
        }
        GsvSatellite(r, kind, id, e);
        e.Elevation = field(5 + 4 * i);
        e.Azimuth = field(6 + 4 * i);
        e.Snr1 = ClampedByte(field(7 + 4 * i));
        e.Snr2 = 0;
        MarkUsed(k, used);
    }
    GsvAccumulated = std::min(GsvAccumulated + std::max(n, 0), kSatelliteListSize);
    return published;
}

void SatelliteList::TakeBinrSatellites(const BinrDecoder& d, const UsedSatelliteState& used,
                                       bool sortForSnr) {
    const BinrSatellites& list = d.Satellites();
    const int count = std::min<int>(list.Count, kSatelliteListSize);
    for (int i = 0; i < count; ++i) {
        const BinrSatellite& s = list.Items[i];
        SatelliteEntry& e = Live[i];
        e.Number = s.Number;
        e.SystemCode = s.System;
        // GPS numbers above 32 are the receiver's own group.
        if (s.System == kSystemGps && s.Number > 32) {
            e.SystemCode = kSystemQ;
            e.Number = static_cast<uint8_t>(s.Number - 32);
        }
        e.Elevation = s.Elevation; // NOLINT(bugprone-signed-char-misuse): a signed angle
        e.Azimuth = s.Azimuth;
        e.Snr1 = s.Snr;
        e.Snr2 = 0;
        MarkUsed(i, used);
    }
    LiveCount = static_cast<uint8_t>(count);
    PublishSatellites(sortForSnr);
}

void SatelliteList::TakeBinr2Satellites(const Binr2Decoder& d, const UsedSatelliteState& used,
                                        bool sortForSnr) {
    const Binr2Satellites& list = d.Satellites();
    const int count = std::min<int>(list.Count, kSatelliteListSize);
    // Band bits of a signal type: 0 first band, 8 second band; type 20 is a second-band signal
    // although its band bits say otherwise.
    auto firstBand = [](uint8_t type) { return (type & 0x18) == 0; };
    auto secondBand = [](uint8_t type) { return (type & 0x18) == 0x08 || type == 20; };
    auto snr = [](uint16_t tenths) { return ClampedByte(tenths / 10); };
    for (int i = 0; i < count; ++i) {
        const Binr2Satellite& s = list.Items[i];
        SatelliteEntry& e = Live[i];
        e = SatelliteEntry{};
        e.Number = s.Number;
        switch (s.SignalType & 0x07) {
        case 1:
        case 6:
            e.SystemCode = kSystemGlonass;
            break;
        case 2:
            e.SystemCode = kSystemGps;
            break;
        case 3:
            e.SystemCode = kSystemSbas;
            break;
        case 4:
            e.SystemCode = kSystemGalileo;
            break;
        case 5:
            e.SystemCode = kSystemBeidou;
            break;
        default:
            // No known system: an empty entry rather than what an earlier satellite left here.
            continue;
        }
        e.Elevation = s.Elevation / 10;
        e.Azimuth = s.Azimuth / 10;
        if (firstBand(s.SignalType)) {
            e.Snr1 = snr(s.Snr);
        } else if (secondBand(s.SignalType)) {
            e.Snr2 = snr(s.Snr);
        }
        if (s.Further[0].SignalType != 0) {
            for (const Binr2Signal& f : s.Further) {
                if (f.SignalType == 0) continue;
                if (firstBand(f.SignalType)) {
                    if (e.Snr1 == 0) e.Snr1 = snr(f.Snr);
                } else if (secondBand(f.SignalType) && e.Snr2 == 0) {
                    e.Snr2 = snr(f.Snr);
                }
            }
        }
        MarkUsed(i, used);
    }
    LiveCount = static_cast<uint8_t>(count);
    PublishSatellites(sortForSnr);
}

void SatelliteList::MarkUsed(int i, const UsedSatelliteState& used) {
    SatelliteEntry& e = Live[i];
    e.UsedState = used.UsedStateOf(e.SystemCode, e.Number);
}

void SatelliteList::SortSatellites() {
    std::stable_sort(Live.begin(), Live.begin() + LiveCount,
                     [](const SatelliteEntry& a, const SatelliteEntry& b) {
                         const int ra = SortRank(a.SystemCode);
                         const int rb = SortRank(b.SystemCode);
                         return ra != rb ? ra < rb : a.Number < b.Number;
                     });
}

void SatelliteList::PublishSatellites(bool sortForSnr) {
    if (sortForSnr) SortSatellites();
    Snapshot = Live;
    SnapshotCount = LiveCount;
}

void SatelliteList::Clear() {
    LiveCount = 0;
    SnapshotCount = 0;
}

} // namespace veltrano
