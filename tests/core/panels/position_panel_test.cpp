// The position panel's texts in fast play: solutions taken without their texts leave the labels
// exactly as building every solution's texts in turn does.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/app/protocol_kind.h"
#include "core/panels/position_panel.h"

namespace veltrano {
namespace {

std::vector<uint8_t> SampleHead(const char* name, size_t length) {
    std::ifstream in(std::string(VELTRANO_SAMPLES) + "/" + name, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    if (bytes.size() > length) bytes.resize(length);
    return bytes;
}

// Text and colour of every label, in the panel's order.
std::vector<std::string> Labels(PositionPanel& panel) {
    const PositionTexts& t = panel.Texts();
    std::vector<std::string> shown;
    for (const LabelText* l : {&t.Lat, &t.Lon, &t.Alt, &t.Rms2D, &t.Hdop, &t.Vdop, &t.Speed,
                               &t.Course, &t.Utc, &t.Date, &t.Status, &t.DiffAge}) {
        shown.push_back(l->Text + " " + std::to_string(static_cast<int>(l->Colour)));
    }
    return shown;
}

struct DeferCase {
    const char* Legend;
    const char* Sample;
    ProtocolKind Protocol;
};

class PositionDeferTest : public testing::TestWithParam<DeferCase> {};

// Every solution of a recording goes to one panel with its texts and to the other deferred;
// the deferred one is read at uneven points, as the frames of fast play fall. At each of those
// points, and at the end, both agree on every text and colour.
TEST_P(PositionDeferTest, DeferredSolutionsEndAsShowingEachOne) {
    const DeferCase& c = GetParam();
    PositionPanel shown;
    PositionPanel deferred;
    const std::vector<std::string> atStart = Labels(shown);
    auto nmea = std::make_unique<NmeaReader>();
    auto binr = std::make_unique<BinrDecoder>();
    auto binr2 = std::make_unique<Binr2Decoder>();
    int solutions = 0;
    int checks = 0;
    int shownAlarms = 0;
    int deferredAlarms = 0;
    for (uint8_t b : SampleHead(c.Sample, 150000)) {
        bool solution = false;
        if (c.Protocol == kProtocolBinr && binr->FeedByte(b) == kBinrPvtMessage) {
            shownAlarms += shown.TakeBinr(*binr, false);
            deferredAlarms += deferred.TakeBinr(*binr, true);
            solution = true;
        } else if (c.Protocol == kProtocolBinr2 && binr2->FeedByte(b) == kBinr2TimeMessage) {
            shownAlarms += shown.TakeBinr2(*binr2, false);
            deferredAlarms += deferred.TakeBinr2(*binr2, true);
            solution = true;
        } else if (c.Protocol == kProtocolNmea) {
            const int k = nmea->FeedByte(b);
            if (k == kSentenceGga && nmea->GnsCount() == 0) {
                shownAlarms += shown.TakeNmea(*nmea, false);
                deferredAlarms += deferred.TakeNmea(*nmea, false);
                solution = true;
            } else if (k == kSentenceBss) {
                shown.TakeBssDiffAge(*nmea);
                deferred.TakeBssDiffAge(*nmea);
            }
        }
        if (!solution) continue;
        if (c.Protocol != kProtocolNmea) {
            ASSERT_TRUE(deferred.HasPending());
        }
        if (++solutions % 7 == 3) {
            ASSERT_EQ(Labels(deferred), Labels(shown)) << "after solution " << solutions;
            ++checks;
        }
    }
    ASSERT_GT(checks, 10);
    EXPECT_EQ(Labels(deferred), Labels(shown));
    EXPECT_NE(Labels(shown), atStart); // something did change
    // NMEA texts are built as they come, so they sound; a deferred BINR or BINR2 solution never
    // does (the pipeline defers those only with sound off).
    EXPECT_EQ(deferredAlarms, c.Protocol == kProtocolNmea ? shownAlarms : 0);
}

INSTANTIATE_TEST_SUITE_P(Protocols, PositionDeferTest,
                         testing::Values(DeferCase{"binr2", "demo.b2", kProtocolBinr2},
                                         DeferCase{"binr", "demo.dat", kProtocolBinr},
                                         DeferCase{"nmea", "demo_nmea.nme", kProtocolNmea}),
                         [](const testing::TestParamInfo<DeferCase>& info) {
                             return info.param.Legend;
                         });

// A solution taken with its texts after a deferred one: the older one must not come back.
TEST(PositionPanelTest, ASolutionShownAfterADeferredOneWins) {
    PositionPanel panel;
    auto binr2 = std::make_unique<Binr2Decoder>();
    int solutions = 0;
    for (uint8_t b : SampleHead("demo.b2", 20000)) {
        if (binr2->FeedByte(b) != kBinr2TimeMessage) continue;
        if (++solutions == 1) {
            panel.TakeBinr2(*binr2, true);
        } else {
            panel.TakeBinr2(*binr2, false);
            break;
        }
    }
    ASSERT_EQ(solutions, 2);
    EXPECT_FALSE(panel.HasPending());
    EXPECT_EQ(panel.Texts().Utc.Text, Binr2PositionTexts(*binr2).Utc.Text);
}

TEST(PositionPanelTest, StartsWithTheLabelsOfAnIdleProgram) {
    PositionPanel panel;
    EXPECT_EQ(panel.Texts().Status.Text, "OLD");
    EXPECT_EQ(panel.Texts().Status.Colour, TextColour::Red);
    EXPECT_EQ(panel.Texts().Date.Text, "---.---.---");
    EXPECT_EQ(panel.Texts().Lat.Text, "00\xC2\xB0"
                                      "00.000000N");
}

} // namespace
} // namespace veltrano
