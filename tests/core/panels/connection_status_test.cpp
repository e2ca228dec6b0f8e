// Connection status words and colours from the sentence fields.
#include "core/panels/connection_status.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/protocols/frame_builder.h"
#include "core/protocols/nmea_reader.h"

namespace veltrano {

void PrintTo(const StatusText& t, std::ostream* out) {
    *out << '"' << t.Text << "\" (" << int(t.Colour.Red) << ',' << int(t.Colour.Green) << ','
         << int(t.Colour.Blue) << ')';
}

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kAqua{0, 255, 255};
constexpr Rgb kLime{0, 255, 0};
constexpr Rgb kGreen{0, 128, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
const std::optional<StatusText> kKeep;

struct Case {
    const char* Legend;
    const char* Fields[5]; // modem, level, network, channel, rtcm
    std::optional<StatusText> Roaming, Modem, Channel, Rtcm, Rssi;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.Legend;
}

class ConnectionStatusTest : public testing::TestWithParam<Case> {};

TEST_P(ConnectionStatusTest, SetsTheLabelsOfKnownValues) {
    const Case& c = GetParam();
    const ConnectionStatusTexts t =
        ConnectionStatusFromFields(c.Fields[0], c.Fields[1], c.Fields[2], c.Fields[3], c.Fields[4]);
    EXPECT_EQ(t.Roaming, c.Roaming);
    EXPECT_EQ(t.ModemStatus, c.Modem);
    EXPECT_EQ(t.ChannelStatus, c.Channel);
    EXPECT_EQ(t.RtcmStatus, c.Rtcm);
    EXPECT_EQ(t.Rssi, c.Rssi);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ConnectionStatusTest,
    testing::Values(
        Case{"all_good",
             {"3", "-75", "H", "3", "2"},
             StatusText{"Home Network", kGreen},
             StatusText{"GPRS active", kGreen},
             StatusText{"Ready", kGreen},
             StatusText{"OK", kGreen},
             StatusText{"-75 dBm", kGreen}},
        Case{"connecting",
             {"1", "-90", "Gx", "1", "1"},
             StatusText{"Roaming", kRed},
             StatusText{"ON", kAqua},
             StatusText{"Connecting...", kAqua},
             StatusText{"Connecting...", kAqua},
             StatusText{"-90 dBm", kRed}},
        Case{"waiting",
             {"2", "-81", "H", "2", "3"},
             StatusText{"Home Network", kGreen},
             StatusText{"Registered", kLime},
             StatusText{"Wait Acknowledge...", kLime},
             StatusText{"Closing...", kBlue},
             StatusText{"-81 dBm", kRed}},
        Case{"level_at_limit",
             {"0", "-80", "H", "4", "0"},
             StatusText{"Home Network", kGreen},
             StatusText{"OFF", kBlack},
             StatusText{"Busy", kRed},
             StatusText{"OFF", kBlack},
             StatusText{"-80 dBm", kGreen}},
        // Empty numbers read 0: the states show "OFF", the level of 0 is unknown and kept.
        Case{"empty_fields",
             {"", "", "", "", ""},
             kKeep,
             StatusText{"OFF", kBlack},
             StatusText{"OFF", kBlack},
             StatusText{"OFF", kBlack},
             kKeep},
        Case{"values_outside_the_tables",
             {"7", "0", "X", "6", "-1"},
             kKeep,
             kKeep,
             kKeep,
             kKeep,
             kKeep},
        Case{"closing",
             {"4", "-60.7", "h", "5", "4"},
             kKeep,
             kKeep,
             StatusText{"Closing...", kBlue},
             kKeep,
             StatusText{"-60 dBm", kGreen}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.Legend; });

// The fields come from the reader's slot of the sentence.
TEST(ConnectionStatusSentenceTest, ReadsTheLastConnectionStatusSentence) {
    NmeaReader reader;
    const std::optional<Bytes> line = BuildNmeaCommand("$POCST,3,-71,G,5,1");
    ASSERT_TRUE(line.has_value());
    int kind = 0;
    for (uint8_t b : *line)
        kind = reader.FeedByte(b);
    ASSERT_EQ(kind, kSentenceCst);
    const ConnectionStatusTexts t = ConnectionStatusFromSentence(reader);
    EXPECT_EQ(t.Roaming, (StatusText{"Roaming", kRed}));
    EXPECT_EQ(t.ModemStatus, (StatusText{"GPRS active", kGreen}));
    EXPECT_EQ(t.ChannelStatus, (StatusText{"Closing...", kBlue}));
    EXPECT_EQ(t.RtcmStatus, (StatusText{"Connecting...", kAqua}));
    EXPECT_EQ(t.Rssi, (StatusText{"-71 dBm", kGreen}));
}

} // namespace
} // namespace veltrano
