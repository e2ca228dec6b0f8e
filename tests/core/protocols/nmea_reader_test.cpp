// Tests of NmeaReader: line assembly, checksum test, split, identification, slots, counters,
// the measured solution interval and Reset.
#include "core/protocols/nmea_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/feed.h"
#include "support/nmea_line.h"

namespace veltrano {
namespace {

using test::FeedAll;
using test::Result;

// Real receiver lines with their own checksums.
const std::string kGga =
    "$GPGGA,193221.00,2037.72792,N,08704.08478,W,1,04,1.7,-30.40,M,-13.9,M,,*7D\r\n";
const std::string kRmc =
    "$GPRMC,193221.00,A,2037.7279,N,08704.0848,W,00.1,201.8,231207,01,W,A*2D\r\n";
const std::string kGsa = "$GPGSA,A,3,10,28,09,13,,,,,,,,,03.4,01.7,03.0*00\r\n";

// Keeps only the codes, for cases where the offsets do not matter.
std::vector<int> Codes(NmeaReader& reader, const std::string& stream) {
    std::vector<int> codes;
    for (const Result& r : FeedAll(reader, stream))
        codes.push_back(r.Code);
    return codes;
}

// Copies exactly FieldCount fields, so stale bytes past the count in a slot are never compared.
std::vector<std::string> FieldsOf(const SentenceSlot& slot) {
    std::vector<std::string> fields;
    fields.reserve(slot.FieldCount);
    for (int i = 0; i < slot.FieldCount; ++i)
        fields.emplace_back(slot.Field(i));
    return fields;
}

// Lowers only from the '*' on, so the checksum digits change case while the address and fields
// stay as they were.
std::string Lowered(std::string line) {
    const size_t star = line.find('*');
    for (size_t i = star; i < line.size(); ++i)
        line[i] = static_cast<char>(std::tolower(line[i]));
    return line;
}

// Replaces the second checksum digit with '0', or with '1' when it already is '0', so the sum is
// wrong whatever it was.
std::string WrongSum(std::string line) {
    line[line.find('*') + 2] = line[line.find('*') + 2] == '0' ? '1' : '0';
    return line;
}

// Each case uses a fresh reader. The codes are sentence kinds (2 GGA, 3 RMC, 4 GSA, 23 HEADINGA,
// and 1 for a kind that has no slot) or -1 for a refused line.
TEST(NmeaReaderTest, ResultsOfStreams) {
    // Cut short with neither '*' nor sum, it is still taken as GGA, with no checksum test.
    const std::string noSum = "$GPGGA,193221.00,2037.72792,N,08704.08478,W,1,04,1.7\r\n";
    const struct {
        const char* Legend;
        std::string Stream;
        std::vector<int> Codes;
    } kCases[] = {
        {"checksum in upper-case hex", kGga, {2}},
        {"checksum in lower-case hex", Lowered(kGga), {2}},
        {"wrong checksum", WrongSum(kGga), {-1}},
        {"leading garbage, binary and text", std::string("\x01\xFFxyz,*\r\n", 9) + kGga, {2}},
        {"back-to-back lines", kGga + kRmc + kGsa, {2, 3, 4}},
        {"no '*' and checksum", noSum, {2}},
        {"LF without CR: no test, even with a wrong sum",
         WrongSum(kGga).erase(kGga.size() - 2, 1),
         {2}},
        {"CR CR LF: no test", WrongSum(kGga).insert(kGga.size() - 2, "\r"), {2}},
        {"'*' with one digit only: no test", "$GPGSA,A*0\r\n", {4}},
        {"empty line", "$\r\n", {1}},
        {"'$' inside a line drops the partial line", "$GPGGA,1932" + kRmc, {3}},
        {"'#' inside a line drops the partial line", "$GPGGA,1932#PXYZ,1\r\n", {1}},
        {"0x10 inside a line drops it", "$GPGGA,19\x10,21.00\r\n" + kGsa, {4}},
        {"0x7F inside a line drops it", "$GPGGA,19\x7F,21.00\r\n" + kGsa, {4}},
        {"non-ASCII byte inside a line drops it", "$GPGGA,19\xC3\xA9\r\n" + kGsa, {4}},
        {"TAB inside a line drops it", "$GPGGA,19\t1\r\n" + kGsa, {4}},
        {"bytes after a dropped line wait for '$'", "$GP\x80GGA,1\r\n,2*00\r\n", {}},
        {"LF outside a line", "\r\n\n", {}},
        {"'#'-line checksum is never tested", "#HEADINGA,COM1,0;1,2*00000000\r\n", {23}},
    };
    // Read from the cases: the checksum is tested only when the line ends in '*', two hex digits
    // and CR LF. A lone LF, an extra CR or a one-digit sum skips the test, and a '#' line is never
    // tested.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        NmeaReader reader;
        EXPECT_EQ(Codes(reader, c.Stream), c.Codes);
    }
}

// A result is reported only at the LF that ends a line: 4 junk bytes plus the GGA length for the
// first, and that plus the RMC length for the second.
TEST(NmeaReaderTest, ResultComesWithTheLineFeedAndNotBefore) {
    NmeaReader reader;
    const std::string stream = "junk" + kGga + kRmc;
    const std::vector<Result> expected = {{4 + kGga.size(), 2}, {4 + kGga.size() + kRmc.size(), 3}};
    EXPECT_EQ(FeedAll(reader, stream), expected);
}

TEST(NmeaReaderTest, LineSplitAcrossFeedsIsOneLine) {
    // The stream arrives in chunks from the port; the reader keeps a partial line meanwhile.
    NmeaReader reader;
    // Offsets restart at each FeedAll call, so the line's result comes at kGga.size() - 30,
    // counted from the third call; the empty feed in between keeps the partial line.
    const size_t cut = 30;
    EXPECT_TRUE(FeedAll(reader, kGga.substr(0, cut)).empty());
    EXPECT_TRUE(FeedAll(reader, std::string("")).empty());
    const std::vector<Result> rest = FeedAll(reader, kGga.substr(cut));
    ASSERT_EQ(rest.size(), 1U);
    EXPECT_EQ(rest[0], (Result{kGga.size() - cut, 2}));
    EXPECT_EQ(reader.Field(kSentenceGga, 2), "2037.72792");
}

// "$GPTXT," is 7 bytes, so the longest line carries 240 'A's; one more makes 250, and the LF, the
// 250th byte, gets -1.
TEST(NmeaReaderTest, LineLengthLimit) {
    // 249 bytes, CR LF included, is the longest line; the byte that makes 250 is refused.
    const std::string head = "$GPTXT,";
    const std::string longest = head + std::string(249 - head.size() - 2, 'A') + "\r\n";
    ASSERT_EQ(longest.size(), 249U);
    const std::string tooLong = head + std::string(250 - head.size() - 2, 'A') + "\r\n";
    // Refused at its 250th byte, an 'A'; the rest, ",B" and CR LF included, must not start a line.
    const std::string farTooLong = head + std::string(300, 'A') + ",B\r\n";

    NmeaReader reader;
    EXPECT_EQ(FeedAll(reader, longest), (std::vector<Result>{{249, 1}}));
    EXPECT_EQ(FeedAll(reader, tooLong), (std::vector<Result>{{250, -1}}));
    // The rest of a refused line is ignored up to the next '$'.
    EXPECT_EQ(FeedAll(reader, farTooLong + kGsa),
              (std::vector<Result>{{250, -1}, {farTooLong.size() + kGsa.size(), 4}}));
}

// The second GGA has a wrong *00 sum and is refused; the slot fields, the GGA count and LastLine
// must all still show the first line.
TEST(NmeaReaderTest, RejectedLineLeavesSlotAndCountersAlone) {
    NmeaReader reader;
    Codes(reader, kGga);
    const std::string other =
        "$GPGGA,193222.00,1111.11111,S,02222.22222,E,1,04,1.7,-30.00,M,-13.9,M,,*00\r\n";
    EXPECT_EQ(Codes(reader, other), (std::vector<int>{-1}));
    EXPECT_EQ(reader.Field(kSentenceGga, 1), "193221.00");
    EXPECT_EQ(reader.Field(kSentenceGga, 2), "2037.72792");
    EXPECT_EQ(reader.GgaCount(), 1U);
    EXPECT_EQ(reader.LastLine().Field(1), "193221.00");
}

// Addresses match in full and by case: GPGGAX, gpgga and GGA are not GGA, yet HEADINGAX still
// counts as HEADINGA, and GNGSV and GBGSV have no GSV kind of their own.
TEST(NmeaReaderTest, IdentifiesAddresses) {
    const struct {
        const char* Address;
        int Kind;
    } kCases[] = {
        {"GPGGA", kSentenceGga},
        {"GNGGA", kSentenceGga},
        {"GPRMC", kSentenceRmc},
        {"GNGSA", kSentenceGsa},
        {"PORZD", kSentenceRzd},
        {"PORZA", kSentenceRza},
        {"GPGSV", kSentenceGpgsv},
        {"GLGSV", kSentenceGlgsv},
        {"GAGSV", kSentenceGagsv},
        {"BDGSV", kSentenceBdgsv},
        {"GNGSV", kSentenceOther},
        {"GBGSV", kSentenceOther},
        {"GNGNS", kSentenceGns},
        {"GPGBS", kSentenceGbs},
        {"PNBSS", kSentenceBss},
        {"PONVER", kSentenceOther},
        {"PIREVER", kSentenceVer},
        {"POIMU", kSentenceImu},
        {"PNBLS", kSentenceBls},
        {"GNCST", kSentenceCst},
        {"GPGST", kSentenceCst},
        {"POTME", kSentenceTme},
        {"PODBG", kSentenceDbg},
        {"GPHDT", kSentenceHdt},
        {"POUSV", kSentenceUsv},
        {"POIMD", kSentenceImd},
        {"HEADINGA", kSentenceHeadinga},
        {"HEADINGAX", kSentenceHeadinga},
        {"GPGGAX", kSentenceOther},
        {"GGA", kSentenceOther},
        {"gpgga", kSentenceOther},
        {"GPVTG", kSentenceOther},
        {"", kSentenceOther},
        // The GSV addresses are tried before the second group of types.
        {"GPGSVER", kSentenceGpgsv},
        // The first five characters of a seven-character address name the GSV kinds.
        {"GLGSVXX", kSentenceGlgsv},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Address);
        NmeaReader reader;
        EXPECT_EQ(Codes(reader, test::NmeaLine(std::string(c.Address) + ",x,y")),
                  (std::vector<int>{c.Kind}));
        EXPECT_EQ(reader.LastLine().Field(0), c.Address);
        const SentenceSlot* slot = reader.Slot(c.Kind);
        // No slot is kept for lines of no stored kind or for PORZA, though LastLine still shows
        // them.
        if (c.Kind == kSentenceOther || c.Kind == kSentenceRza) {
            EXPECT_EQ(slot, nullptr);
        } else {
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(FieldsOf(*slot), (std::vector<std::string>{c.Address, "x", "y"}));
        }
    }
}

