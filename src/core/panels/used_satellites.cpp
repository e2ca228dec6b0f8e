// Used satellites from BINR, BINR2 and NMEA, and the texts of the PVT status panel.
#include "core/panels/used_satellites.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <string_view>

#include "core/geo/nmea_fields.h"
#include "core/panels/nmea_integer.h"
#include "core/panels/panel_text.h"
#include "core/text/number_text.h"

namespace veltrano {

namespace {

// Where each flag label's state comes from: a bit of the BINR status bytes and a bit of the
// BINR2 solution status.
enum BinrByte { kPvtFlags, kSystemFlags, kMaskFlags };
struct FlagSource {
    BinrByte Byte;
    int BinrBit;
    int Binr2Bit;
};
constexpr std::array<FlagSource, kStatusFlagCount> kFlagSources = {{
    {kPvtFlags, 0, 0},     // obs
    {kPvtFlags, 1, 1},     // 2d
    {kPvtFlags, 2, 2},     // 1d
    {kPvtFlags, 3, 3},     // rtcm
    {kPvtFlags, 4, 4},     // raim
    {kPvtFlags, 5, 5},     // rs
    {kPvtFlags, 6, 6},     // ext
    {kPvtFlags, 7, 7},     // anom
    {kSystemFlags, 1, 9},  // gps
    {kSystemFlags, 2, 10}, // gln
    {kSystemFlags, 3, 11}, // sbas
    {kSystemFlags, 4, 12}, // gll
    {kMaskFlags, 7, 17},   // bds
    {kSystemFlags, 5, 13}, // dsbas
    {kSystemFlags, 7, 15}, // rms
}};

// Satellite numbers a row can hold: GSA numbers BeiDou up to 63 and the row covers them all.
constexpr int kRowNumbers = 64;

constexpr std::array<uint8_t, kRowCount> kRowSystem = {kSystemGps, kSystemGlonass, kSystemGalileo,
                                                       kSystemBeidou};

int RowOfSystem(uint8_t code) {
    for (int row = 0; row < kRowCount; ++row)
        if (kRowSystem[row] == code) return row;
    return -1;
}

bool Bit(uint32_t word, int k) {
    return (word >> k & 1u) != 0;
}

// "%02d " of a satellite number.
void AppendNumber(std::string& list, int number) {
    AppendInt(list, number, 2, true);
    list += ' ';
}

// A used list as it is built: "- " and one "%02d " per satellite.
struct NumberList {
    std::string Text = "- ";
    int Count = 0;

