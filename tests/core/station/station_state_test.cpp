// The station page's JSON: valid whatever the texts hold, nulls for what is unknown, numbers
// that read back to the same values.
#include "core/station/station_state.h"

#include "support/json_check.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace veltrano {
namespace {

// A state that fills every section of the page. The latitude holds a UTF-8 degree sign and a
// double quote. The second satellite has no S/N, and the systems GPS 9/12 and Galileo 5/7 sum to
// 14 used and 19 in view, which the test checks right after the systems array.
StationPageState Fixture() {
    StationPageState s;
    s.Figures.Name = "roof-north";
    s.Figures.ReceiverConnected = true;
    s.Figures.SolutionType = 4;
    s.Figures.SolutionText = "RTK fixed";
    s.Figures.Systems[kStationGps] = {9, 12};
    s.Figures.Systems[kStationGalileo] = {5, 7};
    s.Figures.Hdop = 0.7;
    s.Figures.DiskFreeBytes = 123456789012ULL;
    s.Device = "unknown";
    // The literal is split after \xB0 because a hex escape would otherwise swallow the hex digit
    // '4' that follows.
    s.Latitude = "55\xC2\xB0"
                 "45'12.3456\" N";
    s.Statistic = {{"RMS 2D, m", "0.012"}};
    s.Satellites = {{"gps", 12, 45.5, 270.25, 44.0, true},
                    {"galileo", 3, 10, 30, std::nullopt, false}};
    s.Heights = {{43200.1, 151.234}, {43201.1, 151.25}};
    s.Files = {{"2026/12/17/roof.nme", 1024}};
    s.Log = {"started"};
    return s;
}

// The text of the number right after `"key":` in `json`.
std::string NumberAfter(const std::string& json, const std::string& key) {
    // Finds only the first occurrence of the key and skips its two quotes and the colon
    // (key.size() + 3). It returns the text up to the next ',', ']' or '}', so "hdop":0.7, gives
    // "0.7". A missing key gives an empty string.
    const auto at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return {};
    const auto start = at + key.size() + 3;
    return json.substr(start, json.find_first_of(",]}", start) - start);
}

TEST(StationStateJson, IsValidJsonWithEveryMember) {
    const std::string json = StationStateJson(Fixture());
    EXPECT_TRUE(test::JsonCheck::IsValid(json)) << json;
    for (const char* key :
         {"name",       "solution", "systems",  "used",       "inView",  "hdop",
          "vdop",       "bytes",    "errors",   "diskFree",   "clients", "device",
          "link",       "time",     "latitude", "longitude",  "height",  "statistic",
          "satellites", "heights",  "files",    "recordFile", "ntrip",   "log"})
        EXPECT_NE(json.find("\"" + std::string(key) + "\":"), std::string::npos) << key;
    // The totals follow the systems they sum.
    EXPECT_NE(json.find("],\"used\":14,\"inView\":19,"), std::string::npos) << json;
    // The quote inside the latitude must be escaped as \", while the degree sign's two bytes stay
    // raw UTF-8.
    EXPECT_NE(json.find("\"latitude\":\"55\xC2\xB0"
                        "45'12.3456\\\" N\""),
              std::string::npos);
    EXPECT_NE(json.find("\"files\":[{\"name\":\"2026/12/17/roof.nme\",\"bytes\":1024}]"),
              std::string::npos);
}

TEST(StationStateJson, UnknownOptionalsAreNull) {
    StationPageState s = Fixture();
    // Clearing Hdop and DiskFreeBytes must yield null. Vdop is never set in the fixture, so it is
    // null as well. A NaN height must also become null, since JSON has no NaN.
    s.Figures.Hdop.reset();
    s.Figures.DiskFreeBytes.reset();
    s.Heights = {{1, std::numeric_limits<double>::quiet_NaN()}};
    const std::string json = StationStateJson(s);
    EXPECT_TRUE(test::JsonCheck::IsValid(json)) << json;
    EXPECT_EQ(NumberAfter(json, "hdop"), "null");
    EXPECT_EQ(NumberAfter(json, "vdop"), "null");
    EXPECT_EQ(NumberAfter(json, "diskFree"), "null");
    EXPECT_EQ(NumberAfter(json, "snr"), "44"); // the first satellite's
    EXPECT_NE(json.find("\"snr\":null"), std::string::npos);
    EXPECT_NE(json.find("\"heights\":[[1,null]]"), std::string::npos);
}

TEST(StationStateJson, NumbersReadBackExactly) {
    StationPageState s = Fixture();
    // The values test the output's precision: 0.1 + 0.2 needs 17 digits, 1e-300 sits near the
    // bottom of the range, 151.23456789012345 is long, and -0.0 must keep its sign. Because -0.0
    // == 0.0, the sign is checked separately with signbit.
    const double values[] = {0.1 + 0.2, 1e-300, 151.23456789012345, -0.0};
    for (const double v : values) {
        s.Figures.Vdop = v;
        const std::string text = NumberAfter(StationStateJson(s), "vdop");
        // back starts at 1, so a parse that stores nothing fails the comparison instead of passing
        // by chance.
        double back = 1;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(r.ec, std::errc{}) << text;
        EXPECT_EQ(back, v) << text;
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
    }
    // The largest uint64_t must print in full; going through a double would round it.
    s.Figures.BytesReceived = 18446744073709551615ULL;
    EXPECT_EQ(NumberAfter(StationStateJson(s), "bytes"), "18446744073709551615");
}

TEST(StationStateJson, EscapesWhatOutsideTextsHold) {
    struct Case {
        const char* Legend;
        std::string Line;
        std::string Expected; // as it must appear between the quotes
    };
    // The length constructor keeps the embedded NUL, which a plain char pointer would stop at: 3 +
    // 1 + 3 + 1 + 3 + 1 = 12 bytes. The literals are split so that \x07 and \xff do not swallow
    // the hex digits 'd' and 'e' that follow.
    const Case cases[] = {
        {"quote and backslash", "say \"hi\" C:\\x", "say \\\"hi\\\" C:\\\\x"},
        {"newline, tab, CR", "a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"other controls",
         std::string("nul\0bel\x07"
                     "del\x7f",
                     12),
         "nul\\u0000bel\\u0007del\\u007f"},
        {"stray byte",
         "bad\xff"
         "end",
         "bad\\ufffdend"},
        {"cut sequence", "deg\xC2", "deg\\ufffd"},
        {"line separator",
         "a\xE2\x80\xA8"
         "b",
         "a\\u2028b"},
        {"valid UTF-8 kept", "55\xC2\xB0 \xE2\x82\xAC", "55\xC2\xB0 \xE2\x82\xAC"},
        {"markup stays text", "<script>alert(1)</script>", "<script>alert(1)</script>"},
    };
    // Each text goes into three places — a log line, the station name and a file name — and must
    // come out escaped the same way in all of them.
    for (const Case& c : cases) {
        StationPageState s = Fixture();
        s.Log = {c.Line};
        s.Figures.Name = c.Line;
        s.Files = {{c.Line, 1}};
        const std::string json = StationStateJson(s);
        EXPECT_TRUE(test::JsonCheck::IsValid(json)) << c.Legend << ": " << json;
        EXPECT_NE(json.find("\"log\":[\"" + c.Expected + "\"]"), std::string::npos) << c.Legend;
        EXPECT_NE(json.find("\"name\":\"" + c.Expected + "\""), std::string::npos) << c.Legend;
        EXPECT_NE(json.find("{\"name\":\"" + c.Expected + "\",\"bytes\":1}"), std::string::npos)
            << c.Legend;
    }
}

// A default state must still produce valid JSON, with empty arrays rather than missing members.
TEST(StationStateJson, EmptyStateIsValid) {
    const std::string json = StationStateJson(StationPageState{});
    EXPECT_TRUE(test::JsonCheck::IsValid(json)) << json;
    EXPECT_NE(json.find("\"satellites\":[]"), std::string::npos);
    EXPECT_NE(json.find("\"log\":[]"), std::string::npos);
}

} // namespace
} // namespace veltrano
