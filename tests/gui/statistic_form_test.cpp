// The statistic panel and the used points window driven through their entry points with a
// little NMEA: label texts, the HDOP limit typed into its edit, the type boxes, the reset, and
// the hand-over of accepted solutions.
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/geo/coordinate_format.h"
#include "core/panels/nmea_solution.h"
#include "core/protocols/frame_builder.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/panels/statistic_form.h"
#include "gui/panels/status_form.h"
#include "gui/plot/visual_form.h"
#include "gui_test_support.h"
#include "support/pipeline_test_access.h"

namespace veltrano {
namespace {

std::string Text(const QLabel* label) {
    return label->text().toStdString();
}

class StatisticFormTest : public testing::Test {
protected:
    // One GGA through the dispatcher.
    void Gga(const char* time, const char* quality, const char* hdop, const char* height) {
        char body[128];
        std::snprintf(body, sizeof body, "$GPGGA,%s,5545.0000,N,03736.0000,E,%s,08,%s,%s,M,,M,,",
                      time, quality, hdop, height);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", NmeaChecksum(body));
        Owner->MainForm->StatisticCheckBox->setChecked(true);
        test::Dispatch(*Owner, kProtocolNmea, std::string(body) + tail);
        ASSERT_EQ(Owner->Pipe.Nmea().GgaCount() > 0, true);
    }

    // Keys typed into an edit from its first position, as the user does.
    static void Type(QLineEdit* edit, const QString& keys) {
        edit->setCursorPosition(0);
        for (const QChar key : keys) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
            QApplication::sendEvent(edit, &press);
        }
    }

    TStatisticForm& Statistic() { return *Owner->StatisticForm; }
    TStatusForm& Status() { return *Owner->StatusForm; }

    std::unique_ptr<Veltrano> Owner = std::make_unique<Veltrano>();
};

TEST_F(StatisticFormTest, NmeaSolutionsFilteredAndShown) {
    // Accepted solutions reach the plot while "VISUAL" is ticked.
    const HeightTrack& plotted = Owner->Pipe.Heights();
    Owner->MainForm->VisualCheckBox->setChecked(true);

    Gga("120000.80", "1", "0.9", "150.0");
    Gga("120001.00", "1", "0.9", "152.0");
    EXPECT_EQ(Text(Statistic().LatLabel), "55°45.000000N");
    EXPECT_EQ(Text(Statistic().LonLabel), "037°36.000000E");
    EXPECT_EQ(Text(Statistic().AltLabel), "+0151.000");
    EXPECT_EQ(Text(Statistic().rmsHLabel), "0.707");
    EXPECT_EQ(Text(Statistic().rms2DLabel), "0.000");
    EXPECT_EQ(Text(Statistic().NLabel), "2");
    EXPECT_EQ(Text(Statistic().NallLabel), "2");
    EXPECT_EQ(Text(Statistic().freqLabel), "5 Hz");
    EXPECT_EQ(Text(Status().Label_count3D), "       2 100.00%");
    EXPECT_EQ(Text(Status().Label_countAll), "       2");
    ASSERT_EQ(plotted.Count, 2);
    EXPECT_DOUBLE_EQ(plotted.Last, 152.0);

    // A limit typed into the edit rejects the next solution; it is still seen.
    Type(Statistic().HDOPEdit, "10");
    EXPECT_EQ(Statistic().HDOPEdit->text(), "1.0");
    Gga("120001.20", "1", "1.2", "160.0");
    EXPECT_EQ(Text(Statistic().NLabel), "2");
    EXPECT_EQ(Text(Statistic().NallLabel), "3");
    Gga("120001.40", "1", "1.0", "151.0");
    EXPECT_EQ(Text(Statistic().NLabel), "3");

    // An unticked type is counted in the used points window and nowhere else.
    Status().CheckBox_StatusFix->setChecked(false);
    Gga("120001.60", "4", "0.5", "151.0");
    EXPECT_EQ(Text(Statistic().NLabel), "3");
    EXPECT_EQ(Text(Statistic().NallLabel), "4");
    EXPECT_EQ(Text(Status().Label_countFix), "       1  25.00%");
    EXPECT_EQ(Text(Status().Label_count3D), "       3  75.00%");

    // Without "VISUAL" nothing is handed on.
    Owner->MainForm->VisualCheckBox->setChecked(false);
    Gga("120001.80", "1", "0.5", "151.0");
    EXPECT_EQ(Text(Statistic().NLabel), "4");
    EXPECT_EQ(plotted.Count, 3);

    Statistic().ResetStatistic();
    EXPECT_EQ(Text(Statistic().LatLabel), FormatLatitude(0));
    EXPECT_EQ(Text(Statistic().AltLabel), "+0000.000");
    EXPECT_EQ(Text(Statistic().rmsHLabel), "0.000");
    EXPECT_EQ(Text(Statistic().NLabel), "0");
    EXPECT_EQ(Text(Statistic().NallLabel), "0");
    EXPECT_EQ(Text(Statistic().freqLabel), "5 Hz");
    EXPECT_EQ(Owner->Pipe.PositionMeans().Count(), 0);
    // The used points are not a run's statistic.
    EXPECT_EQ(Owner->Pipe.UsedPointCounts().Total(), 5u);
}

TEST_F(StatisticFormTest, UsedPointsWindowBaseLineClearAndPlace) {
    Status().CheckBox_StatusFloat->setChecked(false);
    UsedPoints& points = PipelineTestAccess::UsedPointCounts(Owner->Pipe);
    PositionStatistics& means = PipelineTestAccess::PositionMeans(Owner->Pipe);
    points.AddBaseLine(std::optional(10.0), kSolutionFix, means);
    points.AddBaseLine(std::optional(12.0), kSolutionFix, means);
    points.AddBaseLine(std::optional(40.0), kSolutionFloat, means);
    points.AddBaseLine(std::nullopt, kSolutionFix, means);
    Status().ShowBaseLine();
    EXPECT_EQ(Text(Status().BaseLineLengthLabel), " 11.000 m");

    points.CountPoint(kSolution3D);
    Status().ShowCounts();
    Status().Button_Clear->click();
    EXPECT_EQ(Owner->Pipe.UsedPointCounts().Total(), 0u);
    EXPECT_EQ(Owner->Pipe.PositionMeans().BaseLineCount, 0);
    // The labels keep their texts until the next count.
    EXPECT_EQ(Text(Status().Label_countAll), "       1");

    Owner->VisualForm->move(100, 200);
    Status().show();
    const QRect plot = Owner->VisualForm->frameGeometry();
    const QRect own = Status().frameGeometry();
    EXPECT_EQ(own.left(), plot.left());
    EXPECT_EQ(own.bottom(), plot.bottom());
}

} // namespace
} // namespace veltrano
