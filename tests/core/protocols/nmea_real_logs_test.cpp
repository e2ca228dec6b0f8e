// NmeaReader on twenty recordings of real receivers (tests/data/nmea-logs): every receiver line
// is accepted, the sentence counts agree with the collection's index, and positions and times
// read from GGA, RMC and GNS agree with the reports an independent decoder made of the same
// sentences (the .chk files).
#include "core/geo/nmea_fields.h"
#include "core/protocols/nmea_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/feed.h"
#include "support/text_file.h"

namespace veltrano {
namespace {

using test::FeedAll;
using test::Result;

const std::filesystem::path kLogDir = std::filesystem::path(VELTRANO_TEST_DATA) / "nmea-logs";

struct RealLog {
    const char* File;
    // Lines (1-based) refused or dropped when the '#' comment header is fed as well.
    std::vector<int> RejectedWithHeader;
    std::vector<int> DroppedWithHeader;
    // RMC lines the index does not count: it misses one that starts with a blank.
    uint32_t RmcNotInIndex = 0;
};

void PrintTo(const RealLog& log, std::ostream* os) {
    *os << log.File;
}

const RealLog kLogs[] = {
    {"ac12.log", {}, {}},
    // Its comment header holds TAB characters, which are no line bytes.
    {"beidou-bd.log", {}, {6, 7, 8, 9, 10, 11}, 1},
    {"blumax-gps009.log", {}, {}},
    {"ericsson-gru04-02-70sec.log", {}, {}},
    {"furuno_gl_ga.log", {}, {}},
    {"garmin15x.log", {}, {}},
    {"mt3339.log", {}, {}},
    {"mtk-3301.log", {}, {}},
    {"nmea-rtk.log", {}, {}},
    // Line 5 of the header holds a non-ASCII name.
    {"polarx2.log", {}, {5}},
    {"quectel-eg25-g.log", {}, {}},
    {"quectel-l76k-nmea.log", {}, {}},
    {"sirfstarv-nmea.log", {}, {}},
    {"skytraq-dgps.log", {}, {}},
    {"st-teseo-liv3f.log", {}, {}},
    {"telit-pls83-w.log", {}, {}},
    {"ublox-lea-5h.log", {}, {7, 8}},
    {"ublox-neo-m9n-nmea.log", {}, {}},
    {"ublox-zed-f9p-nmea.log", {}, {}},
    // Header line 16 is 264 bytes long: the 250th byte refuses it.
    {"unicore-um621.log", {16}, {}},
};

using test::LinesWithEnds;
using test::ReadInputFile;

std::string_view Trimmed(std::string_view line) {
    const size_t first = line.find_first_not_of(" \r\n");
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(" \r\n") - first + 1);
}

class RealNmeaLogTest : public ::testing::TestWithParam<RealLog> {};

TEST_P(RealNmeaLogTest, EveryReceiverLineIsAccepted) {
    const std::string log = ReadInputFile(kLogDir / GetParam().File);
    const std::vector<std::string_view> lines = LinesWithEnds(log);
    size_t first = 0;
    // The leading '#' lines are comments of the collection, not receiver output.
    while (first < lines.size() && lines[first].starts_with('#'))
        ++first;

    NmeaReader reader;
    int accepted = 0;
    for (size_t i = first; i < lines.size(); ++i) {
        const std::string_view text = Trimmed(lines[i]);
        const std::vector<Result> results = FeedAll(reader, lines[i]);
        if (text.empty()) {
            EXPECT_TRUE(results.empty()) << "line " << i + 1;
            continue;
        }
        ASSERT_EQ(results.size(), 1U) << "line " << i + 1 << ": " << text;
        EXPECT_EQ(results[0].Offset, lines[i].size()) << "line " << i + 1 << ": " << text;
        EXPECT_GT(results[0].Code, 0) << "line " << i + 1 << ": " << text;
        // A few logs carry comments between the sentences; to the reader they are '#'-lines.
        if (text.starts_with('#')) {
            EXPECT_EQ(results[0].Code, kSentenceOther) << text;
        }
        ++accepted;
    }
    EXPECT_GT(accepted, 0);

    // Sentence counts of the collection's index, column "types(count)".
    std::map<std::string, uint32_t> indexCounts;
    const std::string index = ReadInputFile(kLogDir / "INDEX.tsv");
    for (const std::string_view row : LinesWithEnds(index)) {
        std::vector<std::string> columns;
        std::stringstream in{std::string(Trimmed(row))};
        for (std::string column; std::getline(in, column, '\t');)
            columns.push_back(column);
        if (columns.size() < 7 || columns[0] != GetParam().File) continue;
        std::stringstream types(columns[6]);
        for (std::string entry; std::getline(types, entry, ',');) {
            const size_t colon = entry.rfind(':');
            indexCounts[entry.substr(0, colon)] = std::stoul(entry.substr(colon + 1));
        }
    }
    ASSERT_FALSE(indexCounts.empty()) << "no index row";
    EXPECT_EQ(reader.GgaCount(), indexCounts["GGA"]);
    EXPECT_EQ(reader.RmcCount(), indexCounts["RMC"] + GetParam().RmcNotInIndex);
    EXPECT_EQ(reader.GnsCount(), indexCounts["GNS"]);
}

TEST_P(RealNmeaLogTest, CommentHeaderFollowsTheLineRules) {
    // Fed with its header, a log shows the reader's refusals on text no one wrote for it.
    const std::string log = ReadInputFile(kLogDir / GetParam().File);
    const std::vector<std::string_view> lines = LinesWithEnds(log);
    NmeaReader reader;
    std::vector<int> rejected;
    std::vector<int> dropped;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<Result> results = FeedAll(reader, lines[i]);
        ASSERT_LE(results.size(), 1U) << "line " << i + 1;
        if (Trimmed(lines[i]).empty()) continue;
        if (results.empty()) {
            dropped.push_back(static_cast<int>(i + 1));
        } else if (results[0].Code < 0) {
            rejected.push_back(static_cast<int>(i + 1));
        }
    }
    EXPECT_EQ(rejected, GetParam().RejectedWithHeader);
    EXPECT_EQ(dropped, GetParam().DroppedWithHeader);
}

