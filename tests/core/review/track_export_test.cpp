// GPX, KML and CSV texts of a small track: structure, segments, escaping, quoting, and '.'
// decimals under a locale that writes ','.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "core/geo/units.h"
#include "core/panels/nmea_solution.h"
#include "core/review/markup_text.h"
#include "core/review/track_export.h"

namespace veltrano {
namespace {

// Counts matches of `what` by restarting the search one byte after each hit, so overlapping
// matches count too: "aa" in "aaa" gives 2.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Builds a solution with every value filled, so each test blanks only the ones it checks as
// missing. Angles are stored in radians through kDegToRad, while the texts show degrees with nine
// decimals, so 48.1234567891 comes out as 48.123456789.
SolutionRecord Record(double seconds, int type, bool twoD = false) {
    SolutionRecord r;
    // The first flag marks the time as known and the second as dated, as in the UTC tests, where
    // day 19857 is 2024-05-14.
    r.Time = {true, true, 19857 * 86400.0 + seconds};
    r.Latitude = 48.1234567891 * kDegToRad;
    r.Longitude = -11.5 * kDegToRad;
    r.Height = 512.25;
    r.Type = type;
    r.TwoD = twoD;
    r.SatellitesUsed = 12;
    r.Hdop = 0.8;
    r.Vdop = 1.25;
    r.Speed = 1.5f;
    r.Course = 271.25;
    r.Rms2D = 1.75;
    return r;
}

class TrackExport : public ::testing::Test {
protected:
    // Both locales are set because C formatting follows setlocale while streams follow the global
    // std::locale.
    void SetUp() override {
        // A locale whose decimal mark is ',': the texts must not follow it.
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8";
        std::locale::global(std::locale("de_DE.UTF-8"));
    }
    // Both locales go back to "C" and classic, so tests that run later do not inherit the ','
    // decimal mark.
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
    }

    // 1 s apart, then a 5 s break: two runs.
    std::vector<SolutionRecord> Records = {Record(10, kSolution3D, true), Record(11, kSolutionFix),
                                           Record(16, kSolutionFloat)};
};

TEST_F(TrackExport, GpxSegmentsAtBreaksWithFixAndDop) {
    std::string gpx;
    // Markup characters in the name must reach the text escaped, while the dots stay as they are.
    AppendGpx(gpx, Records, "a<b>&\"c\".b2", 1.0);
    // With a 1.0 s interval, the step from 11 s to 16 s splits the three points into segments of
    // two and one.
    EXPECT_EQ(Count(gpx, "<trkseg>"), 2u);
    EXPECT_EQ(Count(gpx, "<trkpt "), 3u);
    EXPECT_NE(gpx.find("<name>a&lt;b&gt;&amp;&quot;c&quot;.b2</name>"), std::string::npos);
    // The first record has type 3D with TwoD set: its type text stays 3D while its fix reads 2d.
    // Its time is 10 s after midnight, its height has three decimals and its DOPs two.
    EXPECT_NE(gpx.find("<trkpt lat=\"48.123456789\" lon=\"-11.500000000\"><ele>512.250</ele>"
                       "<time>2024-05-14T00:00:10.000Z</time><type>3D</type><fix>2d</fix>"
                       "<sat>12</sat><hdop>0.80</hdop><vdop>1.25</vdop></trkpt>"),
              std::string::npos)
        << gpx;
    EXPECT_EQ(Count(gpx, "<fix>dgps</fix>"), 2u); // Fix and Float
    std::string one;
    // An interval of 0 gives no break rule, so the 5 s step stays inside a single segment.
    AppendGpx(one, Records, "x", 0); // no interval known: one run
    EXPECT_EQ(Count(one, "<trkseg>"), 1u);
}

TEST_F(TrackExport, KmlLinesAndPointsColouredAsThePlot) {
    std::string kml;
    AppendKml(kml, Records, "x", 1.0);
    // Lines follow the two runs, but points are one per record.
    EXPECT_EQ(Count(kml, "<LineString>"), 2u);
    EXPECT_EQ(Count(kml, "<Point>"), 3u);
    // Fix green (0, 159, 0) as aabbggrr; the Fix point uses it.
    EXPECT_NE(kml.find("<Style id=\"type-fixed\"><IconStyle><color>ff009F00</color>"),
              std::string::npos);
    // The second record is of type Fix, so it refers to the type-fixed style. KML writes its
    // coordinates in longitude, latitude, height order.
    EXPECT_NE(
        kml.find("<styleUrl>#type-fixed</styleUrl><Point><altitudeMode>absolute</altitudeMode>"
                 "<coordinates>-11.500000000,48.123456789,512.250</coordinates>"),
        std::string::npos)
        << kml;
}

// Each record loses different values, so the test can see which blank fields each missing value
// produces.
TEST_F(TrackExport, CsvRowsWithEmptyFieldsForMissingValues) {
    Records[2].HasHeight = false;
    Records[2].Height = 0;
    Records[2].SatellitesUsed = -1;
    Records[2].Course = kNoValue;
    Records[2].Time = {};
    Records[1].Vdop = kNoValue;
    Records[0].Time = {true, false, 86400 + 3600.5}; // undated, a day on
    std::string csv;
    AppendCsv(csv, Records);
    // One header line and three rows, each ended by CRLF.
    EXPECT_EQ(Count(csv, "\r\n"), 4u);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "utc,time_of_day,latitude_deg,longitude_deg,height_m,solution_type,satellites_used,"
              "hdop,vdop,speed_mps,course_deg,rms_2d_m,rms_lat_m,rms_lon_m");
    // Record 1 lacks VDOP, so that field is empty. Course 271.25 is written with one decimal. The
    // RMS latitude and longitude fields are empty because Record never sets them.
    EXPECT_NE(
        csv.find(
            "\r\n2024-05-14T00:00:11.000Z,00:00:11.000,48.123456789,-11.500000000,512.250,Fix,12,"
            "0.80,,1.500,271.2,1.750,,\r\n"),
        std::string::npos)
        << csv;
    // With no known time, both the UTC and time-of-day fields are empty. A missing height and a
    // satellite count of -1 give empty fields as well.
    EXPECT_NE(csv.find("\r\n,,48.123456789,-11.500000000,,Float,,0.80,1.25,1.500,,1.750,,\r\n"),
              std::string::npos)
        << csv;
    // An undated time of 86400 + 3600.5 s has no UTC text, and its whole day is dropped from the
    // time of day.
    EXPECT_NE(csv.find("\r\n,01:00:00.500,48.123456789,"), std::string::npos) << csv;
}

