// The pipeline's panel rows: each NMEA sentence with the panel boxes as given changes these
// panels and asks for these windows; a run's start clears what it must.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/pipeline.h"
#include "support/feed.h"
#include "support/nmea_line.h"

namespace veltrano {
namespace {

// The last step of feeding `body` as one NMEA line.
PipelineStep FeedNmea(Pipeline& pipe, const std::string& body) {
    // The callback sees every step Feed produces and returns true to keep going. Only the last
    // step is kept, and a default PipelineStep comes back if the line yields none.
    PipelineStep last;
    const std::string line = test::NmeaLine(body);
    pipe.Feed(kProtocolNmea, test::BytesOf(line), false, [&](size_t, const PipelineStep& step) {
        last = step;
        return true;
    });
    return last;
}

// One NMEA row: the sentence body, the panel boxes that are on, the bit set of panel changes the
// step must report, and the window it must ask to open.
struct RowCase {
    const char* Legend;
    std::string Body;
    PanelSwitches On;
    unsigned Changed;
    PanelWindow Open;
};

// When a case fails, gtest prints the parameter through PrintTo, so the report shows the legend
// instead of the struct's raw bytes.
void PrintTo(const RowCase& c, std::ostream* out) {
    *out << c.Legend;
}

// The cases use PanelSwitches{} for every panel on, so here each box is cleared by name.
PanelSwitches AllOff() {
    PanelSwitches on;
    on.Position = on.Statistic = on.Satellites = on.Visual = on.SkyView = on.Snr = false;
    return on;
}

// Takes a pointer to one bool member, such as &PanelSwitches::Snr, and turns on just that box.
PanelSwitches Only(bool PanelSwitches::*box) {
    PanelSwitches on = AllOff();
    on.*box = true;
    return on;
}

// A GGA position at 150.0 m height, used as the solution sentence in several tests below.
const char* const kGga = "GPGGA,120000.00,5545.0000,N,03736.0000,E,1,08,0.9,150.0,M,14.0,M,,";

class PipelineRowTest : public testing::TestWithParam<RowCase> {};

// Panels are turned on first so that the switches matter. ClearRunPanels starts a fresh run so no
// earlier state adds to the changed bits, and only the one sentence's step is checked.
TEST_P(PipelineRowTest, ChangesTheseDrawsAndOpensTheseWindows) {
    const RowCase& c = GetParam();
    auto pipe = std::make_unique<Pipeline>();
    pipe->SetPanelsOn(true);
    pipe->SetPanelSwitches(c.On);
    pipe->ClearRunPanels(100);
    const PipelineStep step = FeedNmea(*pipe, c.Body);
    EXPECT_EQ(step.Changed, c.Changed);
    EXPECT_EQ(step.Open, c.Open);
}

// With the statistic box alone, a solution still reports used points but no plot point. The
// connection-status and time-mark windows follow the statistic box, the attitude window follows
// the position box, and a GSA change needs the satellites box. Test names come from the legends,
// which therefore use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Nmea, PipelineRowTest,
    testing::Values(
        RowCase{"solution_with_every_panel", kGga, PanelSwitches{},
                kPositionChanged | kStatisticChanged | kUsedPointsChanged | kPlotPointAdded |
                    kHeightsChanged | kPlotCompose,
                PanelWindow::None},
        RowCase{"solution_with_no_panel", kGga, AllOff(), 0, PanelWindow::None},
        RowCase{"solution_with_position_only", kGga, Only(&PanelSwitches::Position),
                kPositionChanged, PanelWindow::None},
        // Without the plot the statistic still counts, but no point is stored.
        RowCase{"solution_with_statistic_only", kGga, Only(&PanelSwitches::Statistic),
                kStatisticChanged | kUsedPointsChanged, PanelWindow::None},
        RowCase{"connection_status_opens_its_window", "POCST,3,-75,H,3,2",
                Only(&PanelSwitches::Statistic), kConnectionChanged, PanelWindow::ConnectionStatus},
        RowCase{"connection_status_without_statistic", "POCST,3,-75,H,3,2",
                Only(&PanelSwitches::Position), 0, PanelWindow::None},
        RowCase{"time_mark_opens_its_window", "POTME,5,100.000000000",
                Only(&PanelSwitches::Statistic), kTimeMarkChanged, PanelWindow::TimeMarks},
        RowCase{"time_mark_without_statistic", "POTME,5,100.000000000", AllOff(), 0,
                PanelWindow::None},
        RowCase{"heading_opens_the_attitude_window", "GPHDT,90.0,T", Only(&PanelSwitches::Position),
                kAttitudeChanged, PanelWindow::Attitude},
        RowCase{"heading_without_position", "GPHDT,90.0,T", Only(&PanelSwitches::Statistic), 0,
                PanelWindow::None},
        RowCase{"gsa_with_satellites", "GPGSA,A,3,01,05,12,,,,,,,,,,1.8,0.9,1.5",
                Only(&PanelSwitches::Satellites), kSatellitesChanged, PanelWindow::None},
        RowCase{"bss_with_position_and_satellites", "GPBSS,10,1,9,,", PanelSwitches{},
                kPositionChanged | kStatusInfoChanged, PanelWindow::None}),
    [](const testing::TestParamInfo<RowCase>& info) { return info.param.Legend; });

// One binary row: a recording in the samples folder and its protocol, the message number whose
// last occurrence is checked, the boxes that are on, and the expected change bits.
struct BinaryRowCase {
    const char* Legend;
    const char* Sample;
    ProtocolKind Protocol;
    int Message;
    PanelSwitches On;
    unsigned Changed;
};

void PrintTo(const BinaryRowCase& c, std::ostream* out) {
    *out << c.Legend;
}

// Reads the whole file as bytes. A missing file gives an empty vector, and no step of the wanted
// message then arrives, so the has_value assertion fails.
std::vector<uint8_t> Sample(const char* name) {
    std::ifstream in(std::string(VELTRANO_SAMPLES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PipelineBinaryRowTest : public testing::TestWithParam<BinaryRowCase> {};

// The last message of the kind in a demo recording (an accepted solution), with the boxes as
// given.
TEST_P(PipelineBinaryRowTest, ChangesThesePanels) {
    // Each message of the chosen kind overwrites last, so the step checked is the recording's
    // final one. The Solution check accepts only BINR's PVT message and BINR2's time message. The
    // last row shows that a BINR2 position message alone changes no panel.
    const BinaryRowCase& c = GetParam();
    auto pipe = std::make_unique<Pipeline>();
    pipe->SetPanelsOn(true);
    pipe->SetPanelSwitches(c.On);
    pipe->ClearRunPanels(100);
    std::optional<PipelineStep> last;
    pipe->Feed(c.Protocol, Sample(c.Sample), false, [&](size_t, const PipelineStep& step) {
        if (step.Message == c.Message) last = step;
        return true;
    });
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->Changed, c.Changed);
    EXPECT_EQ(last->Solution, c.Message == kBinrPvtMessage || c.Message == kBinr2TimeMessage);
}

// A satellite message publishes the sky only when the strip or the sky view wants it. With only
// the statistic box on, a BINR2 solution reports just kStatisticChanged.
INSTANTIATE_TEST_SUITE_P(
    Binary, PipelineBinaryRowTest,
    testing::Values(BinaryRowCase{"binr_solution_every_panel", "demo.dat", kProtocolBinr,
                                  kBinrPvtMessage, PanelSwitches{},
                                  kPositionChanged | kStatisticChanged | kSatellitesChanged |
                                      kPlotPointAdded | kHeightsChanged | kPlotCompose},
                    BinaryRowCase{"binr_solution_no_panel", "demo.dat", kProtocolBinr,
                                  kBinrPvtMessage, AllOff(), 0},
                    BinaryRowCase{"binr_satellites_for_the_strip", "demo.dat", kProtocolBinr,
                                  kBinrSatellitesMessage, Only(&PanelSwitches::Snr), kSkyPublished},
                    BinaryRowCase{"binr_satellites_unwanted", "demo.dat", kProtocolBinr,
                                  kBinrSatellitesMessage, Only(&PanelSwitches::Position), 0},
                    BinaryRowCase{"binr2_solution_every_panel", "demo.b2", kProtocolBinr2,
                                  kBinr2TimeMessage, PanelSwitches{},
                                  kPositionChanged | kStatisticChanged | kSatellitesChanged |
                                      kPlotPointAdded | kHeightsChanged | kPlotCompose},
                    BinaryRowCase{"binr2_solution_statistic_only", "demo.b2", kProtocolBinr2,
                                  kBinr2TimeMessage, Only(&PanelSwitches::Statistic),
                                  kStatisticChanged},
                    BinaryRowCase{"binr2_satellites_for_the_sky", "demo.b2", kProtocolBinr2,
                                  kBinr2SatellitesMessage, Only(&PanelSwitches::SkyView),
                                  kSkyPublished},
                    BinaryRowCase{"binr2_position_message_alone", "demo.b2", kProtocolBinr2,
                                  kBinr2PvtMessage, PanelSwitches{}, 0}),
    [](const testing::TestParamInfo<BinaryRowCase>& info) { return info.param.Legend; });

// A GSV cycle is published when the next one begins, and only while the sky view or the strip
// wants it.
TEST(PipelinePanelsTest, GsvCyclesArePublishedForTheSkyOrTheStrip) {
    // The first GSV begins a cycle and publishes nothing. The second ends that cycle, so
    // kSkyPublished appears only then, and only with the strip on. With only the position box on,
    // no snapshot is kept at all.
    for (const bool wanted : {true, false}) {
        auto pipe = std::make_unique<Pipeline>();
        pipe->SetPanelsOn(true);
        pipe->SetPanelSwitches(wanted ? Only(&PanelSwitches::Snr) : Only(&PanelSwitches::Position));
        EXPECT_EQ(FeedNmea(*pipe, "GPGSV,1,1,02,01,40,100,45,07,20,200,38").Changed, 0u);
        const PipelineStep next = FeedNmea(*pipe, "GPGSV,1,1,01,01,40,100,46");
        EXPECT_EQ(next.Changed, wanted ? unsigned{kSkyPublished} : 0u);
        EXPECT_EQ(pipe->Sky().SnapshotCount, wanted ? 2 : 0);
    }
}

// Play, Record and Synchronization start from empty satellite lists, sky and heights and a
// fresh point base; the statistic starts again only when asked.
TEST(PipelinePanelsTest, ARunStartsFromEmptyPanels) {
    // The two equal GSV lines make the first cycle publish, and the GGA adds one plot point and
    // one height, so each run panel has something to lose. The second ClearRunPanels empties the
    // plot base, heights, sky and satellite texts. The solution statistic stays at one until
    // ResetStatistic.
    auto pipe = std::make_unique<Pipeline>();
    pipe->SetPanelsOn(true);
    ASSERT_TRUE(pipe->ClearRunPanels(10));
    FeedNmea(*pipe, "GPGSA,A,3,01,05,12,,,,,,,,,,1.8,0.9,1.5");
    FeedNmea(*pipe, "GPGSV,1,1,01,01,40,100,45");
    FeedNmea(*pipe, "GPGSV,1,1,01,01,40,100,45");
    FeedNmea(*pipe, kGga);
    ASSERT_EQ(pipe->PlotPointBase().Count(), 1);
    ASSERT_EQ(pipe->Heights().Count, 1);
    ASSERT_GT(pipe->Sky().SnapshotCount, 0);

    ASSERT_TRUE(pipe->ClearRunPanels(10));
    EXPECT_EQ(pipe->PlotPointBase().Count(), 0);
    EXPECT_EQ(pipe->Heights().Count, 0);
    EXPECT_EQ(pipe->Sky().SnapshotCount, 0);
    EXPECT_EQ(*pipe->SatelliteTexts().Rows[0].Used, "");
    EXPECT_EQ(pipe->SolutionStats().Nall(), 1u); // the statistic is not a run's panel
    pipe->ResetStatistic();
    EXPECT_EQ(pipe->SolutionStats().Nall(), 0u);
}

// Each plotted position leaves its height for the HEIGHT strip, which measures it from the
// reference the plot gives; without the plot there is nothing to draw.
TEST(PipelinePanelsTest, PlottedPositionsLeaveTheirHeightsForTheStrip) {
    // The GGA height is 150.0 m and the reference is 152.5 m, so the strip's one difference is
    // 152.5 - 150.0 = 2.5. With only the statistic box on, no height is kept, kHeightsChanged
    // stays clear and the strip is empty.
    for (const bool plotted : {true, false}) {
        auto pipe = std::make_unique<Pipeline>();
        pipe->SetPanelsOn(true);
        pipe->SetPanelSwitches(plotted ? PanelSwitches{} : Only(&PanelSwitches::Statistic));
        pipe->ClearRunPanels(10);
        const PipelineStep step = FeedNmea(*pipe, kGga); // at 150.0 m
        EXPECT_EQ((step.Changed & kHeightsChanged) != 0, plotted);
        pipe->SetHeightReference(152.5);
        EXPECT_EQ(pipe->HeightStrip().DifferencesSince(0),
                  plotted ? std::vector<double>{2.5} : std::vector<double>{});
    }
}

// With the panels off (recording, conversion) the panel rows never run.
TEST(PipelinePanelsTest, PanelsOffLeavesThePanelsAlone) {
    // A new Pipeline has its panels off. The GGA still counts as a solution, yet no change bit is
    // set and the statistic stays empty.
    auto pipe = std::make_unique<Pipeline>();
    const PipelineStep step = FeedNmea(*pipe, kGga);
    EXPECT_TRUE(step.Solution);
    EXPECT_EQ(step.Changed, 0u);
    EXPECT_EQ(pipe->SolutionStats().Nall(), 0u);
}

// In fast play the satellites panel's texts wait until they are read: read at any moment, they
// are those the same stream gives when built at every solution.
TEST(PipelinePanelsTest, WaitingSatelliteTextsReadAsTheBuiltOnes) {
    // Both pipelines get demo.b2 one byte at a time, and at each byte their decoders must agree
    // before the message is dispatched to both. At every seventh BINR2 time message, the deferred
    // pipeline's texts, built when read, are compared with those built at each solution. More than
    // 100 solutions must pass.
    std::ifstream file(std::string(VELTRANO_SAMPLES) + "/demo.b2", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    // A missing or truncated sample would otherwise let the loop pass with too few comparisons.
    ASSERT_GT(bytes.size(), 100000u);
    auto built = std::make_unique<Pipeline>();
    auto waiting = std::make_unique<Pipeline>();
    waiting->SetDeferPosition(true);
    int solutions = 0;
    for (Pipeline* pipe : {built.get(), waiting.get()})
        pipe->SetPanelsOn(true);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        int r = 0;
        built->FeedDecoder(kProtocolBinr2, std::span(&b, 1), [&](size_t, int result, uint32_t) {
            r = result;
            return true;
        });
        int w = 0;
        waiting->FeedDecoder(kProtocolBinr2, std::span(&b, 1), [&](size_t, int result, uint32_t) {
            w = result;
            return true;
        });
        ASSERT_EQ(w, r);
        if (r == 0) continue;
        built->Dispatch(kProtocolBinr2, r, false);
        waiting->Dispatch(kProtocolBinr2, r, false);
        if (r != kBinr2TimeMessage || ++solutions % 7 != 0) continue;
        const SatellitePanelTexts& a = built->SatelliteTexts();
        const SatellitePanelTexts& b2 = waiting->SatelliteTexts();
        ASSERT_EQ(a.Flags, b2.Flags) << "solution " << solutions;
        for (size_t row = 0; row < a.Rows.size(); ++row) {
            EXPECT_EQ(a.Rows[row].Count, b2.Rows[row].Count);
            EXPECT_EQ(a.Rows[row].Used, b2.Rows[row].Used);
            EXPECT_EQ(a.Rows[row].Bad, b2.Rows[row].Bad);
        }
        EXPECT_EQ(built->UsedSatellites().UsedCount, waiting->UsedSatellites().UsedCount);
    }
    EXPECT_GT(solutions, 100);
}

// Positions taken while the watch has an event open carry it, for the plot to ring them.
TEST(PipelinePanelsTest, PositionsDuringAnOpenEventAreMarked) {
    // Three equal GGAs are fed. Only the one fed while the event is open carries the mark, both on
    // the plot's latest state and on its stored point. Closing the event clears the mark for the
    // next position.
    auto pipe = std::make_unique<Pipeline>();
    pipe->SetPanelsOn(true);
    ASSERT_TRUE(pipe->ClearRunPanels(10));
    FeedNmea(*pipe, kGga);
    pipe->SetWatchEventOpen(true);
    FeedNmea(*pipe, kGga);
    EXPECT_TRUE(pipe->Plot().DuringEvent);
    pipe->SetWatchEventOpen(false);
    FeedNmea(*pipe, kGga);
    EXPECT_FALSE(pipe->Plot().DuringEvent);
    ASSERT_EQ(pipe->PlotPointBase().Count(), 3);
    EXPECT_FALSE(pipe->PlotPointBase().At(0).DuringEvent);
    EXPECT_TRUE(pipe->PlotPointBase().At(1).DuringEvent);
    EXPECT_FALSE(pipe->PlotPointBase().At(2).DuringEvent);
}

} // namespace
} // namespace veltrano
