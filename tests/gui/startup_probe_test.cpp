// The start-up probe: it reports once, after every shown window has painted, and windows that
// are not shown do not hold it back.
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

#include "gui/app/startup_probe.h"
#include "gui_test_support.h"

namespace veltrano {
namespace {

class PaintCountingWindow : public QWidget {
public:
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++Paints; }
};

TEST(StartupProbeTest, ReportsOnceWhenEveryShownWindowHasPainted) {
    PaintCountingWindow first;
    PaintCountingWindow second;
    PaintCountingWindow hidden; // a window made but never shown, like the web map
    first.resize(50, 40);
    second.resize(60, 30);
    std::map<const QWidget*, int> paintsAtReport;
    int reports = 0;
    StartupProbe probe([&] {
        ++reports;
        for (const PaintCountingWindow* w : {&first, &second, &hidden})
            paintsAtReport[w] = w->Paints;
    });
    first.show();
    second.show();
    ASSERT_TRUE(test::RunUntil([&] { return reports > 0; }, 5000));
    EXPECT_GE(paintsAtReport[&first], 1);
    EXPECT_GE(paintsAtReport[&second], 1);
    EXPECT_EQ(paintsAtReport[&hidden], 0);
    first.repaint();
    second.repaint();
    test::RunUntil([] { return false; }, 100);
    EXPECT_EQ(reports, 1);
}

TEST(StartupProbeTest, WaitsForTheLastShownWindowToPaint) {
    PaintCountingWindow first;
    PaintCountingWindow slow;
    first.resize(50, 40);
    slow.resize(50, 40);
    int reports = 0;
    int slowPaintsAtReport = 0;
    StartupProbe probe([&] {
        ++reports;
        slowPaintsAtReport = slow.Paints;
    });
    slow.setUpdatesEnabled(false); // shown, but it paints only when allowed
    first.show();
    slow.show();
    ASSERT_TRUE(test::RunUntil([&] { return first.Paints > 0; }, 5000));
    test::RunUntil([] { return false; }, 200);
    ASSERT_EQ(slow.Paints, 0);
    EXPECT_EQ(reports, 0);
    slow.setUpdatesEnabled(true);
    ASSERT_TRUE(test::RunUntil([&] { return reports > 0; }, 5000));
    EXPECT_GE(slowPaintsAtReport, 1);
}

} // namespace
} // namespace veltrano