// Kinds 2 to 5 and 7 to 23 each own a separate slot. The kinds around them have none, and reads of
// them give 0 fields and empty text rather than failing.
TEST(NmeaReaderTest, EveryStoredKindHasItsOwnSlot) {
    const int kStored[] = {2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13,
                           14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    NmeaReader reader;
    std::vector<const SentenceSlot*> seen;
    for (const int kind : kStored) {
        const SentenceSlot* slot = reader.Slot(kind);
        ASSERT_NE(slot, nullptr) << kind;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), slot), 0) << kind;
        seen.push_back(slot);
    }
    for (const int kind : {-1, 0, 1, 6, 24}) {
        EXPECT_EQ(reader.Slot(kind), nullptr) << kind;
        EXPECT_EQ(reader.FieldCount(kind), 0) << kind;
        EXPECT_EQ(reader.Field(kind, 0), "") << kind;
    }
}

TEST(NmeaReaderTest, SplitsFields) {
    // "$GPXXX" plus 45 numbered fields makes 46 fields in all; only the address and fields 1 to 39
    // are kept.
    std::string fortyFive = "$GPXXX";
    for (int i = 1; i <= 45; ++i) {
        fortyFive += ',';
        fortyFive += std::to_string(i);
    }
    std::vector<std::string> firstForty = {"GPXXX"};
    for (int i = 1; i <= 39; ++i)
        firstForty.push_back(std::to_string(i));
    // 39 commas after the address make exactly 40 fields, all empty but the first.
    std::vector<std::string> fortyEmpty(40, "");
    fortyEmpty[0] = "GPXXX";

    const struct {
        const char* Legend;
        std::string Line;
        std::vector<std::string> Fields;
    } kCases[] = {
        {"checksum not in the last field",
         kGsa,
         {"GPGSA", "A", "3", "10", "28", "09", "13", "", "", "", "", "", "", "", "", "03.4", "01.7",
          "03.0"}},
        {"empty fields, empty last field", "$GPXXX,,a,,\r\n", {"GPXXX", "", "a", "", ""}},
        {"no checksum: CR LF stay out", "$GPXXX,a,b\r\n", {"GPXXX", "a", "b"}},
        {"no checksum, LF only", "$GPXXX,a,b\n", {"GPXXX", "a", "b"}},
        {"fields end at the first '*'", "$GPXXX,a*b,c\r\n", {"GPXXX", "a"}},
        {"fields end at the first CR", "$GPXXX,a\r\r\n", {"GPXXX", "a"}},
        {"';' is text in a '$'-line", "$GPXXX,a;b,c\r\n", {"GPXXX", "a;b", "c"}},
        {"'#'-line splits at ',' and ';'",
         "#HEADINGA,COM1,0,50.5;SOL,NARROW,1.5*1f2e\r\n",
         {"HEADINGA", "COM1", "0", "50.5", "SOL", "NARROW", "1.5"}},
        {"a field longer than 19 characters is cut",
         "$GPXXX,12345678901234567890123,x\r\n",
         {"GPXXX", "1234567890123456789", "x"}},
        {"an address longer than 19 characters is cut",
         "$ABCDEFGHIJKLMNOPQRSTUVW,x\r\n",
         {"ABCDEFGHIJKLMNOPQRS", "x"}},
        {"more than 40 fields keep the first 40", fortyFive + "\r\n", firstForty},
        {"exactly 40 fields", "$GPXXX" + std::string(39, ',') + "\r\n", fortyEmpty},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        NmeaReader reader;
        const std::vector<int> codes = Codes(reader, c.Line);
        ASSERT_EQ(codes.size(), 1U);
        // Every line here is accepted, so LastLine holds its fields.
        EXPECT_GT(codes[0], 0);
        EXPECT_EQ(FieldsOf(reader.LastLine()), c.Fields);
    }
}

