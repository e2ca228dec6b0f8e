// Position panel texts and colours from NMEA reader states built from real sentences.
#include "core/panels/position_texts.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "position_texts_support.h"
#include "support/nmea_line.h"

namespace veltrano {
namespace {

using test::BytesOf;
using test::Deg;
using test::FeedAll;

// ---- NMEA ---------------------------------------------------------------------------------

NmeaReader Reader(const std::vector<std::string>& bodies, int32_t source = 0) {
    // The position source is set before any body is fed, then each body is wrapped by
    // test::NmeaLine into a complete sentence and fed as bytes. Every body must give exactly one
    // result with a positive code, so a body the reader rejects fails here, with the body as the
    // message, rather than later as a puzzling empty field.
    NmeaReader r;
    r.SetPositionSource(source);
    for (const std::string& body : bodies) {
        const auto results = FeedAll(r, BytesOf(test::NmeaLine(body)));
        EXPECT_EQ(results.size(), 1u) << body;
        EXPECT_GT(results.back().Code, 0) << body;
    }
    return r;
}

// Puts the quality into field six and the differential age into field thirteen of an otherwise
// fixed GGA: 12:34:56.78 UTC, 55 45.1234 N, 037 36.6543 E, HDOP 1.2, altitude 150.25 m. The
// default empty age leaves that field blank.
std::string Gga(const std::string& quality, const std::string& age = "") {
    return "GPGGA,123456.78,5545.1234,N,03736.6543,E," + quality + ",08,1.2,150.25,M,14.0,M," +
           age + ",0000";
}

// Mode 3 with four satellites, then PDOP 3.4, HDOP 1.7 and VDOP 3.0. Its HDOP differs from the
// GGA's 1.2, so a test can tell which sentence a DOP text came from.
const std::string kGsa3d = "GPGSA,A,3,10,28,09,13,,,,,,,,,03.4,01.7,03.0";
// South and west, 10.0 knots at course 45.5, date 050324. None of its values match the GGA, so
// each text shows which sentence fed it.
const std::string kRmc = "GPRMC,101112.00,A,2037.7279,S,08704.0848,W,010.0,045.5,050324,01,W,A";

TEST(NmeaPositionTexts, GgaSolution) {
    // Auto source (0), GGA quality 1 and the 3D GSA: the GGA gives time, position, height and
    // HDOP, and the GSA gives the VDOP and the 3D status.
    const PositionTexts t = NmeaPositionTexts(Reader({Gga("1", "7.4"), kGsa3d}), false);
    EXPECT_EQ(t.Utc.Text, "12:34:56.78");
    EXPECT_EQ(t.Lat.Text, Deg("55", "45.123400N"));
    EXPECT_EQ(t.Lon.Text, Deg("037", "36.654300E"));
    EXPECT_EQ(t.Alt.Text, "+0150.25");
    EXPECT_EQ(t.Hdop.Text, "1.2"); // a GGA was counted: GSA's HDOP stays out
    EXPECT_EQ(t.Vdop.Text, "3.0");
    EXPECT_EQ(t.Status.Text, "3D");
    // 7.4 s rounds to 007 and, being under 10 s, shows green.
    EXPECT_EQ(t.DiffAge.Text, "007");
    EXPECT_EQ(t.DiffAge.Colour, TextColour::Green);
    // No RMC and no RZD yet: their slots read as empty.
    EXPECT_EQ(t.Date.Text, "---.---.---");
    EXPECT_EQ(t.Speed.Text, "000.0 km/h");
    EXPECT_EQ(t.Course.Text, Deg("000.0 ", ""));
    EXPECT_EQ(t.Rms2D.Text, "0.000");
}

TEST(NmeaPositionTexts, RmcWithEmptyDateBesideGgaPosition) {
    // Both sentences give the same position, but the RMC's date field is empty. The date therefore
    // stays dashed instead of reading zeros.
    const PositionTexts t = NmeaPositionTexts(
        Reader({Gga("1"), "GPRMC,123456.78,A,5545.1234,N,03736.6543,E,001.0,090.0,,,,A"}), false);
    EXPECT_EQ(t.Date.Text, "---.---.---");
    EXPECT_EQ(t.Lat.Text, Deg("55", "45.123400N"));
    // 1.0 knot times 1.852 is 1.852 km/h, which shows to one decimal as 001.9.
    EXPECT_EQ(t.Speed.Text, "001.9 km/h");
    EXPECT_EQ(t.Course.Text, Deg("090.0 ", ""));
    // Gga("1") carries no age, so the text is dashes in black rather than a green 000.
    EXPECT_EQ(t.DiffAge.Text, "---");
    EXPECT_EQ(t.DiffAge.Colour, TextColour::Black);
}

TEST(NmeaPositionTexts, RmcSourceShowsNoHeightAndLeavesHdopAndAge) {
    // The GGA is counted but the user chose RMC.
    const PositionTexts t = NmeaPositionTexts(Reader({Gga("4", "1"), kRmc}, 3), false);
    EXPECT_EQ(t.Utc.Text, "10:11:12.00");
    EXPECT_EQ(t.Lat.Text, Deg("20", "37.727900S"));
    EXPECT_EQ(t.Lon.Text, Deg("087", "04.084800W"));
    // RMC carries no height, so with RMC chosen the altitude reads zeros even though the GGA gave
    // 150.25.
    EXPECT_EQ(t.Alt.Text, "+0000.00");
    EXPECT_EQ(t.Date.Text, "05.03.24");
    // 10.0 knots x 1.852 = 18.52, shown as 018.5.
    EXPECT_EQ(t.Speed.Text, "018.5 km/h");
    EXPECT_EQ(t.Course.Text, Deg("045.5 ", ""));
    // No GSA was fed, so the valid RMC reads 3D. The GGA's quality 4, which on its own would read
    // RTK Int, plays no part.
    EXPECT_EQ(t.Status.Text, "3D");
    // These are left unset rather than filled from the GGA.
    EXPECT_FALSE(t.Hdop.Set);
    EXPECT_FALSE(t.Vdop.Set);
    EXPECT_FALSE(t.DiffAge.Set);
}

TEST(NmeaPositionTexts, GnsDrivesTheAutoSource) {
    // With the auto source, the GNS outranks the GGA fed before it: time, height, HDOP, status and
    // age all come from the GNS.
    const PositionTexts t = NmeaPositionTexts(
        Reader({Gga("1"), "GNGNS,010203.40,5545.1234,N,03736.6543,E,RN,12,0.9,150.25,14.0,,,"
                          "35.0"}),
        false);
    EXPECT_EQ(t.Utc.Text, "01:02:03.40");
    // The GNS height prints with three decimals, while the GGA height prints with two.
    EXPECT_EQ(t.Alt.Text, "+0150.250");
    EXPECT_EQ(t.Hdop.Text, "0.9");
    // In mode RN the first character, R, gives RTK Int.
    EXPECT_EQ(t.Status.Text, "RTK Int");
    // The trailing 35.0 becomes 035, and since it is 30 s or more it shows red.
    EXPECT_EQ(t.DiffAge.Text, "035");
    EXPECT_EQ(t.DiffAge.Colour, TextColour::Red);
}

TEST(NmeaPositionTexts, ChosenGnsWithoutGnsReadsEmptyFields) {
    // Source 10 asks for GNS, but only a GGA arrived. Every field fed by GNS reads its empty form,
    // the status is OLD and the alarm is raised.
    const PositionTexts t = NmeaPositionTexts(Reader({Gga("1")}, 10), false);
    EXPECT_EQ(t.Lat.Text, Deg("00", "00.000000N"));
    EXPECT_EQ(t.Utc.Text, "::");
    EXPECT_EQ(t.Status.Text, "OLD");
    EXPECT_TRUE(t.Alarm);
}

TEST(NmeaPositionTexts, GsaDopFromTheLastFields) {
    // Twelve satellite slots are followed by PDOP 2.5, HDOP 1.4 and VDOP 2.1.
    const std::string gsa18 = "GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,2.5,1.4,2.1";
    const std::string rmc = "GPRMC,123456.78,A,5545.1234,N,03736.6543,E,0.0,0.0,050324,,,A";
    // Without a GGA, both DOPs come from the GSA.
    PositionTexts t = NmeaPositionTexts(Reader({rmc, gsa18}), false);
    EXPECT_EQ(t.Hdop.Text, "1.4");
    EXPECT_EQ(t.Vdop.Text, "2.1");

    // Once a GGA is counted, HDOP comes from it (1.2), while VDOP still comes from the GSA.
    t = NmeaPositionTexts(Reader({Gga("1"), rmc, gsa18}), false);
    EXPECT_EQ(t.Hdop.Text, "1.2");
    EXPECT_EQ(t.Vdop.Text, "2.1");

    // An HDOP of 999.0 still prints, but a VDOP of 999.1 shows as four stars.
    t = NmeaPositionTexts(Reader({rmc, "GNGSA,A,3,,,,,,,,,,,,,999.0,999.0,999.1"}), false);
    EXPECT_EQ(t.Hdop.Text, "999.0");
    EXPECT_EQ(t.Vdop.Text, "****");

    // NMEA 4.1 appends the system identifier after the DOPs.
    t = NmeaPositionTexts(
        Reader({rmc, "GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,2.5,1.4,2.1,1"}), false);
    // The trailing system identifier is not taken for the VDOP.
    EXPECT_EQ(t.Hdop.Text, "1.4");
    EXPECT_EQ(t.Vdop.Text, "2.1");

    // A GSA cut down to its address: the fields before it read as empty.
    t = NmeaPositionTexts(Reader({rmc, "GNGSA"}), false);
    // Missing DOPs read 0.0, and the valid RMC still gives 3D.
    EXPECT_EQ(t.Hdop.Text, "0.0");
    EXPECT_EQ(t.Vdop.Text, "0.0");
    EXPECT_EQ(t.Status.Text, "3D");
}

TEST(NmeaPositionTexts, RmsAndHdopLimits) {
    // An RMS of 1000.0 overflows its field and shows six stars, while 2.5 prints with three
    // decimals.
    PositionTexts t = NmeaPositionTexts(Reader({Gga("1"), "PORZD,A,1000.0"}), false);
    EXPECT_EQ(t.Rms2D.Text, "******");
    t = NmeaPositionTexts(Reader({Gga("1"), "PORZD,A,2.5"}), false);
    EXPECT_EQ(t.Rms2D.Text, "2.500");
    t = NmeaPositionTexts(
        Reader({"GPGGA,123456.78,5545.1234,N,03736.6543,E,1,08,99.95,150.25,M,14.0,M,,"}), false);
    EXPECT_EQ(t.Hdop.Text, "****");
}

// One row of the status table. Sentence is a GGA, GNS or RMC body. Gsa is an optional GSA, where
// an empty string means none is fed. Obs is passed as the second argument of NmeaPositionTexts.
// The last three fields are the expected status text, colour and alarm.
struct NmeaStatusCase {
    const char* Legend;
    std::string Sentence;
    std::string Gsa;
    bool Obs;
    const char* Text;
    TextColour Colour;
    bool Alarm;
};

// Lets gtest name each instance by its legend instead of dumping every field.
void PrintTo(const NmeaStatusCase& c, std::ostream* os) {
    *os << c.Legend;
}

class NmeaStatusTest : public ::testing::TestWithParam<NmeaStatusCase> {};

TEST_P(NmeaStatusTest, TextColourAndAlarm) {
    const NmeaStatusCase& c = GetParam();
    std::vector<std::string> bodies = {c.Sentence};
    // Skipping the empty GSA is what lets the "GGA 1 without GSA" row reach the reader with one
    // sentence.
    if (!c.Gsa.empty()) bodies.push_back(c.Gsa);
    const PositionTexts t = NmeaPositionTexts(Reader(bodies), c.Obs);
    EXPECT_TRUE(t.Status.Set);
    EXPECT_EQ(t.Status.Text, c.Text);
    EXPECT_EQ(t.Status.Colour, c.Colour);
    EXPECT_EQ(t.Alarm, c.Alarm);
}

// A fixed GNS where only the mode string varies; its age and station fields are empty.
std::string Gns(const std::string& mode) {
    return "GNGNS,010203.40,5545.1234,N,03736.6543,E," + mode + ",12,0.9,150.25,14.0,,";
}

// A fixed RMC where only the validity field varies.
std::string RmcStatus(const std::string& validity) {
    return "GPRMC,101112.00," + validity + ",2037.7279,S,08704.0848,W,0,0,050324,,,A";
}

// Mode 2 with three satellites, the 2D counterpart of kGsa3d.
const std::string kGsa2d = "GPGSA,A,2,10,28,09,,,,,,,,,,03.4,01.7,03.0";

// GGA quality 0 or empty gives OLD with the alarm. Qualities 1 and 2 read 2D or 3D, plain or diff,
// from the GSA mode, and 3D when there is no GSA. Quality 4 is RTK Int in green and 5 is RTK Float
// in orange. Quality 6 is DR, or OLD without alarm when Obs is set. Quality 3, 7 and the
// out-of-range or non-numeric values give Undef without alarm. For GNS, a leading N hands over to
// the second character, and NN or empty means OLD. RMC V means OLD with the alarm.
INSTANTIATE_TEST_SUITE_P(
    PositionTexts, NmeaStatusTest,
    ::testing::Values(
        NmeaStatusCase{"GGA 0", Gga("0"), kGsa3d, false, "OLD", TextColour::Red, true},
        NmeaStatusCase{"GGA 1 with 3D fix", Gga("1"), kGsa3d, false, "3D", TextColour::Black,
                       false},
        NmeaStatusCase{"GGA 1 with 2D fix", Gga("1"), kGsa2d, false, "2D", TextColour::Black,
                       false},
        NmeaStatusCase{"GGA 1 without GSA", Gga("1"), "", false, "3D", TextColour::Black, false},
        NmeaStatusCase{"GGA 2 with 2D fix", Gga("2"), kGsa2d, false, "2D diff", TextColour::Black,
                       false},
        NmeaStatusCase{"GGA 2", Gga("2"), kGsa3d, false, "3D diff", TextColour::Black, false},
        NmeaStatusCase{"GGA 3", Gga("3"), kGsa3d, false, "Undef", TextColour::Red, false},
        NmeaStatusCase{"GGA 4", Gga("4"), kGsa3d, false, "RTK Int", TextColour::Green, false},
        NmeaStatusCase{"GGA 5", Gga("5"), kGsa3d, false, "RTK Float", TextColour::Orange, false},
        NmeaStatusCase{"GGA 6", Gga("6"), kGsa3d, false, "DR", TextColour::Red, false},
        NmeaStatusCase{"GGA 6 with ObsCheckBox", Gga("6"), kGsa3d, true, "OLD", TextColour::Red,
                       false},
        NmeaStatusCase{"GGA 7", Gga("7"), kGsa3d, false, "Undef", TextColour::Red, false},
        NmeaStatusCase{"GGA -1", Gga("-1"), kGsa3d, false, "Undef", TextColour::Red, false},
        NmeaStatusCase{"GGA 1e99", Gga("1e99"), kGsa3d, false, "Undef", TextColour::Red, false},
        NmeaStatusCase{"GGA nan", Gga("nan"), kGsa3d, false, "Undef", TextColour::Red, false},
        NmeaStatusCase{"GGA empty", Gga(""), kGsa3d, false, "OLD", TextColour::Red, true},
        NmeaStatusCase{"GNS A", Gns("AN"), kGsa3d, false, "3D", TextColour::Black, false},
        NmeaStatusCase{"GNS second character", Gns("ND"), kGsa3d, false, "3D diff",
                       TextColour::Black, false},
        NmeaStatusCase{"GNS F", Gns("FA"), kGsa3d, false, "RTK Float", TextColour::Orange, false},
        NmeaStatusCase{"GNS E", Gns("E"), kGsa3d, false, "DR", TextColour::Red, false},
        NmeaStatusCase{"GNS NN", Gns("NN"), kGsa3d, false, "OLD", TextColour::Red, true},
        NmeaStatusCase{"GNS empty", Gns(""), kGsa3d, false, "OLD", TextColour::Red, true},
        NmeaStatusCase{"RMC A", RmcStatus("A"), kGsa2d, false, "2D", TextColour::Black, false},
        NmeaStatusCase{"RMC empty", RmcStatus(""), kGsa3d, false, "3D", TextColour::Black, false},
        NmeaStatusCase{"RMC V", RmcStatus("V"), kGsa3d, false, "OLD", TextColour::Red, true}));

TEST(PositionTextsBss, DiffAgeFromFieldFive) {
    // The BSS age comes from the fifth field after the address: 12.0 gives 012 in orange.
    LabelText l = BssDiffAgeText(Reader({"GPBSS,1,2,3,4,12.0,5"}));
    EXPECT_EQ(l.Text, "012");
    EXPECT_EQ(l.Colour, TextColour::Orange);
    // An empty fifth field still sets the label, showing dashes in black.
    l = BssDiffAgeText(Reader({"GPBSS,1,2,3,4,,5"}));
    EXPECT_TRUE(l.Set);
    EXPECT_EQ(l.Text, "---");
    EXPECT_EQ(l.Colour, TextColour::Black);
    // A reader that has seen no BSS gives the same dashes.
    l = BssDiffAgeText(NmeaReader());
    EXPECT_EQ(l.Text, "---");
}

} // namespace
} // namespace veltrano
