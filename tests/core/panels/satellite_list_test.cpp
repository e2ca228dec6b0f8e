// The satellite list: GSV cycles, the number table, BINR and BINR2 satellite messages, marking
// of used satellites and the stable sort.
#include "core/panels/satellite_list.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/protocols/binr2_encoder.h"
#include "core/protocols/binr_encoder.h"
#include "support/feed.h"
#include "support/nmea_line.h"

namespace veltrano {

// gtest's printer for SatelliteEntry, kept in veltrano beside the type so argument-dependent
// lookup finds it. The byte fields are cast to int so they print as numbers, not characters.
static void PrintTo(const SatelliteEntry& e, std::ostream* os) {
    *os << "{code " << int(e.SystemCode) << " #" << int(e.Number) << " snr " << int(e.Snr1) << "/"
        << int(e.Snr2) << " used " << int(e.UsedState) << " el " << e.Elevation << " az "
        << e.Azimuth << "}";
}

// Field-by-field equality so EXPECT_EQ can compare entries and vectors of them; it sits in
// veltrano for the same lookup reason.
static bool operator==(const SatelliteEntry& a, const SatelliteEntry& b) {
    return a.SystemCode == b.SystemCode && a.Number == b.Number && a.Snr1 == b.Snr1 &&
           a.Snr2 == b.Snr2 && a.UsedState == b.UsedState && a.Elevation == b.Elevation &&
           a.Azimuth == b.Azimuth;
}

namespace {

// The parameters put used last, while the brace list places it fifth, after snr2. Calls therefore
// list code, number, both ratios, elevation, azimuth and then used.
SatelliteEntry Entry(uint8_t code, uint8_t number, uint8_t snr1 = 0, uint8_t snr2 = 0,
                     int elevation = 0, int azimuth = 0, uint8_t used = 0) {
    return {code, number, snr1, snr2, used, elevation, azimuth};
}

// Copies only the first LiveCount entries, because slots beyond the count can hold entries that
// are not part of the list.
std::vector<SatelliteEntry> LiveOf(const SatelliteList& l) {
    return {l.Live.begin(), l.Live.begin() + l.LiveCount};
}

// Likewise bounded by SnapshotCount.
std::vector<SatelliteEntry> SnapshotOf(const SatelliteList& l) {
    return {l.Snapshot.begin(), l.Snapshot.begin() + l.SnapshotCount};
}

// Feeds NMEA sentences as the dispatcher does: GSV kinds go to the list.
class GsvPlay {
public:
    // The three members persist across calls, so each sentence sees what earlier ones left, as in
    // the dispatcher.
    NmeaReader Reader;
    UsedSatelliteState Used;
    SatelliteList List;