TEST(NmeaReaderTest, ShortLineAfterLongOneReadsOnlyItsOwnFields) {
    // The slot keeps stale bytes beyond the field count; readers must not see them.
    NmeaReader reader;
    Codes(reader, kGga);
    // Two fields after a 15-field GGA: indices 2, 39, 40 and -1 must all read empty.
    Codes(reader, "$GPGGA,1\r\n");
    EXPECT_EQ(reader.FieldCount(kSentenceGga), 2);
    EXPECT_EQ(reader.Field(kSentenceGga, 1), "1");
    EXPECT_EQ(reader.Field(kSentenceGga, 2), "");
    EXPECT_EQ(reader.Field(kSentenceGga, 39), "");
    EXPECT_EQ(reader.Field(kSentenceGga, 40), "");
    EXPECT_EQ(reader.Field(kSentenceGga, -1), "");
}

// LastLine changes with every accepted line, including GPVTG and PORZA, which have no slot of
// their own.
TEST(NmeaReaderTest, LastLineFollowsEveryAcceptedLine) {
    NmeaReader reader;
    Codes(reader, kGga);
    EXPECT_EQ(reader.LastLine().Field(0), "GPGGA");
    Codes(reader, "$GPVTG,,T,,M,0.0,N*00\n");
    EXPECT_EQ(FieldsOf(reader.LastLine()),
              (std::vector<std::string>{"GPVTG", "", "T", "", "M", "0.0", "N"}));
    Codes(reader, "$PORZA,1,2\r\n");
    EXPECT_EQ(FieldsOf(reader.LastLine()), (std::vector<std::string>{"PORZA", "1", "2"}));
    Codes(reader, kRmc);
    EXPECT_EQ(reader.LastLine().Field(0), "GPRMC");
    // The GGA slot is untouched by the lines in between.
    EXPECT_EQ(reader.Field(kSentenceGga, 2), "2037.72792");
    // kGga splits into the address and 14 fields, 15 in all.
    EXPECT_EQ(reader.FieldCount(kSentenceGga), 15);
}