// The 0x7F byte passes through while 0x01 and 0x1B are dropped. An invalid sequence gets one
// replacement per byte, but a sequence cut short gets a single one.
TEST(MarkupText, XmlTextIsValidUtf8WithoutForbiddenCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* Legend;
        std::string In;
        std::string Out;
    } cases[] = {
        {"controls dropped", "ctl\x01\x1b\x7fname", "ctl\x7fname"},
        {"tab, LF and CR kept", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"stray byte replaced", "ctl\xffname", "ctl" + fffd + "name"},
        {"markup escaped", "<a & 'b'>\"", "&lt;a &amp; &#39;b&#39;&gt;&quot;"},
        {"valid two to four bytes kept", "\xC3\xA9\xC2\xB0\xE2\x80\x93\xF0\x9F\x98\x80",
         "\xC3\xA9\xC2\xB0\xE2\x80\x93\xF0\x9F\x98\x80"},
        {"overlong form", "\xC0\xAF", fffd + fffd},
        {"overlong three bytes", "\xE0\x80\xAF", fffd + fffd + fffd},
        {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"cut sequence is one replacement", std::string("a\xE2\x80") + "b", "a" + fffd + "b"},
        {"cut at the end", "a\xF0\x9F\x98", "a" + fffd},
        {"noncharacters FFFE and FFFF dropped", "x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},
        {"NUL dropped", std::string("a\0b", 3), "ab"},
    };
    // Each input is escaped into an empty string, and the legend is traced so that a failing case
    // is named.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Legend);
        std::string out;
        AppendEscaped(out, c.In);
        EXPECT_EQ(out, c.Out);
    }
}

// Fields holding a comma, a quote or a newline are quoted and their inner quotes doubled. An empty
// field stays empty rather than becoming "".
TEST(MarkupText, CsvFieldsQuotedByRfc4180) {
    struct Case {
        const char* In;
        const char* Out;
    } cases[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendCsvField(out, c.In);
        EXPECT_EQ(out, c.Out);
    }
}

} // namespace
} // namespace veltrano
