// The time mark window: TME sentences taken by the owner's reader reach the labels and the
// chart; clearing; the chart's point limit; opening.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <string>

#include "core/protocols/frame_builder.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/panels/tme_form.h"
#include "gui_test_support.h"

namespace veltrano {
namespace {

class TmeFormTest : public testing::Test {
protected:
    // One TME sentence through the main window's dispatcher.
    void Event(long counter, const char* time) {
        char body[64];
        std::snprintf(body, sizeof body, "$POTME,%ld,%s", counter, time);
        const std::optional<Bytes> line = BuildNmeaCommand(body);
        ASSERT_TRUE(line.has_value());
        Owner.MainForm->StatisticCheckBox->setChecked(true);
        test::Dispatch(Owner, kProtocolNmea, std::string(line->begin(), line->end()));
    }

    std::string Text(const QLabel* label) const { return label->text().toStdString(); }

    // The new points reach the chart by themselves within a frame.
    bool ChartUpToDate() {
        return test::RunUntil([this] { return !Form.HasPendingPoints(); }, 1000);
    }

    Veltrano Owner;
    TTME_Form& Form = *Owner.TME_Form;
};

TEST_F(TmeFormTest, ShowsIntervalsAndPlotsTheirDeviation) {
    Event(5, "100.0");
    EXPECT_EQ(Text(Form.Label_Counter), "5 / 0");
    EXPECT_EQ(Text(Form.Label_Delta), "N/A");
    EXPECT_EQ(Form.Series_TME->count(), 0);
    Event(6, "101.0");
    Event(7, "101.999999990");
    EXPECT_TRUE(Form.HasPendingPoints());
    ASSERT_TRUE(ChartUpToDate());
    EXPECT_EQ(Text(Form.Label_Counter), "7 / 2");
    EXPECT_EQ(Text(Form.Label_Time), "101.999999990");
    EXPECT_EQ(Text(Form.Label_Delta), "0.999999990");
    EXPECT_EQ(Text(Form.Label_deltaMin), "0.999999990");
    EXPECT_EQ(Text(Form.Label_deltaMax), "1.000000000");
    EXPECT_EQ(Text(Form.Label_PeakToPeak), "0.000000010");
    ASSERT_EQ(Form.Series_TME->count(), 2);
    EXPECT_EQ(Form.Series_TME->at(0), QPointF(6, 0));
    EXPECT_EQ(Form.Series_TME->at(1).x(), 7);
    EXPECT_NEAR(Form.Series_TME->at(1).y(), -10, 1e-3);
    // The axes follow the data.
    EXPECT_LT(Form.AxisX->min(), 6);
    EXPECT_GT(Form.AxisX->max(), 7);
    EXPECT_LT(Form.AxisY->min(), -10);
    EXPECT_GT(Form.AxisY->max(), 0);

    // A missed event: no point, the delta label keeps the last interval.
    Event(9, "104.0");
    EXPECT_EQ(Text(Form.Label_Counter), "9 / 2");
    EXPECT_EQ(Text(Form.Label_Delta), "0.999999990");
    EXPECT_FALSE(Form.HasPendingPoints());
    EXPECT_EQ(Form.Series_TME->count(), 2);

    Form.Button_ClearStatistic->click();
    EXPECT_EQ(Form.Series_TME->count(), 0);
    EXPECT_EQ(Text(Form.Label_Counter), "9 / 2"); // until the next sentence
    Event(10, "105.0");
    EXPECT_EQ(Text(Form.Label_Counter), "10 / 0");
    EXPECT_EQ(Text(Form.Label_deltaMin), "N/A");
    EXPECT_EQ(Form.Series_TME->count(), 0);
    Event(11, "106.000000002");
    EXPECT_EQ(Text(Form.Label_Counter), "11 / 1");
    ASSERT_TRUE(ChartUpToDate());
    ASSERT_EQ(Form.Series_TME->count(), 1);
    EXPECT_NEAR(Form.Series_TME->at(0).y(), 2, 1e-3);
}

// Beyond the limit the oldest point goes; the axes follow what is left, also when the dropped
// point was an extreme.
TEST_F(TmeFormTest, KeepsAtMostTheLimitOfPoints) {
    constexpr int kEvents = TimeMarkState::kMaxPoints + 6; // intervals: one fewer
    double t = 1000.0;
    for (int counter = 1; counter <= kEvents; ++counter) {
        // The first interval is the one long outlier.
        t += counter == 2 ? 1.5 : 1.0;
        char time[32];
        std::snprintf(time, sizeof time, "%.9f", t);
        Event(counter, time);
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(ChartUpToDate());
    ASSERT_EQ(Form.Series_TME->count(), TimeMarkState::kMaxPoints);
    EXPECT_EQ(Form.Series_TME->at(0).x(), kEvents - TimeMarkState::kMaxPoints + 1);
    EXPECT_EQ(Form.Series_TME->at(TimeMarkState::kMaxPoints - 1).x(), kEvents);
    EXPECT_EQ(Text(Form.Label_Counter),
              std::to_string(kEvents) + " / " + std::to_string(kEvents - 1));
    EXPECT_LT(Form.AxisX->min(), kEvents - TimeMarkState::kMaxPoints + 1);
    EXPECT_GT(Form.AxisX->max(), kEvents);
    EXPECT_LT(Form.AxisY->max(), 1e8); // the 0.5 s outlier has gone
    // The statistic itself remembers it.
    EXPECT_EQ(Text(Form.Label_deltaMax), "1.500000000");
}

// A counter that starts again lower goes to the front of the chart.
TEST_F(TmeFormTest, KeepsThePointsInCounterOrder) {
    Event(50, "10");
    Event(51, "11");
    Event(52, "12");
    Event(3, "20");
    Event(4, "21");
    ASSERT_TRUE(ChartUpToDate());
    ASSERT_EQ(Form.Series_TME->count(), 3);
    EXPECT_EQ(Form.Series_TME->at(0).x(), 4);
    EXPECT_EQ(Form.Series_TME->at(1).x(), 51);
    EXPECT_EQ(Form.Series_TME->at(2).x(), 52);
}

TEST_F(TmeFormTest, OpensCentredOnTheMainWindowAndMarksItself) {
    // The main window stays hidden: showing it would load and later save the settings file.
    Owner.MainForm->move(300, 200);
    test::ExpectOpensCentredAndMarked(Form, *Owner.MainForm);
}

} // namespace
} // namespace veltrano