    // Returns the result code of the sentence, or 0 when the reader produced nothing; Gsv passes
    // that code straight to AddGsvSatellites.
    int Kind(const std::string& body) {
        const auto results = test::FeedAll(Reader, test::BytesOf(test::NmeaLine(body)));
        EXPECT_EQ(results.size(), 1u) << body;
        return results.empty() ? 0 : results.back().Code;
    }
    // Returns whether the sentence published a set.
    bool Gsv(const std::string& body, bool sort = false) {
        return List.AddGsvSatellites(Reader, Kind(body), Used, sort);
    }
};

// "GPGSV,n,i,total" followed by `count` satellites numbered from `first`.
std::string Gsv(const char* talker, int messages, int index, int first, int count) {
    // Total-in-view is fixed at 99, and every satellite gets elevation 45, azimuth 180 and ratio
    // 40, so entries differ only by number. Gsv("GP", 3, 2, 5, 4) gives GPGSV,3,2,99 followed by
    // satellites 5 to 8.
    std::string body = std::string(talker) + "GSV," + std::to_string(messages) + "," +
                       std::to_string(index) + ",99";
    for (int i = 0; i < count; ++i) {
        body += ',';
        body += std::to_string(first + i);
        body += ",45,180,40";
    }
    return body;
}

TEST(SatelliteListTest, GsvGroupIsPublishedWhenTheNextGroupBegins) {
    GsvPlay p;
    // Messages 1 to 3 of a three-message group only accumulate; nothing is published while the
    // cycle is open.
    EXPECT_FALSE(p.Gsv(Gsv("GP", 3, 1, 1, 4)));
    EXPECT_FALSE(p.Gsv(Gsv("GP", 3, 2, 5, 4)));
    EXPECT_FALSE(p.Gsv(Gsv("GP", 3, 3, 9, 4)));
    EXPECT_EQ(p.List.SnapshotCount, 0);
    EXPECT_EQ(p.List.GsvAccumulated, 12);
    // Message 1 of the next group closes the cycle. The 12 gathered satellites are published, and
    // this sentence's 4 start the new count.
    EXPECT_TRUE(p.Gsv(Gsv("GP", 3, 1, 20, 4)));
    ASSERT_EQ(p.List.LiveCount, 12);
    ASSERT_EQ(p.List.SnapshotCount, 12);
    // The new cycle gathers in the live list; the strip and the sky view draw the snapshot.
    EXPECT_EQ(p.List.Live[0].Number, 20);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(p.List.Snapshot[i].Number, i + 1);
    EXPECT_EQ(p.List.GsvAccumulated, 4);
}

// The end of one talker's group closes the cycle at that talker's next sentence.
TEST(SatelliteListTest, AlternatingTalkersCloseTheCycleAtTheirNextGroup) {
    GsvPlay p;
    // GP sends one message, GL two and BD one. When GL starts again, the 2 + 4 + 1 + 1 = 8
    // satellites are published.
    EXPECT_FALSE(p.Gsv(Gsv("GP", 1, 1, 1, 2)));
    EXPECT_FALSE(p.Gsv(Gsv("GL", 2, 1, 65, 4)));
    EXPECT_FALSE(p.Gsv(Gsv("GL", 2, 2, 69, 1)));
    EXPECT_FALSE(p.Gsv(Gsv("BD", 1, 1, 201, 1))); // no cycle flag of its own
    EXPECT_TRUE(p.Gsv(Gsv("GL", 1, 1, 70, 1)));
    EXPECT_EQ(p.List.SnapshotCount, 8);
    // Every flag was cleared: GPGSV, whose group had ended before, starts no new cycle.
    EXPECT_FALSE(p.Gsv(Gsv("GP", 1, 1, 3, 1)));
    // GA has now been seen once and has its flag, so its next message 1 publishes the three
    // gathered since: GL 70, GP 3 and GA 5.
    EXPECT_FALSE(p.Gsv(Gsv("GA", 1, 1, 5, 1)));
    EXPECT_TRUE(p.Gsv(Gsv("GA", 1, 1, 6, 1)));
    EXPECT_EQ(p.List.SnapshotCount, 3);
}

TEST(SatelliteListTest, ShortSentencesAddNoSatelliteAndExtraOnesAreDropped) {
    GsvPlay p;
    p.Gsv("GPGSV,9,1,99,05,45"); // six fields
    p.Gsv("GPGSV,9,2,99");       // four fields
    EXPECT_EQ(p.List.GsvAccumulated, 0);
    p.Gsv("GPGSV,9,3,99,05,45,180,40,7"); // a trailing signal id is no satellite
    EXPECT_EQ(p.List.GsvAccumulated, 1);
    // Seventeen messages of four would bring the count to 1 + 68 = 69. The list stops at 64 and
    // drops the rest.
    for (int i = 0; i < 17; ++i)
        p.Gsv(Gsv("GL", 17, i + 1, 65, 4));
    EXPECT_EQ(p.List.GsvAccumulated, 64);
    EXPECT_TRUE(p.Gsv(Gsv("GL", 1, 1, 65, 1)));
    EXPECT_EQ(p.List.LiveCount, 64);
    // Index 0 is the lone GPS 05. The first 15 GL messages fill indices 1 to 60 with GLONASS 1 to
    // 4 each. The 16th adds IDs 65, 66 and 67, so index 63 is GLONASS 3.
    EXPECT_EQ(p.List.Snapshot[0], Entry(kSystemGps, 5, 40, 0, 45, 180));
    EXPECT_EQ(p.List.Snapshot[63], Entry(kSystemGlonass, 3, 40, 0, 45, 180));
}

struct NumberCase {
    const char* Legend;
    const char* Talker;
    int Id;
    // When set, a GLGSV reaches the reader before the tested sentence. This changes how a GPGSV ID
    // in the GLONASS range is read.
    bool GlgsvBefore;
    uint8_t Code;
    uint8_t Number;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.Legend;
}

class GsvNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(GsvNumbers, SystemAndNumber) {
    const NumberCase& c = GetParam();
    GsvPlay p;
    // Sent through Kind only, so the reader sees the GLGSV but the list gains nothing.
    if (c.GlgsvBefore) p.Kind("GLGSV,1,1,00");
    // What an ID of no known system keeps.
    p.List.Live[0].SystemCode = kSystemSbas;
    // One satellite with elevation 12, azimuth 345, ratio 41 and the tested ID.
    p.Gsv(std::string(c.Talker) + "GSV,1,1,01," + std::to_string(c.Id) + ",12,345,41");
    const SatelliteEntry& e = p.List.Live[0];
    EXPECT_EQ(int(e.SystemCode), int(c.Code));
    EXPECT_EQ(int(e.Number), int(c.Number));
    // An entry left empty by a wrapped ID has no elevation, azimuth or ratio to check.
    if (c.Code != kSystemNone) {
        EXPECT_EQ(e.Elevation, 12);
        EXPECT_EQ(e.Azimuth, 345);
        EXPECT_EQ(e.Snr1, 41);
    }
}

// Shown mappings: 33 and 63 become SBAS 120 and 150, which is ID + 87. IDs 64 to 94 become GLONASS
// ID - 64. 152 becomes Galileo 2. 201 and 255 become BeiDou 1 and 55. GA and BD talkers keep small
// IDs, and BD also takes 214 as BeiDou 14. IDs 95 and 150 fit none of these and keep the preset
// SBAS code. 256 wraps to 0 and yields an empty entry.
const NumberCase kNumberCases[] = {
    {"GPS 1", "GP", 1, false, kSystemGps, 1},
    {"GPS 32", "GP", 32, false, kSystemGps, 32},
    {"33 is SBAS 120", "GP", 33, false, kSystemSbas, 120},
    {"63 is SBAS 150", "GP", 63, false, kSystemSbas, 150},
    {"64 is GLONASS 0", "GL", 64, false, kSystemGlonass, 0},
    {"65 is GLONASS 1", "GL", 65, false, kSystemGlonass, 1},
    {"94 is GLONASS 30", "GL", 94, false, kSystemGlonass, 30},
    {"70 in GPGSV after a GLGSV is Q 6", "GP", 70, true, kSystemQ, 6},
    {"70 in GPGSV without GLGSV is GLONASS 6", "GP", 70, false, kSystemGlonass, 6},
    {"70 in GLGSV stays GLONASS 6", "GL", 70, true, kSystemGlonass, 6},
    {"152 is Galileo 2", "GA", 152, false, kSystemGalileo, 2},
    {"201 is BeiDou 1", "BD", 201, false, kSystemBeidou, 1},
    {"255 is BeiDou 55", "GP", 255, false, kSystemBeidou, 55},
    {"95 keeps the system code", "GP", 95, false, kSystemSbas, 95},
    {"150 keeps the system code", "GL", 150, false, kSystemSbas, 150},
    {"256 wraps to 0: an empty entry", "GP", 256, false, kSystemNone, 0},
    {"Galileo talker numbered from 1", "GA", 5, false, kSystemGalileo, 5},
    {"Galileo talker past 32", "GA", 36, false, kSystemGalileo, 36},
    {"BeiDou talker numbered from 1", "BD", 13, false, kSystemBeidou, 13},
    {"BeiDou talker past 32", "BD", 37, false, kSystemBeidou, 37},
    {"BeiDou talker in the 201 numbering", "BD", 214, false, kSystemBeidou, 14},
};

INSTANTIATE_TEST_SUITE_P(SatelliteList, GsvNumbers, testing::ValuesIn(kNumberCases));

TEST(SatelliteListTest, GsvMarksUsedSatellites) {
    GsvPlay p;
    // The GSA names satellite 07 as used. AddGsa records that in Used, so the GSV that follows
    // marks GPS 7 with UsedState 1 and leaves GPS 8 at 0.
    p.Kind("GNGSA,A,3,07,,,,,,,,,,,,1.5,0.9,1.2");
    p.Used.AddGsa(p.Reader);
    p.Gsv("GPGSV,1,1,02,07,10,20,30,08,11,21,31");
    EXPECT_EQ(p.List.Live[0], Entry(kSystemGps, 7, 30, 0, 10, 20, 1));
    EXPECT_EQ(p.List.Live[1], Entry(kSystemGps, 8, 31, 0, 11, 21, 0));
}

// ---- BINR and BINR2 -----------------------------------------------------------------------

void StoreBinr(BinrDecoder& d, uint8_t id, const Bytes& body) {
    // StoreMessage expects the message id as the first byte, followed by the body, and returns the
    // id it stored.
    Bytes frame = {id};
    frame.insert(frame.end(), body.begin(), body.end());
    ASSERT_EQ(d.StoreMessage(frame.data(), frame.size()), id);
}

TEST(SatelliteListTest, BinrRecordsWithTheReceiversOwnGroup) {
    BinrDecoder d;
    BinrSatellites list;
    list.Count = 3;
    // Each item is system, number, elevation, azimuth and ratio, as the expected entries confirm.
    list.Items[0] = {kSystemGps, 33, 25, 100, 44};
    list.Items[1] = {kSystemGlonass, 5, -3, 359, 20};
    list.Items[2] = {kSystemGps, 7, 80, 10, 50};
    StoreBinr(d, kBinrSatellitesMessage, EncodeBinrSatellites(list));
    BinrPvtStatus status;
    // Bit 6 of the GPS mask marks GPS 7, the bit index being one below the number.
    status.GpsUsedMask = 1u << 6;
    UsedSatelliteState used;
    used.TakeBinr(status);

    SatelliteList l;
    // With sorting on, the order is GPS, then GLONASS, then the Q group. GPS 33 is listed as Q 1.
    l.TakeBinrSatellites(d, used, true);
    const std::vector<SatelliteEntry> expected = {
        Entry(kSystemGps, 7, 50, 0, 80, 10, 1),
        Entry(kSystemGlonass, 5, 20, 0, -3, 359),
        Entry(kSystemQ, 1, 44, 0, 25, 100),
    };
    EXPECT_EQ(LiveOf(l), expected);
    EXPECT_EQ(SnapshotOf(l), expected);
}

struct Binr2Case {
    const char* Legend;
    Binr2Satellite Satellite;
    SatelliteEntry Expected;
};

void PrintTo(const Binr2Case& c, std::ostream* os) {
    *os << c.Legend;
}

// Elevation 455 and azimuth 3599 are in tenths of a degree and read back as 45 and 359. The ratio
// is also in tenths: 455 gives 45 and 301 gives 30. Extra signals go into Further in order.
Binr2Satellite Sat2(uint8_t type, uint16_t snr, std::vector<Binr2Signal> further = {}) {
    Binr2Satellite s;
    s.SignalType = type;
    s.Number = 11;
    s.Elevation = 455;
    s.Azimuth = 3599;
    s.Snr = snr;
    for (size_t i = 0; i < further.size(); ++i)
        s.Further[i] = further[i];
    return s;
}

class Binr2Bands : public testing::TestWithParam<Binr2Case> {};

TEST_P(Binr2Bands, SystemAndRatios) {
    Binr2Satellites list;
    list.Count = 1;
    list.Items[0] = GetParam().Satellite;
    Binr2Decoder d;
    const Bytes payload = EncodeBinr2Satellites(list);
    ASSERT_EQ(d.StorePayload(payload.data(), payload.size()), kBinr2SatellitesMessage);
    ASSERT_EQ(d.Satellites().Count, 1);
    SatelliteList l;
    l.Live[0] = Entry(kSystemGps, 99, 77, 77, 1, 1, 1); // left over from an earlier message
    // The used state is empty, so UsedState must come out 0. The leftover entry must be
    // overwritten in every field.
    l.TakeBinr2Satellites(d, UsedSatelliteState{}, false);
    EXPECT_EQ(LiveOf(l), std::vector<SatelliteEntry>{GetParam().Expected});
}

// First-band signals fill Snr1 and second-band ones fill Snr2; type 0x12 fills neither. A further
// signal only fills a band still at zero. In the eighth row, 0x0A 350 fills Snr2 with 35, and 0x02
// 500 is skipped because Snr1 already holds 42. In the ninth, the main 0x0A gives Snr2 30, so the
// further 0x0A is skipped and 0x02 250 fills Snr1 with 25.
const Binr2Case kBinr2Cases[] = {
    {"GPS first band", Sat2(0x02, 455), Entry(kSystemGps, 11, 45, 0, 45, 359)},
    {"GPS second band", Sat2(0x0A, 301), Entry(kSystemGps, 11, 0, 30, 45, 359)},
    {"type 20 is a second-band signal", Sat2(20, 388), Entry(kSystemGalileo, 11, 0, 38, 45, 359)},
    {"band bits 0x10 give no ratio", Sat2(0x12, 388), Entry(kSystemGps, 11, 0, 0, 45, 359)},
    {"GLONASS as system 6", Sat2(0x06, 100), Entry(kSystemGlonass, 11, 10, 0, 45, 359)},
    {"SBAS", Sat2(0x03, 100), Entry(kSystemSbas, 11, 10, 0, 45, 359)},
    {"BeiDou", Sat2(0x05, 100), Entry(kSystemBeidou, 11, 10, 0, 45, 359)},
    {"further signals fill the empty band", Sat2(0x02, 420, {{0x0A, 350}, {0x02, 500}}),
     Entry(kSystemGps, 11, 42, 35, 45, 359)},
    {"a further signal never replaces a ratio", Sat2(0x0A, 300, {{0x0A, 350}, {0x02, 250}}),
     Entry(kSystemGps, 11, 25, 30, 45, 359)},
    {"system bits 7: an empty entry", Sat2(0x07, 420), Entry(kSystemNone, 11)},
};

INSTANTIATE_TEST_SUITE_P(SatelliteList, Binr2Bands, testing::ValuesIn(kBinr2Cases));

// ---- Sort, publish, clear -----------------------------------------------------------------

TEST(SatelliteListTest, StableSortBySystemThenNumber) {
    SatelliteList l;
    // Every system appears, plus two GPS 7 entries told apart only by Snr1, and three entries (two
    // with no system, one with code 3) that compare equal.
    const std::vector<SatelliteEntry> input = {
        Entry(kSystemSbas, 120), Entry(kSystemGps, 7, 1),  Entry(kSystemNone, 0, 1),
        Entry(kSystemQ, 2),      Entry(kSystemGlonass, 3), Entry(kSystemGps, 2),
        Entry(kSystemBeidou, 1), Entry(kSystemGalileo, 4), Entry(3, 0, 2),
        Entry(kSystemGps, 7, 2), Entry(kSystemNone, 0, 3),
    };
    std::copy(input.begin(), input.end(), l.Live.begin());
    l.Live[input.size()] = Entry(kSystemGps, 1); // past LiveCount: not sorted in
    l.LiveCount = static_cast<uint8_t>(input.size());

    // Without sorting, the snapshot is the live list exactly as it stands.
    l.PublishSatellites(false);
    EXPECT_EQ(SnapshotOf(l), input);

    l.PublishSatellites(true);
    // The order is GPS, GLONASS, Galileo, BeiDou, SBAS, Q, then no system, with code 3 ranking
    // equal to none. Equal keys keep their input order: GPS 7 with Snr1 1 comes before Snr1 2, and
    // the last three come as they were given.
    const std::vector<SatelliteEntry> sorted = {
        Entry(kSystemGps, 2),     Entry(kSystemGps, 7, 1),  Entry(kSystemGps, 7, 2),
        Entry(kSystemGlonass, 3), Entry(kSystemGalileo, 4), Entry(kSystemBeidou, 1),
        Entry(kSystemSbas, 120),  Entry(kSystemQ, 2),       Entry(kSystemNone, 0, 1),
        Entry(3, 0, 2),           Entry(kSystemNone, 0, 3),
    };
    EXPECT_EQ(LiveOf(l), sorted);
    EXPECT_EQ(SnapshotOf(l), sorted);
    EXPECT_EQ(l.Live[input.size()], Entry(kSystemGps, 1));

    l.Clear();
    // Clear drops both counts to zero; the arrays themselves are not checked.
    EXPECT_EQ(l.LiveCount, 0);
    EXPECT_EQ(l.SnapshotCount, 0);
}

} // namespace
} // namespace veltrano
