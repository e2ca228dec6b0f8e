// The position panel in fast play: solutions taken for the next painted frame leave the labels
// exactly as showing every solution in turn does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/protocol_kind.h"
#include "app/veltrano.h"
#include "gui_test_support.h"
#include "panels/position_form.h"

namespace veltrano {
namespace {

// Text and colour of every value label, in the panel's order.
std::vector<std::string> Labels(const TPositionForm& f) {
    std::vector<std::string> shown;
    for (const QLabel* label :
         {f.LatLabel, f.LonLabel, f.AltLabel, f.rms2DLabel, f.HDOPLabel, f.VDOPLabel, f.SpeedLabel,
          f.CourseLabel, f.UTCLabel, f.DateLabel, f.StatusLabel, f.DiffAgeLabel}) {
        shown.push_back(label->text().toStdString() + " " +
                        label->palette().color(QPalette::WindowText).name().toStdString());
    }
    return shown;
}

struct DeferCase {
    const char* Legend;
    const char* Sample;
    ProtocolKind Protocol;
};

void PrintTo(const DeferCase& c, std::ostream* out) {
    *out << c.Legend;
}

class PositionDeferTest : public testing::TestWithParam<DeferCase> {
protected:
    std::unique_ptr<Veltrano> Owner = std::make_unique<Veltrano>();
};

// Every solution of a recording is shown on one panel and deferred on the other, which shows
// what waits at uneven points, as the frames of fast play fall. After each of those points, and
// at the end, both panels agree on every text and colour.
TEST_P(PositionDeferTest, DeferredSolutionsEndAsShowingEachOne) {
    const DeferCase& c = GetParam();
    TPositionForm shown(*Owner);
    TPositionForm deferred(*Owner);
    int shownAlarms = 0;
    int deferredAlarms = 0;
    shown.OnAlarm = [&] { ++shownAlarms; };
    deferred.OnAlarm = [&] { ++deferredAlarms; };
    auto nmea = std::make_unique<NmeaReader>();
    auto binr = std::make_unique<BinrDecoder>();
    auto binr2 = std::make_unique<Binr2Decoder>();
    int solutions = 0;
    int checks = 0;
    for (uint8_t b : test::SampleHead(c.Sample, 150000)) {
        bool solution = false;
        if (c.Protocol == kProtocolBinr && binr->FeedByte(b) == kBinrPvtMessage) {
            shown.ShowBinrSolution(*binr);
            deferred.DeferBinrSolution(*binr);
            solution = true;
        } else if (c.Protocol == kProtocolBinr2 && binr2->FeedByte(b) == kBinr2TimeMessage) {
            shown.ShowBinr2Solution(*binr2);
            deferred.DeferBinr2Solution(*binr2);
            solution = true;
        } else if (c.Protocol == kProtocolNmea) {
            const int k = nmea->FeedByte(b);
            if (k == kSentenceGga && nmea->GnsCount() == 0) {
                shown.ShowNmeaSolution(*nmea, false);
                deferred.DeferNmeaSolution(*nmea, false);
                solution = true;
            } else if (k == kSentenceBss) {
                shown.ShowBssDiffAge(*nmea);
                deferred.DeferBssDiffAge(*nmea);
            }
        }
        if (!solution) continue;
        ASSERT_TRUE(deferred.HasPending());
        if (++solutions % 7 == 3) {
            deferred.ShowPending();
            ASSERT_EQ(Labels(deferred), Labels(shown)) << "after solution " << solutions;
            ++checks;
        }
    }
    ASSERT_GT(checks, 10);
    // The last solutions reach the labels by themselves within a frame.
    ASSERT_TRUE(test::RunUntil([&] { return !deferred.HasPending(); }, 1000));
    EXPECT_EQ(Labels(deferred), Labels(shown));
    EXPECT_NE(Labels(deferred), Labels(TPositionForm(*Owner))); // something did change
    // NMEA texts are built as they come, so they sound; a copied BINR or BINR2 store never does
    // (the dispatcher defers those only with sound off).
    EXPECT_EQ(deferredAlarms, c.Protocol == kProtocolNmea ? shownAlarms : 0);
}

INSTANTIATE_TEST_SUITE_P(Protocols, PositionDeferTest,
                         testing::Values(DeferCase{"binr2", "demo.b2", kProtocolBinr2},
                                         DeferCase{"binr", "demo.dat", kProtocolBinr},
                                         DeferCase{"nmea", "demo_nmea.nme", kProtocolNmea}),
                         [](const testing::TestParamInfo<DeferCase>& info) {
                             return info.param.Legend;
                         });

// A solution shown at once (sound on, or outside fast play) comes after the one waiting: the
// waiting one must not overwrite it later.
TEST(PositionFormTest, ShowingAfterADeferredSolutionKeepsTheOrder) {
    Veltrano owner;
    TPositionForm panel(owner);
    auto binr2 = std::make_unique<Binr2Decoder>();
    std::vector<std::string> first;
    int solutions = 0;
    for (uint8_t b : test::SampleHead("demo.b2", 20000)) {
        if (binr2->FeedByte(b) != kBinr2TimeMessage) continue;
        if (++solutions == 1) {
            panel.DeferBinr2Solution(*binr2);
        } else {
            panel.ShowBinr2Solution(*binr2);
            break;
        }
    }
    ASSERT_EQ(solutions, 2);
    EXPECT_FALSE(panel.HasPending());
    const std::vector<std::string> second = Labels(panel);
    test::RunUntil([] { return false; }, 3 * TPositionForm::kPendingMs);
    EXPECT_EQ(Labels(panel), second);
    EXPECT_EQ(panel.UTCLabel->text().toStdString(), Binr2PositionTexts(*binr2).Utc.Text);
}

} // namespace
} // namespace veltrano