// The wrong-sum RMC at the end is refused and not counted, GPGSV adds nothing to the GLGSV count,
// and GSA is counted nowhere here.
TEST(NmeaReaderTest, CountsGgaRmcGnsAndGlgsv) {
    NmeaReader reader;
    Codes(reader, kGga + kGga + kRmc + kGsa + "$GNGNS,1\r\n$GLGSV,1\r\n$GLGSV,2\r\n$GLGSV,3\r\n" +
                      "$GPGSV,1\r\n" + WrongSum(kRmc));
    EXPECT_EQ(reader.GgaCount(), 2U);
    EXPECT_EQ(reader.RmcCount(), 1U);
    EXPECT_EQ(reader.GnsCount(), 1U);
    EXPECT_EQ(reader.GlgsvCount(), 3U);
}

// The interval is the step between the time fields of two lines of the same kind, in ms and capped
// at 1000: 11:59:59.50 to 12:00:00.00 is 500. Short or garbage seconds read as 0 s, so 1200 after
// 11:59:59.70 gives 300.
TEST(NmeaReaderTest, MeasuresIntervalPerKind) {
    const struct {
        const char* Legend;
        std::vector<std::string> Lines;
        int Expected;
    } kCases[] = {
        {"over the minute", {"$GPGGA,115959.50\r\n", "$GPGGA,120000.00\r\n"}, 500},
        {"above a second is capped", {"$GPGGA,120000.00\r\n", "$GPGGA,120001.20\r\n"}, 1000},
        {"tenth of a second", {"$GPGGA,120000.20\r\n", "$GPGGA,120000.30\r\n"}, 100},
        {"milliseconds", {"$GNRMC,120010.000\r\n", "$GNRMC,120010.250\r\n"}, 250},
        {"GNS", {"$GNGNS,120010.4\r\n", "$GNGNS,120010.6\r\n"}, 200},
        {"same time", {"$GPGGA,120000.00\r\n", "$GPGGA,120000.00\r\n"}, 0},
        {"a step back wraps and is capped", {"$GPGGA,193227.00\r\n", "$GPGGA,193226.00\r\n"}, 1000},
        {"each kind compares with its own kind",
         {"$GPGGA,120000.00\r\n", "$GPRMC,120005.00\r\n", "$GPGGA,120000.40\r\n"},
         400},
        {"first sentence compares with the empty slot", {"$GPGGA,120000.30\r\n"}, 300},
        {"a short time field reads as 0 s", {"$GPGGA,115959.70\r\n", "$GPGGA,1200\r\n"}, 300},
        {"garbage seconds read as 0 s", {"$GPGGA,115959.70\r\n", "$GPGGA,1200xx\r\n"}, 300},
        {"a step back of more than a minute stays at 0",
         {"$GPGGA,120099.00\r\n", "$GPGGA,120000.00\r\n"},
         0},
        {"not-a-number seconds", {"$GPGGA,120000.30\r\n", "$GPGGA,1200nan\r\n"}, 0},
        {"huge seconds", {"$GPGGA,120000.30\r\n", "$GPGGA,12001e300\r\n"}, 1000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        // A fresh reader per case, so the first line is compared with an empty slot.
        NmeaReader reader;
        for (const std::string& line : c.Lines)
            Codes(reader, line);
        EXPECT_EQ(reader.IntervalMs(), c.Expected);
    }
}

// GSA, ZDA and a refused GGA must leave the 250 ms measured from the two good GGA lines.
TEST(NmeaReaderTest, OtherKindsAndRejectedLinesKeepTheInterval) {
    NmeaReader reader;
    Codes(reader, "$GPGGA,120000.00\r\n$GPGGA,120000.25\r\n");
    ASSERT_EQ(reader.IntervalMs(), 250);
    Codes(reader, "$GPGSA,120009.00\r\n$GPZDA,120009.00\r\n");
    Codes(reader, WrongSum(test::NmeaLine("GPGGA,120000.75")));
    EXPECT_EQ(reader.IntervalMs(), 250);
}

// 0x10 sets DleSeen both outside a line and inside one, where it also drops the line, so no code
// comes out.
TEST(NmeaReaderTest, DleSeenInAndOutOfLines) {
    NmeaReader reader;
    EXPECT_FALSE(reader.DleSeen());
    Codes(reader, "\x10");
    EXPECT_TRUE(reader.DleSeen());
    reader.SetDleSeen(false);
    EXPECT_EQ(Codes(reader, "$GPGGA,1\x10,2\r\n"), std::vector<int>{});
    EXPECT_TRUE(reader.DleSeen());
}

// Reset drops the partial line and zeroes the four counters, but the slots, the position source,
// the interval and DleSeen stay; the trailing 0x10 in the stream is what set DleSeen.
TEST(NmeaReaderTest, ResetClearsAssemblyAndCountersOnly) {
    NmeaReader reader;
    // RMC is set as position source to show that Reset keeps it.
    reader.SetPositionSource(kSentenceRmc);
    Codes(reader, "$GPRMC,1\r\n$GNGNS,1\r\n$GLGSV,1\r\n$GPGGA,120000.00,1\r\n" +
                      std::string("$GPGGA,120000.20,2\r\n\x10"));
    ASSERT_EQ(reader.GgaCount(), 2U);

    Codes(reader, "$GPGGA,120000.40,3"); // partial line
    reader.Reset();
    EXPECT_EQ(reader.GgaCount(), 0U);
    EXPECT_EQ(reader.RmcCount(), 0U);
    EXPECT_EQ(reader.GnsCount(), 0U);
    EXPECT_EQ(reader.GlgsvCount(), 0U);
    EXPECT_EQ(reader.Field(kSentenceGga, 2), "2");
    EXPECT_EQ(reader.Field(kSentenceGlgsv, 1), "1");
    EXPECT_EQ(reader.PositionSource(), kSentenceRmc);
    EXPECT_EQ(reader.IntervalMs(), 200);
    EXPECT_TRUE(reader.DleSeen());

    // The partial line is gone: its tail alone is no line.
    EXPECT_EQ(Codes(reader, ",4\r\n"), std::vector<int>{});
    EXPECT_EQ(Codes(reader, "$GPGGA,120000.60\r\n"), std::vector<int>{kSentenceGga});
    EXPECT_EQ(reader.GgaCount(), 1U);
    // The kept GGA slot still holds 120000.20, so the next GGA at 120000.60 measures 400 ms.
    EXPECT_EQ(reader.IntervalMs(), 400);
}

// A new reader has position source 0, no interval, and an empty GGA slot and LastLine.
TEST(NmeaReaderTest, StartsEmpty) {
    NmeaReader reader;
    EXPECT_EQ(reader.PositionSource(), 0);
    EXPECT_EQ(reader.IntervalMs(), 0);
    EXPECT_EQ(reader.FieldCount(kSentenceGga), 0);
    EXPECT_EQ(reader.LastLine().FieldCount, 0);
}

} // namespace
} // namespace veltrano
