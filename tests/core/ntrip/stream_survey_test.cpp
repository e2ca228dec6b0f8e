// The caster's STR record learnt from the stream it serves.
#include <gtest/gtest.h>

#include <vector>

#include "core/geo/ecef.h"
#include "core/ntrip/stream_survey.h"
#include "core/rtcm/rtcm3.h"

namespace veltrano {
namespace {

std::vector<uint8_t> StationFrame(double lat, double lon, double height) {
    const Ecef e = EcefFromGeodetic(lat, lon, height);
    Rtcm1005 m;
    m.StationId = 5;
    m.X = Rtcm1005Units(e.X);
    m.Y = Rtcm1005Units(e.Y);
    m.Z = Rtcm1005Units(e.Z);
    std::vector<uint8_t> frame;
    AppendRtcm3Frame(frame, EncodeRtcm1005(m));
    return frame;
}

// A frame of `type` with filler after the type bits.
std::vector<uint8_t> FrameOfType(uint16_t type) {
    std::vector<uint8_t> payload(40, 0x5A);
    payload[0] = static_cast<uint8_t>(type >> 4);
    payload[1] = static_cast<uint8_t>((type & 0x0F) << 4 | 0x0A);
    std::vector<uint8_t> frame;
    AppendRtcm3Frame(frame, payload);
    return frame;
}

void FeedInPieces(StreamSurvey& survey, const std::vector<uint8_t>& bytes, size_t piece) {
    for (size_t at = 0; at < bytes.size(); at += piece)
        survey.Feed(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
}

TEST(StreamSurveyTest, BaseStationPositionAndMessageTypesFromTheStream) {
    std::vector<uint8_t> stream = FrameOfType(1087);
    std::vector<uint8_t> bad = StationFrame(10, 10, 0); // a CRC error: not the station
    bad.back() ^= 0xFF;
    std::vector<uint8_t> unsurveyed; // all zeros: the Earth's centre, no place
    AppendRtcm3Frame(unsurveyed, EncodeRtcm1005({}));
    for (const auto& part : {bad, StationFrame(48.09, 11.54, 520), FrameOfType(1077), unsurveyed})
        stream.insert(stream.end(), part.begin(), part.end());
    for (const size_t piece : {size_t{1}, size_t{7}, stream.size()}) {
        SCOPED_TRACE(piece);
        StreamSurvey survey("NMEA");
        survey.SetFix(50, 8); // the stream's own station comes first
        FeedInPieces(survey, stream, piece);
        CasterStream s;
        survey.Describe(s);
        EXPECT_EQ(s.Format, "RTCM 3");
        EXPECT_EQ(s.FormatDetails, "1005,1077,1087");
        ASSERT_TRUE(s.HasPosition);
        EXPECT_NEAR(s.Latitude, 48.09, 1e-7);
        EXPECT_NEAR(s.Longitude, 11.54, 1e-7);
    }
}

TEST(StreamSurveyTest, ReceiverProtocolsNameThemselvesAndTakeTheFix) {
    StreamSurvey survey("NMEA");
    CasterStream s;
    survey.Describe(s);
    EXPECT_EQ(s.Format, "RTCM 3") << "nothing seen yet: what casters serve";
    EXPECT_EQ(s.FormatDetails, "");
    EXPECT_FALSE(s.HasPosition) << "nothing known yet: no position, not 0, 0";
    const std::string gga =
        "$GPGGA,120000.00,4805.4000,N,01132.4000,E,1,08,1.0,520.0,M,,M,,*00\r\n";
    std::string nmea;
    while (nmea.size() <= kRtcm3MaxFrame)
        nmea += gga;
    survey.Feed(std::span(reinterpret_cast<const uint8_t*>(nmea.data()), nmea.size()));
    survey.SetFix(48.09, 11.54);
    survey.SetFix(48.1, 11.55); // the newest fix counts
    survey.Describe(s);
    EXPECT_EQ(s.Format, "NMEA");
    EXPECT_EQ(s.FormatDetails, "");
    ASSERT_TRUE(s.HasPosition);
    EXPECT_DOUBLE_EQ(s.Latitude, 48.1);
    EXPECT_DOUBLE_EQ(s.Longitude, 11.55);
}

} // namespace
} // namespace veltrano
