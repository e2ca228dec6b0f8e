// Used satellites and the PVT status panel texts from BINR and BINR2 records and from NMEA
// GSA, USV, BSS and DBG sentences.
#include "core/panels/used_satellites.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/feed.h"
#include "support/nmea_line.h"

namespace veltrano {

// GoogleTest finds this printer by argument-dependent lookup, so it sits in the namespace of
// UsedSatellite rather than in the unnamed one. Failures then print each satellite as (system
// code, number).
static void PrintTo(const UsedSatellite& s, std::ostream* os) {
    *os << "(" << int(s.SystemCode) << "," << int(s.Number) << ")";
}

namespace {

using Row = SatelliteRowTexts;
using Rows = std::array<SatelliteRowTexts, kRowCount>;
using Sats = std::vector<UsedSatellite>;
// Marks an expected row text that the panel leaves as it was: the field holds no value.
constexpr std::nullopt_t kKept = std::nullopt;

// Renders the three optional texts in Count, Used, Bad order and writes kept for an empty one, so
// a failing row shows all its fields in one message. The output starts with the opening brace,
// which is why the size check guards each separator.
std::string Describe(const Row& r) {
    std::string out = "{";
    for (const auto* s : {&r.Count, &r.Used, &r.Bad}) {
        if (out.size() > 1) out += ", ";
        if (*s) {
            out += '"';
            out += **s;
            out += '"';
        } else {
            out += "kept";
        }
    }
    return out + "}";
}

// Compares with EXPECT one row at a time, so every wrong row is reported. Each row is named GPS,
// GLN, GLL or BDS, in the order the row indices run.
void ExpectRows(const Rows& actual, const Rows& expected) {
    static const char* const kNames[] = {"GPS", "GLN", "GLL", "BDS"};
    for (int row = 0; row < kRowCount; ++row) {
        EXPECT_EQ(Describe(actual[row]), Describe(expected[row])) << kNames[row] << " row";
    }
}

// Only the first UsedSatCount places of the fixed array are compared; places past that count are
// not part of the list.
Sats ListOf(const UsedSatelliteState& s) {
    return Sats(s.UsedSatellites.begin(), s.UsedSatellites.begin() + s.UsedSatCount);
}

// Builds a flag array in the shape that TakeBinr, TakeBinr2 and Clear return, with only the listed
// indices set.
std::array<bool, kStatusFlagCount> FlagsOn(std::initializer_list<int> on) {
    std::array<bool, kStatusFlagCount> flags{};
    for (int f : on)
        flags[f] = true;
    return flags;
}

// ---- BINR ---------------------------------------------------------------------------------

struct BinrCase {
    const char* Legend;
    BinrPvtStatus Status;
    Rows Expected;
    Sats Used;
};

void PrintTo(const BinrCase& c, std::ostream* os) {
    *os << c.Legend;
}

// The second mask is read as GLONASS or BeiDou depending on bit 7 of maskFlags, as the cases show.
// Count is taken from the number of bad ids, so the status carries exactly those ids.
BinrPvtStatus Status(uint8_t maskFlags, uint32_t gps, uint32_t second, uint32_t galileo,
                     std::vector<uint8_t> bad = {}) {
    BinrPvtStatus s;
    s.MaskFlags = maskFlags;
    s.GpsUsedMask = gps;
    s.GlonassUsedMask = second;
    s.GalileoUsedMask = galileo;
    s.Count = static_cast<uint8_t>(bad.size());
    for (size_t i = 0; i < bad.size(); ++i)
        s.BadSatId[i] = bad[i];
    return s;
}

class BinrTexts : public testing::TestWithParam<BinrCase> {};

TEST_P(BinrTexts, RowsAndUsedList) {
    UsedSatelliteState state;
    const SatellitePanelTexts t = state.TakeBinr(GetParam().Status);
    ExpectRows(t.Rows, GetParam().Expected);
    EXPECT_EQ(ListOf(state), GetParam().Used);
}

// Per these cases, bad codes are split by range. Codes below 64 go to GPS unchanged. Codes 64 to
// 159 go to the second row minus 64, so 70 shows as 06 and 159 as 95. Codes 160 to 255 go to
// Galileo minus 160, so 165 shows as 05, but only while bit 6 validates the Galileo mask. The used
// list interleaves systems bit by bit, giving GPS 1, GLONASS 2, GPS 3, GPS 32 for masks 0x80000005
// and 0x2.
const BinrCase kBinrCases[] = {
    {"GLONASS mode: the second mask is GLONASS; Galileo mask ignored, its row keeps its count",
     Status(0x00, 0x80000005u, 0x2u, 0x1u),
     {Row{"3", "- 01 03 32 ", ""}, Row{"1", "- 02 ", ""}, Row{kKept, "", ""}, Row{"0", "", ""}},
     {{kSystemGps, 1}, {kSystemGlonass, 2}, {kSystemGps, 3}, {kSystemGps, 32}}},
    {"BeiDou mode: the second mask fills the BDS row with code 9, GLN shows 0 and nothing",
     Status(0x80, 0x0u, 0x5u, 0x0u, {70}),
     {Row{"0", "", ""}, Row{"0", "", ""}, Row{kKept, "", ""}, Row{"2", "- 01 03 ", "06 "}},
     {{kSystemBeidou, 1}, {kSystemBeidou, 3}}},
    {"Galileo valid: its row shows the mask and the high bad codes",
     Status(0x40, 0x1u, 0x0u, 0x6u, {165}),
     {Row{"1", "- 01 ", ""}, Row{"0", "", ""}, Row{"2", "- 02 03 ", "05 "}, Row{"0", "", ""}},
     {{kSystemGps, 1}, {kSystemGalileo, 2}, {kSystemGalileo, 3}}},
    {"bad codes 64 and 160 show as 00 in the second and Galileo rows",
     Status(0x40, 0x0u, 0x0u, 0x0u, {3, 63, 64, 159, 160, 255}),
     {Row{"0", "", "03 63 "}, Row{"0", "", "00 95 "}, Row{"0", "", "00 95 "}, Row{"0", "", ""}},
     {}},
    {"high bad codes are dropped while the Galileo mask is not valid",
     Status(0x00, 0x0u, 0x0u, 0x0u, {160}),
     {Row{"0", "", ""}, Row{"0", "", ""}, Row{kKept, "", ""}, Row{"0", "", ""}},
     {}},
};

INSTANTIATE_TEST_SUITE_P(UsedSatellites, BinrTexts, testing::ValuesIn(kBinrCases));

TEST(UsedSatellitesTest, BinrFlagsFollowTheirBits) {
    UsedSatelliteState state;
    BinrPvtStatus s;
    s.PvtFlags = 0x81;    // obs, anom
    s.SystemFlags = 0xA2; // gps, dsbas, rms; bit 6 names no label
    s.MaskFlags = 0xC0;   // bds (bit 6 only validates the Galileo mask)
    EXPECT_EQ(state.TakeBinr(s).Flags,
              FlagsOn({kFlagObs, kFlagAnom, kFlagGps, kFlagDsbas, kFlagRms, kFlagBds}));
    // The record is reset so that no bit of the first case carries into the second. The same state
    // is reused, which shows that the flags follow only the record just taken.
    s = {};
    s.PvtFlags = 0x7E;
    s.SystemFlags = 0x1C;
    EXPECT_EQ(state.TakeBinr(s).Flags, FlagsOn({kFlag2d, kFlag1d, kFlagRtcm, kFlagRaim, kFlagRs,
                                                kFlagExt, kFlagGln, kFlagSbas, kFlagGll}));
}

// 96 used satellites: every one is listed and counted, the used list keeps the first 64.
TEST(UsedSatellitesTest, BinrUsedListStopsWhenFull) {
    UsedSatelliteState state;
    // All three masks are all ones: 96 used satellites, while the list has 64 places.
    const SatellitePanelTexts t = state.TakeBinr(Status(0x40, ~0u, ~0u, ~0u));
    ASSERT_EQ(state.UsedSatCount, 64);
    // Taken satellite by satellite (GPS, GLONASS, Galileo): the 64th is GPS 22.
    EXPECT_EQ(state.UsedSatellites[63], (UsedSatellite{kSystemGps, 22}));
    for (int row : {kRowGps, kRowGlonass, kRowGalileo}) {
        EXPECT_EQ(t.Rows[row].Count, "32");
        // The used text is the two-character dash prefix plus a two-digit number and a space for
        // each of the 32 satellites.
        EXPECT_EQ(t.Rows[row].Used->size(), 2u + 32 * 3);
        // UsedCount counts every satellite in the mask, including those the full list could not
        // take.
        EXPECT_EQ(state.UsedCount[row], 32);
    }
}

// ---- BINR2 --------------------------------------------------------------------------------

TEST(UsedSatellitesTest, Binr2FlagsCountsAndLists) {
    UsedSatelliteState state;
    Binr2Pvt pvt;
    pvt.Status = (1u << 0) | (1u << 8) | (1u << 9) | (1u << 13) | (1u << 17) | (1u << 19);
    pvt.GpsUsed = 9; // the receiver's count, whatever the masks say
    pvt.GlonassUsed = 1;
    pvt.GalileoUsed = 2;
    pvt.BeidouUsed = 0;
    Binr2SatMasks m;
    m.UsedFlags = 0x1B;               // GLONASS, GPS, Galileo, BeiDou
    m.BadFlags = 0x02;                // GPS only
    m.GpsUsedMask = 0x3u;             // 1, 2
    m.GpsBadMask = 0x80000000u;       // 32
    m.GlonassUsedMask = 0x4u;         // 3
    m.GlonassBadMask = 0x1u;          // not flagged: ignored
    m.GalileoUsedMask = {0x1u, 0x1u}; // 1 and 33
    m.BeidouUsedMask = 0x0u;
    const SatellitePanelTexts t = state.TakeBinr2(pvt, m);
    EXPECT_EQ(t.Flags, FlagsOn({kFlagObs, kFlagGps, kFlagDsbas, kFlagBds}));
    // GPS shows 9 from GpsUsed even though its mask names only two satellites, and it shows 32 in
    // the Bad text. The second Galileo word starts at 33, so its bit 0 reads as satellite 33.
    ExpectRows(t.Rows, {Row{"9", "- 01 02 ", "32 "}, Row{"1", "- 03 ", ""},
                        Row{"2", "- 01 33 ", ""}, Row{"0", "", ""}});
    // In mask order, satellite by satellite: GPS, GLONASS, Galileo, BeiDou.
    EXPECT_EQ(ListOf(state), (Sats{{kSystemGps, 1},
                                   {kSystemGalileo, 1},
                                   {kSystemGps, 2},
                                   {kSystemGlonass, 3},
                                   {kSystemGalileo, 33}}));
}

TEST(UsedSatellitesTest, ClearEmptiesListsAndFlagsButKeepsCountsAndBeidou) {
    UsedSatelliteState state;
    // Setting a nonzero count by hand shows that Clear resets it, rather than the count merely
    // starting at zero.
    state.UsedSatCount = 5;
    // Clear empties the Used and Bad texts of the GPS, GLN and GLL rows but keeps their counts,
    // and it leaves the whole BDS row untouched.
    const SatellitePanelTexts t = state.Clear();
    EXPECT_EQ(state.UsedSatCount, 0);
    EXPECT_EQ(t.Flags, FlagsOn({}));
    ExpectRows(t.Rows, {Row{kKept, "", ""}, Row{kKept, "", ""}, Row{kKept, "", ""},
                        Row{kKept, kKept, kKept}});
}

// ---- NMEA ---------------------------------------------------------------------------------

// The NMEA dispatcher's part: GSA adds, USV marks UsvSeen and adds, any other sentence starts a
// new epoch. Returns what the panel was told to show.
class NmeaPlay {
public:
    NmeaReader Reader;
    UsedSatelliteState State;