    void Add(int number, bool marked = false) {
        AppendInt(Text, number, 2, true);
        Text += marked ? "' " : " ";
        ++Count;
    }
    // The label shows nothing while the list holds no number.
    std::string Shown() const { return Count > 0 ? Text : std::string(); }
};

std::string CountText(int count) {
    return std::to_string(count);
}

// The used and marked masks of one USV field: 8 hexadecimal digits of used satellites, with 16
// the next 8 the marked ones. Other lengths leave both at zero.
void ReadUsvField(std::string_view field, uint32_t& used, uint32_t& marked) {
    auto hex = [](std::string_view digits) {
        uint32_t value = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        return value;
    };
    if (field.size() != 8 && field.size() != 16) return;
    used = hex(field.substr(0, 8));
    if (field.size() == 16) marked = hex(field.substr(8, 8));
}

// How the satellite numbers of a GSA sentence are to be read.
enum class GsaNumbering {
    Mixed, // one numbering for all systems: GPS 1-32, GLONASS 65-94, Galileo 151-200, BeiDou 201-
    Gps,
    Glonass,
    Galileo,
    Beidou,
    Other, // a system without a row (QZSS, NavIC): no satellite is taken
};

// NMEA 4.1 receivers end GSA with a system identifier (1 GPS, 2 GLONASS, 3 Galileo, 4 BeiDou,
// 5 QZSS, 6 NavIC) and number each system from 1, so Galileo 5 and GPS 5 look the same; the id,
// else a single-system talker, tells them apart. The id is one hexadecimal digit: a 19th field
// such as "3.3" is some other value.
GsaNumbering GsaNumberingOf(const NmeaReader& r) {
    const std::string_view id = r.Field(kSentenceGsa, 18);
    if (r.FieldCount(kSentenceGsa) >= 19 && id.size() == 1 &&
        std::isxdigit(static_cast<unsigned char>(id[0]))) {
        switch (id[0]) {
        case '1':
            return GsaNumbering::Gps;
        case '2':
            return GsaNumbering::Glonass;
        case '3':
            return GsaNumbering::Galileo;
        case '4':
            return GsaNumbering::Beidou;
        case '5':
        case '6':
            return GsaNumbering::Other;
        default:
            break;
        }
    }
    const std::string_view talker = r.Field(kSentenceGsa, 0).substr(0, 2);
    if (talker == "GL") return GsaNumbering::Glonass;
    if (talker == "GA") return GsaNumbering::Galileo;
    if (talker == "GB" || talker == "BD") return GsaNumbering::Beidou;
    if (talker == "GQ" || talker == "QZ" || talker == "GI") return GsaNumbering::Other;
    return GsaNumbering::Mixed;
}

// The satellite a GSA number stands for; nullopt for numbers of no row (SBAS, unknown).
std::optional<UsedSatellite> GsaSatellite(int a, GsaNumbering numbering) {
    auto in = [a](int low, int high) { return a >= low && a <= high; };
    auto sat = [](uint8_t code, int number) {
        return UsedSatellite{code, static_cast<uint8_t>(number)};
    };
    switch (numbering) {
    case GsaNumbering::Mixed:
        if (in(1, 32)) return sat(kSystemGps, a);
        if (in(65, 94)) return sat(kSystemGlonass, a - 64);
        if (in(151, 200)) return sat(kSystemGalileo, a - 150);
        if (in(201, 200 + kRowNumbers)) return sat(kSystemBeidou, a - 200);
        return std::nullopt;
    case GsaNumbering::Gps:
        if (in(1, 32)) return sat(kSystemGps, a);
        return std::nullopt;
    case GsaNumbering::Glonass:
        if (in(65, 96)) return sat(kSystemGlonass, a - 64);
        if (in(1, 32)) return sat(kSystemGlonass, a);
        return std::nullopt;
    case GsaNumbering::Galileo:
        if (in(1, kRowNumbers)) return sat(kSystemGalileo, a);
        if (in(151, 200)) return sat(kSystemGalileo, a - 150);
        return std::nullopt;
    case GsaNumbering::Beidou:
        if (in(1, kRowNumbers)) return sat(kSystemBeidou, a);
        if (in(201, 200 + kRowNumbers)) return sat(kSystemBeidou, a - 200);
        return std::nullopt;
    case GsaNumbering::Other:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

SatellitePanelTexts ClearedSatelliteTexts() {
    SatellitePanelTexts t;
    t.Flags.emplace();
    t.Flags->fill(false);
    for (int row : {kRowGps, kRowGlonass, kRowGalileo}) {
        t.Rows[row].Used = std::string();
        t.Rows[row].Bad = std::string();
    }
    return t;
}

SatellitePanelTexts UsedSatelliteState::Clear() {
    UsedSatCount = 0;
    return ClearedSatelliteTexts();
}

void UsedSatelliteState::AppendBinary(uint8_t systemCode, int number) {
    // The lists and counts still show a satellite that no longer fits.
    if (UsedSatCount >= kUsedSatellitesMax) return;
    UsedSatellites[UsedSatCount++] = {systemCode, static_cast<uint8_t>(number)};
}

SatellitePanelTexts UsedSatelliteState::TakeBinr(const BinrPvtStatus& s) {
    SatellitePanelTexts t = Clear();
    const std::array<uint8_t, 3> bytes = {s.PvtFlags, s.SystemFlags, s.MaskFlags};
    for (int f = 0; f < kStatusFlagCount; ++f)
        (*t.Flags)[f] = Bit(bytes[kFlagSources[f].Byte], kFlagSources[f].BinrBit);

    const bool beidouMode = Bit(s.MaskFlags, 7);
    const bool galileoValid = Bit(s.MaskFlags, 6);
    // GPS, the second system (GLONASS or BeiDou) and Galileo.
    std::array<NumberList, 3> used;
    std::array<std::string, 3> bad;
    for (int k = 0; k < 32; ++k) {
        const int n = k + 1;
        if (Bit(s.GpsUsedMask, k)) {
            used[0].Add(n);
            AppendBinary(kSystemGps, n);
        }
        if (Bit(s.GlonassUsedMask, k)) {
            used[1].Add(n);
            AppendBinary(beidouMode ? kSystemBeidou : kSystemGlonass, n);
        }
        if (galileoValid && Bit(s.GalileoUsedMask, k)) {
            used[2].Add(n);
            AppendBinary(kSystemGalileo, n);
        }
    }
    for (int i = 0; i < std::min<int>(s.Count, kBinrMaxEntries); ++i) {
        // Codes 0..63 name GPS satellites, 64..159 the second system's, 160.. Galileo's.
        const int c = s.BadSatId[i];
        if (c < 64) {
            AppendNumber(bad[0], c);
        } else if (c < 160) {
            AppendNumber(bad[1], c - 64);
        } else {
            AppendNumber(bad[2], c - 160);
        }
    }
    for (int g = 0; g < 3; ++g)
        UsedCount[g] = used[g].Count;

    t.Rows[kRowGps] = {CountText(used[0].Count), used[0].Shown(), bad[0]};
    const SatelliteRowTexts second = {CountText(used[1].Count), used[1].Shown(), bad[1]};
    const SatelliteRowTexts none = {"0", std::string(), std::string()};
    t.Rows[kRowGlonass] = beidouMode ? none : second;
    t.Rows[kRowBeidou] = beidouMode ? second : none;
    if (galileoValid) t.Rows[kRowGalileo] = {CountText(used[2].Count), used[2].Shown(), bad[2]};
    return t;
}

namespace {

// A row's flag bit in the BINR2 used and bad flags and its masks (Galileo numbers run past 32:
// its masks have a second word).
struct Binr2RowMasks {
    int FlagBit;
    std::array<uint32_t, 2> Used;
    std::array<uint32_t, 2> Bad;
};

std::array<Binr2RowMasks, kRowCount> RowMasksOf(const Binr2SatMasks& m) {
    return {{
        {1, {m.GpsUsedMask, 0}, {m.GpsBadMask, 0}},
        {0, {m.GlonassUsedMask, 0}, {m.GlonassBadMask, 0}},
        {3, m.GalileoUsedMask, m.GalileoBadMask},
        {4, {m.BeidouUsedMask, 0}, {m.BeidouBadMask, 0}},
    }};
}

bool Binr2Used(const Binr2SatMasks& m, const Binr2RowMasks& row, int k) {
    return Bit(m.UsedFlags, row.FlagBit) && Bit(row.Used[k / 32], k % 32);
}

} // namespace

void UsedSatelliteState::TakeBinr2Used(const Binr2SatMasks& m) {
    UsedSatCount = 0; // as Clear(), without building the texts it returns
    const auto masks = RowMasksOf(m);
    UsedCount.fill(0);
    // Per solution: only the numbers used anywhere are visited, in the order of the texts.
    std::array<uint64_t, kRowCount> used{};
    uint64_t any = 0;
    for (int row = 0; row < kRowCount; ++row) {
        if (Bit(m.UsedFlags, masks[row].FlagBit))
            used[row] = uint64_t{masks[row].Used[1]} << 32 | masks[row].Used[0];
        any |= used[row];
    }
    for (; any != 0; any &= any - 1) {
        const int k = std::countr_zero(any);
        for (int row = 0; row < kRowCount; ++row) {
            if ((used[row] >> k & 1u) != 0) {
                AppendBinary(kRowSystem[row], k + 1);
                ++UsedCount[row];
            }
        }
    }
}

SatellitePanelTexts Binr2SatelliteTexts(const Binr2Pvt& pvt, const Binr2SatMasks& m) {
    SatellitePanelTexts t = ClearedSatelliteTexts();
    for (int f = 0; f < kStatusFlagCount; ++f)
        (*t.Flags)[f] = Bit(pvt.Status, kFlagSources[f].Binr2Bit);
    const auto masks = RowMasksOf(m);
    std::array<NumberList, kRowCount> used;
    std::array<std::string, kRowCount> bad;
    for (int k = 0; k < kRowNumbers; ++k) {
        for (int row = 0; row < kRowCount; ++row) {
            if (Binr2Used(m, masks[row], k)) used[row].Add(k + 1);
            if (Bit(m.BadFlags, masks[row].FlagBit) && Bit(masks[row].Bad[k / 32], k % 32))
                AppendNumber(bad[row], k + 1);
        }
    }
    // The counts are the receiver's, not those of the masks.
    const std::array<uint8_t, kRowCount> counts = {pvt.GpsUsed, pvt.GlonassUsed, pvt.GalileoUsed,
                                                   pvt.BeidouUsed};
    for (int row = 0; row < kRowCount; ++row)
        t.Rows[row] = {CountText(counts[row]), used[row].Shown(), bad[row]};
    return t;
}

SatellitePanelTexts UsedSatelliteState::TakeBinr2(const Binr2Pvt& pvt, const Binr2SatMasks& m) {
    TakeBinr2Used(m);
    return Binr2SatelliteTexts(pvt, m);
}

std::optional<SatellitePanelTexts> UsedSatelliteState::AddGsa(const NmeaReader& r) {
    std::optional<SatellitePanelTexts> shown;
    if (NewEpoch) {
        NewEpoch = false;
        shown = ShowGroup(r);
    }
    AppendGsa(r);
    return shown;
}

SatellitePanelTexts UsedSatelliteState::ShowGroup(const NmeaReader& r) {
    UsedMask.fill(0);
    MarkMask.fill(0);
    // Bit k for satellite k+1 of each row: GSA numbers past 32 have no bit in UsedMask but are
    // shown all the same.
    std::array<uint64_t, kRowCount> wide{};
    if (UsvSeen) {
        if (r.FieldCount(kSentenceUsv) > 1)
            ReadUsvField(r.Field(kSentenceUsv, 1), UsedMask[kRowGps], MarkMask[kRowGps]);
        if (r.FieldCount(kSentenceUsv) > 2)
            ReadUsvField(r.Field(kSentenceUsv, 2), UsedMask[kRowGlonass], MarkMask[kRowGlonass]);
        for (int row = 0; row < kRowCount; ++row)
            wide[row] = UsedMask[row];
    } else {
        for (int i = 0; i < UsedSatCount; ++i) {
            const int row = RowOfSystem(UsedSatellites[i].SystemCode);
            const int n = UsedSatellites[i].Number;
            if (row >= 0 && n >= 1 && n <= kRowNumbers) wide[row] |= uint64_t{1} << (n - 1);
        }
        for (int row = 0; row < kRowCount; ++row)
            UsedMask[row] = static_cast<uint32_t>(wide[row]);
    }

    SatellitePanelTexts t;
    for (int row = 0; row < kRowCount; ++row) {
        NumberList list;
        for (int k = 0; k < kRowNumbers; ++k) {
            if ((wide[row] >> k & 1u) == 0) continue;
            list.Add(k + 1, k < 32 && Bit(MarkMask[row], k));
        }
        UsedCount[row] = list.Count;
        t.Rows[row].Count = CountText(list.Count);
        t.Rows[row].Used = list.Shown();
    }
    UsedSatCount = 0;
    return t;
}

void UsedSatelliteState::AppendGsa(const NmeaReader& r) {
    const GsaNumbering numbering = GsaNumberingOf(r);
    // The twelve satellite fields are 3..14; stopping there keeps PDOP out when a system
    // identifier (or any further field) follows VDOP.
    const int last = std::min(14, r.FieldCount(kSentenceGsa) - 4);
    for (int i = 3; i <= last; ++i) {
        const auto sat = GsaSatellite(NmeaFieldInteger(r.Field(kSentenceGsa, i)), numbering);
        if (!sat) continue;
        // A full list keeps its last place for the newest satellite.
        UsedSatellites[std::min<int>(UsedSatCount, kUsedSatellitesMax - 1)] = *sat;
        if (UsedSatCount < kUsedSatellitesMax) ++UsedSatCount;
    }
}

uint8_t UsedSatelliteState::UsedStateOf(uint8_t systemCode, uint8_t number) const {
    if (!UsvSeen) {
        const UsedSatellite key{systemCode, number};
        const auto end = UsedSatellites.begin() + std::min<int>(UsedSatCount, kUsedSatellitesMax);
        return std::find(UsedSatellites.begin(), end, key) != end ? 1 : 0;
    }
    const int row = RowOfSystem(systemCode);
    // USV covers satellites 1..32; a higher number is no other satellite's bit.
    if (row < 0 || number < 1 || number > 32) return 0;
    const int k = number - 1;
    if (!Bit(UsedMask[row], k)) return 0;
    return Bit(MarkMask[row], k) ? 2 : 1;
}

BssInfoTexts MakeBssInfoTexts(const NmeaReader& r) {
    auto bss = [&r](int i) { return r.Field(kSentenceBss, i); };
    auto dbg = [&r](int i) { return r.Field(kSentenceDbg, i); };
    BssInfoTexts t;
    const int all = NmeaFieldInteger(bss(1));
    const int err = NmeaFieldInteger(bss(2));
    const int valid = NmeaFieldInteger(bss(3));
    if (bss(4).empty()) {
        t.Status = FormatText("BSS  all: %5d  err: %5d  valid: %5d  dist: N/A", all, err, valid);
    } else {
        const double distance = NmeaFieldNumber(bss(4));
        t.Status = FormatText("BSS  all: %5d  err: %5d  valid: %5d  dist: %7.3lf m", all, err,
                              valid, distance);
        t.BaseLine = BaseLineInput{distance, NmeaFieldInteger(r.Field(kSentenceGga, 6))};
    }
    if (!dbg(3).empty()) t.Ratio = FormatText("Ratio: %.2f", NmeaFieldNumber(dbg(3)));
    if (!dbg(4).empty()) t.Cpu = FormatText("CPU: %d ms", NmeaFieldInteger(dbg(4)));
    if (!dbg(6).empty()) t.Icb = FormatText("ICB: %.4f", NmeaFieldNumber(dbg(6)));
    return t;
}

} // namespace veltrano