std::optional<double> JsonNumber(std::string_view json, std::string_view key) {
    const std::string pattern = "\"" + std::string(key) + "\":";
    const size_t at = json.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    double value = 0;
    const char* first = json.data() + at + pattern.size();
    if (std::from_chars(first, json.data() + json.size(), value).ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

// "hh:mm:ss.sss" of a report's "time":"yyyy-mm-ddThh:mm:ss.sssZ".
std::optional<std::string_view> JsonTimeOfDay(std::string_view json) {
    const size_t at = json.find(R"("time":")");
    if (at == std::string_view::npos) return std::nullopt;
    const size_t t = json.find('T', at + 8);
    const size_t z = json.find('Z', t);
    if (t == std::string_view::npos || z == std::string_view::npos) return std::nullopt;
    return json.substr(t + 1, z - t - 1);
}

// Half a unit of the last digit of a "ddmm.mmmm" field, in degrees, plus the rounding of the
// nine decimals the reports print.
double AngleTolerance(std::string_view field) {
    const size_t point = field.find('.');
    const int decimals = point == std::string_view::npos ? 0 : int(field.size() - point - 1);
    return 0.5 * std::pow(10.0, -decimals) / 60.0 + 1e-9;
}

// A GGA, RMC or GNS sentence with a fix, waiting for the report of its epoch.
struct PendingFix {
    std::string Sentence;
    std::string Key; // texts of time, latitude and longitude
    std::string Time;
    std::string LatField;
    std::string LonField;
    double Lat = 0;
    double Lon = 0;
    bool PositionCompared = false;
    bool TimeCompared = false;
};

// The .chk holds the sentences, each followed by the JSON reports the other decoder wrote
// after reading it. Its TPV report carries the fix it holds at that moment, and it takes
// position and time from the last sentence that brought them; many receivers are reported
// only at the end of an epoch (after GLL, GSA or ZDA). So a sentence is answered by the
// first TPV after it, unless a sentence bringing other texts comes first: a GGA, RMC, GNS
// or GLL with another time, latitude or longitude text, or a ZDA with another time.
// Sentences of the same epoch with identical texts share the report. Sentences without a
// fix (GGA quality 0, RMC status V, GNS mode all N) are left out: the decoder keeps its
// older fix for them, so their report does not show their texts (unicore-um621 has such
// RMCs). A report without time, or without latitude and longitude, is compared only in
// what it has; a sentence waits for the next report of its epoch for the rest.
class DecoderReportComparison {
public:
    // Takes a sentence the reader accepted: a fix waits for its report, other texts end waits.
    void Sentence(const SentenceSlot& s, std::string_view line) {
        const std::string_view address = s.Field(0);
        if (address.size() != 5 && address.size() != 7) return;
        const std::string_view type = address.substr(address.size() - 3);
        if (type == "ZDA") {
            std::erase_if(Pending, [&](const PendingFix& p) { return p.Time != s.Field(1); });
            return;
        }
        if (type != "GGA" && type != "RMC" && type != "GNS" && type != "GLL") return;
        int time = 1;
        int lat = 2; // then hemisphere, longitude, hemisphere
        if (type == "RMC") lat = 3;
        if (type == "GLL") {
            time = 5;
            lat = 1;
        }
        std::string key(s.Field(time));
        for (int i = lat; i < lat + 4; ++i)
            key += "|" + std::string(s.Field(i));
        std::erase_if(Pending, [&](const PendingFix& p) { return p.Key != key; });
        if (HasFix(s, type) && !s.Field(time).empty() && !s.Field(lat).empty() &&
            !s.Field(lat + 2).empty()) {
            PendingFix p;
            p.Sentence = line;
            p.Key = key;
            p.Time = s.Field(time);
            p.LatField = s.Field(lat);
            p.LonField = s.Field(lat + 2);
            p.Lat = NmeaAngleDegrees(s.Field(lat), 2, s.Field(lat + 1));
            p.Lon = NmeaAngleDegrees(s.Field(lat + 2), 3, s.Field(lat + 3));
            Pending.push_back(p);
        }
    }

    // Compares a TPV report with the fixes waiting for it, in what it carries.
    void Report(std::string_view line) {
        const std::optional<double> lat = JsonNumber(line, "lat");
        const std::optional<double> lon = JsonNumber(line, "lon");
        const std::optional<std::string_view> time = JsonTimeOfDay(line);
        for (PendingFix& p : Pending) {
            SCOPED_TRACE(p.Sentence + "\n" + std::string(line));
            if (lat && lon && !p.PositionCompared) {
                EXPECT_NEAR(p.Lat, *lat, AngleTolerance(p.LatField));
                EXPECT_NEAR(p.Lon, *lon, AngleTolerance(p.LonField));
                p.PositionCompared = true;
                ++Positions;
            }
            if (time && !p.TimeCompared) {
                CompareTime(p.Time, *time);
                p.TimeCompared = true;
                ++Times;
            }
        }
        std::erase_if(Pending,
                      [](const PendingFix& p) { return p.PositionCompared && p.TimeCompared; });
    }

    int Positions = 0;
    int Times = 0;

private:
    static bool HasFix(const SentenceSlot& s, std::string_view type) {
        if (type == "GGA") return !s.Field(6).empty() && s.Field(6) != "0";
        if (type == "RMC") return s.Field(2) == "A";
        if (type == "GNS") return s.Field(6).find_first_not_of('N') != std::string_view::npos;
        return false;
    }

    // The panel's text keeps two decimals of the seconds; the report has three.
    static void CompareTime(const std::string& field, std::string_view report) {
        const std::string shown = NmeaTimeText(field);
        EXPECT_EQ(shown.substr(0, 6), report.substr(0, 6));
        const double shownSeconds = NmeaFieldNumber(std::string_view(shown).substr(6));
        const double reportSeconds = NmeaFieldNumber(report.substr(6));
        EXPECT_GE(reportSeconds, shownSeconds - 1e-9);
        EXPECT_LT(reportSeconds, shownSeconds + 0.01);
    }

    std::vector<PendingFix> Pending;
};

bool IsTpvReport(std::string_view line) {
    return line.starts_with('{') && line.find(R"("class":"TPV")") != std::string_view::npos;
}

TEST_P(RealNmeaLogTest, PositionsAndTimesAgreeWithDecoderReports) {
    const std::string chk = ReadInputFile(kLogDir / (std::string(GetParam().File) + ".chk"));
    NmeaReader reader;
    DecoderReportComparison comparison;
    for (const std::string_view rawLine : LinesWithEnds(chk)) {
        const std::string_view line = Trimmed(rawLine);
        if (line.starts_with('$')) {
            const std::vector<Result> results = FeedAll(reader, std::string(line) + "\r\n");
            ASSERT_EQ(results.size(), 1U) << line;
            ASSERT_GT(results[0].Code, 0) << line;
            comparison.Sentence(reader.LastLine(), line);
        } else if (IsTpvReport(line)) {
            comparison.Report(line);
        }
    }
    // Every one of the twenty logs has fixes with a time.
    EXPECT_GT(comparison.Positions, 0);
    EXPECT_GT(comparison.Times, 0);
    RecordProperty("positions_compared", comparison.Positions);
    RecordProperty("times_compared", comparison.Times);
}

std::string LogName(const ::testing::TestParamInfo<RealLog>& info) {
    std::string name = std::filesystem::path(info.param.File).stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Logs, RealNmeaLogTest, ::testing::ValuesIn(kLogs), LogName);

} // namespace
} // namespace veltrano