    // Each body must parse to exactly one sentence with a positive code. NewEpoch is set for every
    // sentence except GSA, USV included, and UsvSeen is set for USV. Both flags are set before
    // AddGsa runs, so AddGsa sees the flags of the sentence it is handling. Sentences other than
    // GSA and USV return nothing.
    std::optional<SatellitePanelTexts> Feed(const std::string& body) {
        const auto results = test::FeedAll(Reader, test::BytesOf(test::NmeaLine(body)));
        EXPECT_EQ(results.size(), 1u) << body;
        const int kind = results.empty() ? 0 : results.back().Code;
        EXPECT_GT(kind, 0) << body;
        if (kind != kSentenceGsa) State.NewEpoch = true;
        if (kind == kSentenceUsv) State.UsvSeen = true;
        if (kind == kSentenceGsa || kind == kSentenceUsv) return State.AddGsa(Reader);
        return std::nullopt;
    }
};

// Builds expected rows from the Used texts alone. The count is the number of spaces minus the one
// after the dash, so "- 01 02 " gives 2 and an empty text gives 0. Bad is always kept.
Rows ShownRows(const std::string& gps, const std::string& gln, const std::string& gll,
               const std::string& bds) {
    auto row = [](const std::string& used) {
        int count = 0;
        for (char c : used)
            count += c == ' ';
        count = used.empty() ? 0 : count - 1;
        return Row{std::to_string(count), used, kKept};
    };
    return {row(gps), row(gln), row(gll), row(bds)};
}

// A group of GSA sentences is shown when the first GSA after another sentence arrives.
TEST(UsedSatellitesTest, GsaGroupIsShownOneEpochLate) {
    NmeaPlay p;
    // The RMC starts an epoch, so the GSA after it shows the previous group, which is empty, and
    // no flags.
    p.Feed("GPRMC,120000.00,A,,,,,,,,,,");
    auto shown = p.Feed("GPGSA,A,3,01,02,,,,,,,,,,,1.5,0.9,1.2");
    ASSERT_TRUE(shown);
    ExpectRows(shown->Rows, ShownRows("", "", "", ""));
    EXPECT_FALSE(shown->Flags);
    // A GSA that directly follows a GSA shows nothing; it only adds to the current group.
    EXPECT_FALSE(p.Feed("GNGSA,A,3,65,88,,,,,,,,,,,1.5,0.9,1.2"));
    EXPECT_FALSE(p.Feed("GNGSA,A,3,152,201,264,,,,,,,,,,1.5,0.9,1.2"));
    // NMEA numbers map to rows: 65 and 88 become GLONASS 1 and 24, 152 becomes Galileo 2, and 201
    // and 264 become BeiDou 1 and 64.
    EXPECT_EQ(ListOf(p.State), (Sats{{kSystemGps, 1},
                                     {kSystemGps, 2},
                                     {kSystemGlonass, 1},
                                     {kSystemGlonass, 24},
                                     {kSystemGalileo, 2},
                                     {kSystemBeidou, 1},
                                     {kSystemBeidou, 64}}));
    p.Feed("GPRMC,120001.00,A,,,,,,,,,,");
    shown = p.Feed("GPGSA,A,3,05,,,,,,,,,,,,1.5,0.9,1.2");
    ASSERT_TRUE(shown);
    ExpectRows(shown->Rows, ShownRows("- 01 02 ", "- 01 24 ", "- 02 ", "- 01 64 "));
    // Each mask carries bit n-1 for satellite n, up to 32. GLONASS 1 and 24 give 0x800001. BeiDou
    // 64 has no bit, so the BDS mask holds only 0x1 while its text still lists 64.
    EXPECT_EQ(p.State.UsedMask, (std::array<uint32_t, 4>{0x3u, 0x800001u, 0x2u, 0x1u}));
    // The GSA that showed the old group starts the new one, so the list now holds only its own
    // satellite.
    EXPECT_EQ(ListOf(p.State), (Sats{{kSystemGps, 5}}));
}

struct GsaCase {
    const char* Legend;
    const char* Sentence;
    Sats Used;
};

void PrintTo(const GsaCase& c, std::ostream* os) {
    *os << c.Legend;
}

class GsaSatellites : public testing::TestWithParam<GsaCase> {};

TEST_P(GsaSatellites, TakesTheNumbersOfRowSystems) {
    NmeaPlay p;
    p.Feed(GetParam().Sentence);
    EXPECT_EQ(ListOf(p.State), GetParam().Used);
}

// In the first case, 94 becomes GLONASS 30, 151 and 200 become Galileo 1 and 50, and satellites
// keep their sentence order. An integer field after the three DOP values is read as a system id
// and limits the numbers to that system.
const GsaCase kGsaCases[] = {
    {"empty, zero, 33 (SBAS), 95 and 150 are skipped",
     "GPGSA,A,3,,00,33,95,150,94,151,200,32,abc,,,1.5,0.9,1.2",
     {{kSystemGlonass, 30}, {kSystemGalileo, 1}, {kSystemGalileo, 50}, {kSystemGps, 32}}},
    {"BeiDou past 264 has no row",
     "GNGSA,A,3,264,265,,,,,,,,,,,1.5,0.9,1.2",
     {{kSystemBeidou, 64}}},
    {"a 19th field that is no system id (3.3) is not read as a satellite",
     "GPGSA,A,3,25,32,,,,,,,,,,,5.1,1.3,4.9,3.3",
     {{kSystemGps, 25}, {kSystemGps, 32}}},
    {"system id 1: GPS numbers only; SBAS 51 skipped",
     "GNGSA,A,3,29,51,,,,,,,,,,,0.99,0.54,0.83,1",
     {{kSystemGps, 29}}},
    {"system id 2: GLONASS 65..96 and 1..32",
     "GNGSA,A,3,65,96,24,,,,,,,,,,0.99,0.54,0.83,2",
     {{kSystemGlonass, 1}, {kSystemGlonass, 32}, {kSystemGlonass, 24}}},
    {"system id 3: Galileo from 1, also past 32, and in the 151.. numbering",
     "GNGSA,A,3,05,33,36,155,,,,,,,,,1.6,1.3,0.9,3",
     {{kSystemGalileo, 5}, {kSystemGalileo, 33}, {kSystemGalileo, 36}, {kSystemGalileo, 5}}},
    {"system id 4: BeiDou from 1 and in the 201.. numbering",
     "GNGSA,A,3,05,44,63,208,,,,,,,,,1.6,1.3,0.9,4",
     {{kSystemBeidou, 5}, {kSystemBeidou, 44}, {kSystemBeidou, 63}, {kSystemBeidou, 8}}},
    {"system id 5 (QZSS) has no row", "GNGSA,A,3,01,193,,,,,,,,,,,1.6,1.3,0.9,5", {}},
    {"a full sentence with an id: PDOP is not a satellite",
     "GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,1.5,0.9,1.2,1",
     {{kSystemGps, 1},
      {kSystemGps, 2},
      {kSystemGps, 3},
      {kSystemGps, 4},
      {kSystemGps, 5},
      {kSystemGps, 6},
      {kSystemGps, 7},
      {kSystemGps, 8},
      {kSystemGps, 9},
      {kSystemGps, 10},
      {kSystemGps, 11},
      {kSystemGps, 12}}},
    {"BeiDou talker without id numbers from 1",
     "BDGSA,A,3,02,03,214,,,,,,,,,,5.1,1.3,4.9",
     {{kSystemBeidou, 2}, {kSystemBeidou, 3}, {kSystemBeidou, 14}}},
    {"Galileo talker without id numbers from 1",
     "GAGSA,A,3,02,,,,,,,,,,,,5.1,1.3,4.9",
     {{kSystemGalileo, 2}}},
    {"a short sentence ends its satellites four fields before its end", "GPGSA,A,3,07,08,1.0", {}},
};

INSTANTIATE_TEST_SUITE_P(UsedSatellites, GsaSatellites, testing::ValuesIn(kGsaCases));

// Six GSA sentences of twelve: the 64 places fill, later satellites overwrite the last one.
TEST(UsedSatellitesTest, GsaSatellitesPastSixtyFourOverwriteTheLast) {
    NmeaPlay p;
    // Sentences 0 to 2 carry 1 to 12 and sentences 3 to 5 carry 65 to 76. Repeats are not merged,
    // so 36 GPS entries come first.
    for (int sentence = 0; sentence < 6; ++sentence) {
        std::string body = "GNGSA,A,3";
        for (int i = 0; i < 12; ++i) {
            body += ',';
            body += std::to_string((sentence < 3 ? 1 : 65) + i);
        }
        p.Feed(body + ",1.5,0.9,1.2");
    }
    // 72 satellites: 1..12 three times, then GLONASS 1..12 three times.
    ASSERT_EQ(p.State.UsedSatCount, 64);
    // GLONASS entries start at place 36, so place 62 holds the 27th of them, GLONASS 3. Place 63
    // ends with the last satellite written, GLONASS 12.
    EXPECT_EQ(p.State.UsedSatellites[62], (UsedSatellite{kSystemGlonass, 3}));
    EXPECT_EQ(p.State.UsedSatellites[63], (UsedSatellite{kSystemGlonass, 12}));
}

// USV masks replace the GSA list once a USV came: 16 characters carry used and marked masks.
TEST(UsedSatellitesTest, UsvMasksShowMarkedSatellites) {
    NmeaPlay p;
    p.Feed("GPGSA,A,3,07,08,,,,,,,,,,,1.5,0.9,1.2");
    p.Feed("GPRMC,120001.00,A,,,,,,,,,,");
    // The first field is 16 hex characters: GPS used mask 00000003 and marked mask 00000001. The
    // second field is an 8-character GLONASS used mask, 4, which is satellite 3. A marked
    // satellite is shown with a prime after its number.
    auto shown = p.Feed("GPUSV,0000000300000001,00000004");
    ASSERT_TRUE(shown);
    ExpectRows(shown->Rows, ShownRows("- 01' 02 ", "- 03 ", "", ""));
    EXPECT_EQ(p.State.UsedMask[kRowGps], 0x3u);
    EXPECT_EQ(p.State.MarkMask[kRowGps], 0x1u);
    // UsedStateOf gives 2 for a used and marked satellite, 1 for a used one and 0 otherwise. GPS 7
    // from the earlier GSA reads 0 because the USV masks now decide.
    EXPECT_EQ(p.State.UsedStateOf(kSystemGps, 1), 2);
    EXPECT_EQ(p.State.UsedStateOf(kSystemGps, 2), 1);
    EXPECT_EQ(p.State.UsedStateOf(kSystemGps, 7), 0);
    EXPECT_EQ(p.State.UsedStateOf(kSystemGlonass, 3), 1);
    // A number past 32 has no bit: it is not taken for satellite 1 or 2.
    EXPECT_EQ(p.State.UsedStateOf(kSystemGps, 33), 0);
    EXPECT_EQ(p.State.UsedStateOf(kSystemGps, 34), 0);

    // Fields of other lengths leave their masks at zero; the last GSA was added again.
    p.Feed("GPRMC,120002.00,A,,,,,,,,,,");
    // Seven and nine characters match neither field length, so every mask stays zero and every row
    // shows empty.
    shown = p.Feed("GPUSV,0000003,FFFFFFFF0");
    ASSERT_TRUE(shown);
    ExpectRows(shown->Rows, ShownRows("", "", "", ""));
    EXPECT_EQ(ListOf(p.State), (Sats{{kSystemGps, 7}, {kSystemGps, 8}}));
}

TEST(UsedSatellitesTest, UsedStateBeforeUsvComesFromTheList) {
    NmeaPlay p;
    // The trailing ids 1 and 4 put 7 in GPS and 33 in BeiDou.
    p.Feed("GNGSA,A,3,07,,,,,,,,,,,,1.5,0.9,1.2,1");
    p.Feed("GNGSA,A,3,33,,,,,,,,,,,,1.5,0.9,1.2,4");
    // Before any USV, the state is looked up in the list, where both system and number must match.
    // BeiDou 33 is found even though it is past 32, while GPS 33 is not found.
    EXPECT_EQ(p.State.UsedStateOf(kSystemGps, 7), 1);
    EXPECT_EQ(p.State.UsedStateOf(kSystemBeidou, 33), 1);
    EXPECT_EQ(p.State.UsedStateOf(kSystemBeidou, 7), 0);
    EXPECT_EQ(p.State.UsedStateOf(kSystemGps, 33), 0);
}

struct BssCase {
    const char* Legend;
    const char* Bss;
    const char* Dbg; // nullptr: no DBG sentence
    const char* Status;
    std::optional<std::string> Ratio, Cpu, Icb;
    std::optional<double> Distance;
};

void PrintTo(const BssCase& c, std::ostream* os) {
    *os << c.Legend;
}

class BssTexts : public testing::TestWithParam<BssCase> {};

TEST_P(BssTexts, StatusLineDbgValuesAndBaseLine) {
    const BssCase& c = GetParam();
    NmeaPlay p;
    // The quality 4 in this GGA is the value that BaseLine->Quality must show.
    p.Feed("GPGGA,120000.00,5545.1234,N,03736.6543,E,4,08,1.2,150.25,M,14.0,M,,");
    if (c.Dbg) p.Feed(c.Dbg);
    p.Feed(c.Bss);
    const BssInfoTexts t = MakeBssInfoTexts(p.Reader);
    EXPECT_EQ(t.Status, c.Status);
    EXPECT_EQ(t.Ratio, c.Ratio);
    EXPECT_EQ(t.Cpu, c.Cpu);
    EXPECT_EQ(t.Icb, c.Icb);
    ASSERT_EQ(t.BaseLine.has_value(), c.Distance.has_value());
    if (c.Distance) {
        EXPECT_DOUBLE_EQ(t.BaseLine->Distance, *c.Distance);
        EXPECT_EQ(t.BaseLine->Quality, 4);
    }
}

// Counts are right-aligned in six characters. The distance has three decimals in a field at least
// seven characters wide. DBG fields 3, 4 and 6 give the Ratio with two decimals, the CPU time with
// its fraction dropped (17.9 is 17) and the ICB rounded to four decimals (0.123456 is 0.1235).
const BssCase kBssCases[] = {
    {"distance and all DBG values", "GPBSS,12,3,9,1234.5678,2.0",
     "GPDBG,x,y,3.14159,17.9,z,0.123456",
     "BSS  all:    12  err:     3  valid:     9  dist: 1234.568 m", "Ratio: 3.14", "CPU: 17 ms",
     "ICB: 0.1235", 1234.5678},
    {"empty distance: N/A and no base line; empty counts read 0", "GPBSS,,x,5,,", nullptr,
     "BSS  all:     0  err:     0  valid:     5  dist: N/A", kKept, kKept, kKept, std::nullopt},
    {"empty DBG fields leave their labels", "GPBSS,1,0,1,0.5", "GPDBG,a,b,,8,c,",
     "BSS  all:     1  err:     0  valid:     1  dist:   0.500 m", kKept, "CPU: 8 ms", kKept, 0.5},
};

INSTANTIATE_TEST_SUITE_P(UsedSatellites, BssTexts, testing::ValuesIn(kBssCases));

} // namespace
} // namespace veltrano
