// The scatter plot window on the offscreen platform: grid, marks and their colours, wedges,
// sky view, the report picture, the reference edits, zoom and the redraw of stored points.
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

#include "core/geo/units.h"
#include "core/plot/point_base.h"
#include "core/plot/tile_layout.h"
#include "core/protocols/nmea_reader.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/map/map_form.h"
#include "gui/map/tile_store.h"
#include "gui/plot/static_map.h"
#include "gui/plot/visual_form.h"
#include "gui/plot/visual_form_image.h"
#include "gui_test_support.h"
#include "support/nmea_line.h"
#include "support/pipeline_test_access.h"
#include "tile_test_server.h"

namespace veltrano {
namespace {

using test::RunUntil;

// Exact RGB values the pixel checks compare against: olive is what the tests expect on the axes,
// rings and diagonal grid lines, red on the course wedge and on quality 0 and 1 markers, silver on
// the wedge outline, and blue on the westward heading and GPS satellites.
const QRgb kOlive = qRgb(128, 128, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kSilver = qRgb(192, 192, 192);
const QRgb kBlue = qRgb(0, 0, 255);

// Reference fields are kept in radians, so degree literals go through this; for example Rad(55.75)
// is about 0.97302.
double Rad(double degrees) {
    return degrees * kPi / 180.0;
}

// "ddmm.mmmmmm" / "dddmm.mmmmmm" of a positive angle in degrees.
std::string NmeaAngle(double degrees, int degreeDigits) {
    // Truncation to the whole degree only holds for positive angles. For 55.75 with two degree
    // digits, whole is 55 and the rest is 0.75 × 60 = 45 minutes, giving "5545.000000"; %09.6f
    // pads the minutes to two integer digits, so 5.5 minutes becomes "05.500000".
    const int whole = static_cast<int>(degrees);
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%09.6f", degreeDigits, whole, (degrees - whole) * 60);
    return text;
}

// QRect right() and bottom() are inclusive, so QRect(140, 304, 11, 3) scans columns 140 to 150 and
// rows 304 to 306. The 0xFFFFFF mask drops the alpha byte on both sides, so a pixel matches on its
// RGB alone.
int CountColour(const QImage& image, QRect area, QRgb colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return n;
}

// The colour a check box is painted with right of its caption.
QColor Ground(QCheckBox* box) {
    // The widget is rendered off screen with grab(), and the pixel is sampled two columns in from
    // its right edge at half height.
    const QImage painted = box->grab().toImage();
    return painted.pixelColor(painted.width() - 2, painted.height() / 2);
}

class VisualFormTest : public testing::Test {
protected:
    // This form is a second plot window built over the same owner, apart from Owner->VisualForm.
    // The reference and zoom are set before FormShow, and the tests read PlotBitmap straight after
    // it, so they rely on FormShow having already built the picture from these values.
    void SetUp() override {
        Owner = std::make_unique<Veltrano>();
        Form = std::make_unique<TVisualForm>(*Owner);
        Form->Reference = {Rad(55.75), Rad(37.61), 150};
        Form->HasReference = true;
        Form->StoredR = 20; // 45.8 m across at the equator, 25.7 m at 55.75 N
        Form->FormShow();
    }
    // The form is constructed over *Owner, so it is destroyed first, while the owner it refers to
    // still exists.
    void TearDown() override {
        Form.reset();
        Owner.reset();
    }

    // A GGA position north and east of the reference by the given metres, with quality q,
    // into the fixture's plot or the given one.
    void GgaAt(double northMetres, double eastMetres, int quality, TVisualForm* form = nullptr) {
        // Metres become degrees on a sphere of radius 6371000 m: 30 m north is 30 / 6371000 rad,
        // about 2.698e-4°. The east offset is also divided by cos(lat), so 40 m east at about
        // 55.75° (cos ≈ 0.5628) is about 6.39e-4°.
        const double lat = 55.75 + northMetres / 6371000 * 180 / kPi;
        const double lon = 37.61 + eastMetres / (6371000 * std::cos(Rad(lat))) * 180 / kPi;
        // The fields follow GGA order: time, latitude, longitude, fix quality, 12 satellites, 0.8
        // HDOP, then the antenna height of 150.0 m and 14.0 m geoid separation. That height equals
        // the reference height, so the height difference comes out 0 whenever a statistic holds
        // such solutions.
        const std::string body = "GPGGA,120000.00," + NmeaAngle(lat, 2) + ",N," +
                                 NmeaAngle(lon, 3) + ",E," + std::to_string(quality) +
                                 ",12,0.8,150.0,M,14.0,M,,";
        // The line is fed one byte at a time into the pipeline's NMEA reader, so pipe.Nmea() below
        // holds this parsed sentence.
        for (char c : test::NmeaLine(body))
            PipelineTestAccess::Nmea(Owner->Pipe).FeedByte(static_cast<uint8_t>(c));
        // As the pipeline stores an accepted NMEA position.
        TVisualForm* plot = form ? form : Form.get();
        Pipeline& pipe = Owner->Pipe;
        // Take must come first: AddPoint reads pipe.Plot(), which only holds the new position
        // after Take. The form's COG and SOG boxes decide whether course and speed are carried
        // into it.
        PipelineTestAccess::Plot(pipe).Take(NmeaPlotPosition(
            pipe.Nmea(), plot->COGCheckBox->isChecked(), plot->SOGCheckBox->isChecked()));
        PipelineTestAccess::PlotPointBase(pipe).AddPoint(pipe.Plot().Latitude,
                                                         pipe.Plot().Longitude, pipe.Plot().Height);
        // PositionAdded is what draws the marker; without it the point is stored but PlotBitmap is
        // unchanged.
        plot->PositionAdded();
    }
    // The pipeline's latest plot position is projected through the form's current reference and
    // scale. A position at the reference lands near the centre pixel (153, 153) of the 307-pixel
    // plot.
    PlotPixel PixelOfCurrent() const {
        return PlotTransform(Form->Reference, Form->Scale.PixelsPerMetre,
                             Owner->Pipe.Plot().Latitude, Owner->Pipe.Plot().Longitude);
    }
    // This is the composed picture as it would be shown, which can lag behind PlotBitmap until the
    // next composition.
    QImage Shown() const { return Form->ShownPicture(); }

    std::unique_ptr<Veltrano> Owner;
    std::unique_ptr<TVisualForm> Form;
};

// The plot is 307 × 307 with its centre at pixel 153.
TEST_F(VisualFormTest, RebuildDrawsTheGridAndScaleOnTheBackground) {
    const QImage& plot = Form->PlotBitmap;
    ASSERT_EQ(plot.size(), QSize(307, 307));
    EXPECT_EQ(plot.pixel(70, 153), kOlive) << "horizontal axis";
    EXPECT_EQ(plot.pixel(153, 70), kOlive) << "vertical axis";
    // The three circles cross the axis below the centre at rows 306, 255 and 204.
    for (int row : {306, 255, 204}) {
        EXPECT_GT(CountColour(plot, QRect(140, row - 2, 11, 3), kOlive), 0) << row;
    }
    // This square covers columns 130 to 149 and rows 230 to 249: left of the vertical axis and
    // between the rings at rows 204 and 255.
    EXPECT_EQ(CountColour(plot, QRect(130, 230, 20, 20), kOlive), 0) << "nothing between rings";
    // Scale labels in lime right of the centre, compass letters in aqua.
    EXPECT_GT(CountColour(plot, QRect(194, 147, 40, 12), qRgb(0, 255, 0)), 5);
    EXPECT_GT(CountColour(plot, QRect(150, 0, 10, 12), qRgb(0, 255, 255)), 3);
    // With nothing overlaid, the composed picture equals the background exactly.
    EXPECT_EQ(Shown(), plot);
    EXPECT_NEAR(Form->Scale.SpanMetres, 25.7658, 1e-3);
}

// Without a stored reference the first position becomes one, as Set Current makes it, and is
// written back; a stored reference stays where it is.
TEST_F(VisualFormTest, FirstPositionBecomesTheReferenceOnlyWhenNoneIsStored) {
    // With no stored reference, the next accepted GGA fixes it.
    Form->HasReference = false;
    GgaAt(30, -40, 1);
    const ReferencePoint first = Form->Reference;
    // As the edits show it: to a millionth of a minute.
    EXPECT_NEAR(first.RefLatitude, Owner->Pipe.Plot().Latitude, 1e-9);
    EXPECT_NEAR(first.RefLongitude, Owner->Pipe.Plot().Longitude, 1e-9);
    EXPECT_NEAR(first.RefHeight, Owner->Pipe.Plot().Height, 1e-3);
    // Because the reference is the current position itself, it projects onto the centre within a
    // pixel.
    const PlotPixel centre = PixelOfCurrent();
    EXPECT_NEAR(centre.X, 153, 1);
    EXPECT_NEAR(centre.Y, 153, 1);
    // A second position must leave the reference taken from the first one unchanged.
    GgaAt(5, 5, 1);
    EXPECT_EQ(Form->Reference, first);
    Settings saved;
    Form->StoreSettings(saved);
    EXPECT_TRUE(saved.HasReference);
    EXPECT_EQ(saved.RefLatitude, first.RefLatitude);

    // Once a reference is stored, a position 30 m north and 40 m west must not replace it.
    Form->HasReference = true;
    Form->Reference = {Rad(55.75), Rad(37.61), 150};
    GgaAt(30, -40, 1);
    EXPECT_EQ(Form->Reference.RefLatitude, Rad(55.75));
}

// Ticking VISUAL redraws at once; before any accepted solution there is no position, so
// neither the redraw nor the buttons may make 0°, 0° the reference the settings keep.
TEST_F(VisualFormTest, NoReferenceIsTakenBeforeTheFirstAcceptedSolution) {
    // FinishRedraw and both buttons run before any position exists; none of them may mark a
    // reference as taken.
    Form->HasReference = false;
    Form->FinishRedraw();
    Form->SetCurrentButtonClick();
    Form->SetStatisticButtonClick();
    Settings saved;
    Form->StoreSettings(saved);
    EXPECT_FALSE(saved.HasReference);

    GgaAt(30, -40, 1);
    Form->StoreSettings(saved);
    ASSERT_TRUE(saved.HasReference);
    EXPECT_NEAR(saved.RefLatitude, Owner->Pipe.Plot().Latitude, 1e-9);
    // The latitude passes 55°, which sets the stored value apart from the 0° that an empty
    // position would give.
    EXPECT_GT(saved.RefLatitude, Rad(55));
}

// A plot near the screen's right edge still opens the whole map window on the screen.
TEST_F(VisualFormTest, MapWindowOpensWhollyOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // This places the plot 20 pixels inside the screen's right edge, so a map window opened at the
    // plot's right would run off the screen unless it is moved.
    Form->move(screen.right() - Form->width() - 20, screen.top() + 10);
    Form->MapCheckBox->click();
    TMapForm& map = *Owner->MapForm;
    ASSERT_TRUE(map.isVisible());
    EXPECT_TRUE(screen.contains(map.geometry()))
        << map.x() << "," << map.y() << " " << map.width() << "x" << map.height();
    Form->MapCheckBox->click();
}

// The map under the plot is chosen once and stays chosen in the next run.
TEST_F(VisualFormTest, MapBackgroundChoiceIsKept) {
    // The stored setting starts false, is applied back through ApplySettings, and must come out
    // unchanged through the menu item's check state.
    Settings s;
    Form->StoreSettings(s);
    EXPECT_FALSE(s.MapBackground);
    s.MapBackground = true;
    Form->ApplySettings(s);
    EXPECT_TRUE(Form->MapTypeItem->isChecked());
    Settings stored;
    Form->StoreSettings(stored);
    EXPECT_TRUE(stored.MapBackground);
}

// The plot draws accepted solutions only, which the statistic decides: while STATISTIC is off
// the plot says how to see them.
TEST_F(VisualFormTest, PlotSaysToTickStatisticWhileItIsOff) {
    // This test uses the owner's own plot window, whose hint follows the main form's STATISTIC box
    // both ways.
    TVisualForm& visual = *Owner->VisualForm;
    QCheckBox* statistic = Owner->MainForm->StatisticCheckBox;
    EXPECT_FALSE(visual.StatisticHint->isHidden());
    EXPECT_EQ(visual.StatisticHint->text(), "Tick STATISTIC to plot the positions");
    statistic->setChecked(true);
    EXPECT_TRUE(visual.StatisticHint->isHidden());
    statistic->setChecked(false);
    EXPECT_FALSE(visual.StatisticHint->isHidden());
}

TEST_F(VisualFormTest, MarkerColourFollowsTheFixQuality) {
    // Qualities 1 and 0 both map to red; the other three qualities have colours of their own.
    const struct {
        int Quality;
        QRgb Colour;
    } kCases[] = {
        {4, qRgb(0, 159, 0)}, {5, qRgb(255, 127, 0)}, {6, qRgb(0, 255, 255)}, {1, kRed}, {0, kRed}};
    // Each case moves the position 4 m further north, starting 8 m south and 3 m east, so every
    // marker lands on its own pixel.
    double north = -8;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Quality);
        GgaAt(north, 3, c.Quality);
        north += 4;
        const PlotPixel p = PixelOfCurrent();
        // MarkerX records the column of the marker just drawn. The offset pixel checked next shows
        // that the marker covers more than one pixel.
        EXPECT_EQ(Form->MarkerX, p.X);
        EXPECT_EQ(Form->PlotBitmap.pixel(p.X, p.Y), c.Colour);
        EXPECT_EQ(Form->PlotBitmap.pixel(p.X + 1, p.Y - 2), c.Colour);
    }
}

TEST_F(VisualFormTest, PreviousMarkerBecomesADensityMark) {
    GgaAt(1, 0, 4);
    // The first update after a rebuild turns the marker at (0, 0) into a mark.
    EXPECT_EQ(Form->PlotBitmap.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(Form->PlotBitmap.pixel(1, 1), qRgb(128, 128, 128));
    const PlotPixel first = PixelOfCurrent();
    // One metre north of the reference: PixelsPerMetre above the centre row.
    EXPECT_EQ(first.Y, static_cast<int>(153 - Form->Scale.PixelsPerMetre));
    GgaAt(-5, -5, 4);
    // Moving away turns the marker left at the first pixel into a grey density mark of level 128.
    EXPECT_EQ(Form->PlotBitmap.pixel(first.X, first.Y), qRgb(128, 128, 128));
    GgaAt(1, 0, 4);
    GgaAt(-5, -5, 4);
    // Marking the same pixel a second time raises it one step, from 128 to 129.
    EXPECT_EQ(Form->PlotBitmap.pixel(first.X, first.Y), qRgb(129, 129, 129));
    // The screen changes only at the next composition.
    EXPECT_NE(Shown(), Form->PlotBitmap);
    // SatCheckBoxClick recomposes, which brings the shown picture level with PlotBitmap.
    Form->SatCheckBoxClick();
    EXPECT_EQ(Shown(), Form->PlotBitmap);
}

// Only one solution has been taken, so the horizontal RMS reads zero.
TEST_F(VisualFormTest, PositionsUpdateTheAccuracyLabels) {
    GgaAt(0, 0, 4);
    EXPECT_EQ(Form->rmsBLabel->text(), "0.000 m");
    // The statistic panel holds no solution: its mean is (0, 0) and its height 0.
    EXPECT_EQ(Form->dMhLabel->text(), "-150.000 m");
    // The text before " m" is parsed as a number: a mean at 0°, 0° lies thousands of kilometres
    // from the reference, so the offset exceeds 6e6 m.
    EXPECT_GT(Form->dMxLabel->text().split(' ').front().toDouble(), 6e6);
}

TEST_F(VisualFormTest, CourseWedgePointsAlongTheCourse) {
    // The course wedge only appears with COG ticked. A course of 90 points it along row 153 toward
    // the east edge.
    Form->COGCheckBox->setChecked(true);
    PipelineTestAccess::Plot(Owner->Pipe).Course = 90;
    Form->SatCheckBoxClick();
    const QImage shown = Shown();
    EXPECT_EQ(shown.pixel(280, 153), kRed) << "seed, east of the centre";
    EXPECT_EQ(shown.pixel(290, 153), kRed) << "near the tip";
    EXPECT_EQ(shown.pixel(258, 153), kRed) << "near the arc";
    EXPECT_GT(CountColour(shown, QRect(200, 140, 107, 27), kSilver), 20) << "outline";
    EXPECT_EQ(CountColour(shown, QRect(0, 0, 307, 130), kRed), 0) << "nothing north";
    EXPECT_EQ(CountColour(shown, QRect(0, 0, 190, 307), kRed), 0) << "nothing west";
    // PlotBitmap has no red at all, because the wedge is painted only on the composed copy.
    EXPECT_EQ(CountColour(Form->PlotBitmap, QRect(0, 0, 307, 307), kRed), 0)
        << "the wedge is drawn over a copy";

    PipelineTestAccess::Plot(Owner->Pipe).Course = 180;
    Form->SatCheckBoxClick();
    EXPECT_EQ(Shown().pixel(153, 280), kRed) << "south";
    EXPECT_NE(Shown().pixel(280, 153), kRed);

    // A negative course means no wedge is drawn anywhere.
    PipelineTestAccess::Plot(Owner->Pipe).Course = -1; // no course yet
    Form->SatCheckBoxClick();
    EXPECT_EQ(CountColour(Shown(), QRect(0, 0, 307, 307), kRed), 0);
}

TEST_F(VisualFormTest, TheScreenIsComposedWhenPainted) {
    // The window is shown, and RunUntil then spins the event loop until a paint has composed
    // Image->Picture.
    Form->show();
    Form->COGCheckBox->setChecked(true);
    PipelineTestAccess::Plot(Owner->Pipe).Course = 90;
    Form->SatCheckBoxClick();
    // Only the paint composes: no other call here asks for the picture.
    EXPECT_TRUE(RunUntil([&] { return Form->Image->Picture().pixel(280, 153) == kRed; }));
}

TEST_F(VisualFormTest, HeadingUnderCourseAndSpeedDial) {
    Form->COGCheckBox->setChecked(true);
    Form->SOGCheckBox->setChecked(true);
    // Course and heading both point north; the course is drawn last over the shared column 153, so
    // row 26 reads red.
    PipelineTestAccess::Plot(Owner->Pipe).Course = 0;
    PipelineTestAccess::AttitudePlot(Owner->Pipe).PlotHeading = 0;
    PipelineTestAccess::AttitudePlot(Owner->Pipe).PlotHeadingState = 4;
    PipelineTestAccess::Plot(Owner->Pipe).Speed = 90; // the dial points north at 90
    Form->SatCheckBoxClick();
    const QImage shown = Shown();
    EXPECT_EQ(shown.pixel(153, 26), kRed) << "the course covers the heading";
    EXPECT_EQ(shown.pixel(153, 77), qRgb(0, 128, 0)) << "speed dial";
    // A heading of 270 points west, along row 153 toward column 26, where only the heading is
    // drawn in blue.
    PipelineTestAccess::AttitudePlot(Owner->Pipe).PlotHeading = 270;
    Form->SatCheckBoxClick();
    EXPECT_EQ(Shown().pixel(26, 153), kBlue) << "heading west";
}

TEST_F(VisualFormTest, SkyViewDrawsSatellitesOfCheckedSystems) {
    // Two snapshot entries are placed directly into the pipeline's sky state, with no sentences
    // parsed.
    PipelineTestAccess::Sky(Owner->Pipe).SnapshotCount = 2;
    PipelineTestAccess::Sky(Owner->Pipe).Snapshot[0] = {
        kSystemGps, 5, 40, 0, 1, 30, 45}; // (225, 80), bright, used
    PipelineTestAccess::Sky(Owner->Pipe).Snapshot[1] = {
        kSystemGlonass, 12, 5, 0, 0, 0, 90}; // (306, 152), dim
    Form->SatCheckBox->setChecked(true);
    Form->SatCheckBoxClick();
    QImage shown = Shown();
    EXPECT_EQ(shown.pixel(217, 80), kBlue);
    EXPECT_GT(CountColour(shown, QRect(222, 66, 5, 3), qRgb(255, 255, 255)), 0) << "used outline";
    EXPECT_EQ(shown.pixel(298, 152), qRgb(127, 0, 0)) << "east end of the outer circle";
    EXPECT_EQ(shown.pixel(60, 60), kOlive) << "diagonal grid line";
    // The system panel is enabled only while the sky view is on. The GPS box's ground colour is
    // checked against that state as well.
    EXPECT_TRUE(Form->SatSystemPanel->isEnabled());
    EXPECT_EQ(Ground(Form->GPSCheckBox), QColor(0, 0, 255));

    // Unticking GPS removes its satellite from the picture, while the outer circle pixel still
    // shows.
    Form->GPSCheckBox->setChecked(false);
    Form->SatCheckBoxClick();
    shown = Shown();
    EXPECT_NE(shown.pixel(217, 80), kBlue);
    EXPECT_EQ(shown.pixel(298, 152), qRgb(127, 0, 0));

    // With the sky view off, the composed picture is the bare background. The system boxes are
    // drawn in their darker colours.
    Form->SatCheckBox->setChecked(false);
    Form->SatCheckBoxClick();
    EXPECT_EQ(Shown(), Form->PlotBitmap);
    EXPECT_FALSE(Form->SatSystemPanel->isEnabled());
    EXPECT_EQ(Ground(Form->GLLCheckBox), QColor(127, 63, 0));
    EXPECT_EQ(Ground(Form->GPSCheckBox), QColor(0, 0, 127));
}

// RebuildPlot resets both the live and the snapshot counts of the sky list to zero.
TEST_F(VisualFormTest, RebuildEmptiesTheSkyList) {
    PipelineTestAccess::Sky(Owner->Pipe).LiveCount = 3;
    PipelineTestAccess::Sky(Owner->Pipe).SnapshotCount = 3;
    Form->RebuildPlot();
    EXPECT_EQ(Owner->Pipe.Sky().LiveCount, 0);
    EXPECT_EQ(Owner->Pipe.Sky().SnapshotCount, 0);
}

TEST_F(VisualFormTest, CopyPutsTheInvertedPlotAndTheTextColumnOnTheClipboard) {
    GgaAt(2, 2, 4);
    Form->CopyButtonClick();
    const QImage copied = QGuiApplication::clipboard()->image();
    // The copy is 421 pixels wide: the 307-pixel plot plus a 114-pixel text column on its right.
    ASSERT_EQ(copied.size(), QSize(421, 307));
    const QImage& plot = Form->PlotBitmap;
    for (const QPoint at : {QPoint(200, 250), QPoint(70, 153), QPoint(300, 300)}) {
        const QRgb c = plot.pixel(at);
        // Each plot pixel appears in the copy with every channel replaced by 255 minus its value.
        EXPECT_EQ(copied.pixel(at) & 0xFFFFFF,
                  qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)) & 0xFFFFFF)
            << at.x() << "," << at.y();
    }
    // The text column right of the plot, one line every 15 pixels, black on white.
    EXPECT_GT(CountColour(copied, QRect(311, 15, 110, 12), qRgb(0, 0, 0)), 10) << "Dev:";
    // Row 195 is 12 steps of 15 pixels below the first line at row 15, so it holds the thirteenth
    // text line. The band starting at row 296 holds none.
    EXPECT_GT(CountColour(copied, QRect(311, 195, 110, 12), qRgb(0, 0, 0)), 10) << "rmsVh:";
    EXPECT_EQ(CountColour(copied, QRect(311, 296, 110, 11), qRgb(0, 0, 0)), 0);
    EXPECT_EQ(copied.pixel(420, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(VisualFormTest, CopyTurnsTheInvertedLogoBlueRedInTheTopLeftQuarter) {
    // Inside the top-left quarter, columns and rows 0 to 152, pixels whose inverted colour is
    // 196,255,255 or 198,255,255 come out as 255,197,197.
    const QRgb logo = qRgb(59, 0, 0); // inverted: 196,255,255
    for (const QPoint at : {QPoint(10, 100), QPoint(152, 152), QPoint(153, 100), QPoint(10, 153)})
        Form->PlotBitmap.setPixel(at, logo);
    Form->PlotBitmap.setPixel(20, 100, qRgb(57, 0, 0)); // inverted: 198,255,255
    Form->PlotBitmap.setPixel(30, 100, qRgb(58, 0, 0));
    const QImage report = Form->ReportImage();
    const QRgb printable = qRgb(255, 197, 197);
    EXPECT_EQ(report.pixel(10, 100), printable);
    EXPECT_EQ(report.pixel(152, 152), printable);
    EXPECT_EQ(report.pixel(20, 100), printable);
    // 58,0,0 inverts to 197,255,255 and is not turned, although it lies between the two turned
    // values.
    EXPECT_EQ(report.pixel(30, 100), qRgb(197, 255, 255)) << "other colours stay inverted";
    // Column 153 and row 153 already fall outside the quarter, so the logo colour stays plainly
    // inverted there.
    EXPECT_EQ(report.pixel(153, 100), qRgb(196, 255, 255)) << "right of the quarter";
    EXPECT_EQ(report.pixel(10, 153), qRgb(196, 255, 255)) << "below the quarter";
}

TEST_F(VisualFormTest, OnlyTheAccuracyReportIsCalledAReportOnTheMenu) {
    // Every menu action whose text contains "report", in any case, is collected, and exactly one
    // is expected.
    QStringList reports;
    for (const QAction* action : Form->ImagePopupMenu->actions())
        if (action->text().contains("report", Qt::CaseInsensitive)) reports << action->text();
    EXPECT_EQ(reports, QStringList{QString::fromUtf8("Save accuracy report\u2026")});
}

TEST_F(VisualFormTest, SaveReportWritesThePicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("report.png");
    // AskReportFile replaces the file dialog. An empty string returned from it stands for a
    // cancelled dialog.
    Form->AskReportFile = [&] { return file; };
    Form->SaveReportItemClick();
    const QImage saved(file);
    EXPECT_EQ(saved.size(), QSize(421, 307));
    Form->AskReportFile = [] { return QString(); };
    QFile::remove(file);
    Form->SaveReportItemClick();
    EXPECT_FALSE(QFile::exists(file)) << "a cancelled dialog writes nothing";
}

TEST_F(VisualFormTest, ReferenceEditsTurnRedOnInvalidTexts) {
    const auto red = [](const QLineEdit* e) {
        return e->palette().color(QPalette::Text) == QColor(Qt::red);
    };
    // A latitude past 90° must turn the edit red and leave the reference untouched, while exactly
    // 90° S is accepted as -π/2.
    Form->LatEdit->setText(QString::fromUtf8("90\u00B000.000001N"));
    EXPECT_TRUE(red(Form->LatEdit));
    EXPECT_DOUBLE_EQ(Form->Reference.RefLatitude, Rad(55.75));
    Form->LatEdit->setText(QString::fromUtf8("90\u00B000.000000S"));
    EXPECT_FALSE(red(Form->LatEdit));
    EXPECT_DOUBLE_EQ(Form->Reference.RefLatitude, -kPi / 2);
    // An unfilled digit, as typing leaves it.
    Form->LonEdit->setText(QString::fromUtf8("37"));
    EXPECT_TRUE(red(Form->LonEdit));
    EXPECT_DOUBLE_EQ(Form->Reference.RefLongitude, Rad(37.61));
    // West longitudes are negative: 122°30' W becomes -122.5°.
    Form->LonEdit->setText(QString::fromUtf8("122\u00B030.000000W"));
    EXPECT_FALSE(red(Form->LonEdit));
    EXPECT_DOUBLE_EQ(Form->Reference.RefLongitude, -Rad(122.5));
    // The height edit accepts a signed, zero-padded value such as -0012.500 and gives -12.5 m.
    Form->AltEdit->setText("-0012.500");
    EXPECT_DOUBLE_EQ(Form->Reference.RefHeight, -12.5);
}

TEST_F(VisualFormTest, ShowReferenceAndDoubleClickMove) {
    // Latitude uses two degree digits and longitude three, both with six decimals of minutes; the
    // height is signed and padded to four integer digits.
    EXPECT_EQ(Form->LatEdit->text(), QString::fromUtf8("55\u00B045.000000N"));
    EXPECT_EQ(Form->LonEdit->text(), QString::fromUtf8("037\u00B036.600000E"));
    EXPECT_EQ(Form->AltEdit->text(), "+0150.000");
    const double before = Form->Reference.RefLatitude;
    // At zoom 20 this is 25.7658 / 307, about 0.0839 m per pixel.
    const double metresPerPixel = Form->Scale.SpanMetres / 307;
    // Pixel (153, 53) lies 100 pixels above the centre, about 8.39 m north, which is near 1.317e-6
    // rad of latitude.
    Form->ImageMouseDown(QPoint(153, 53));
    Form->ImageDblClick();
    // Moved 100 pixels north, then read back from the edit with six decimals of minutes.
    EXPECT_NEAR(Form->Reference.RefLatitude, before + 100 * metresPerPixel / 6371000,
                Rad(1e-6 / 60));
    EXPECT_NE(Form->LatEdit->text(), QString::fromUtf8("55\u00B045.000000N"));
}

TEST_F(VisualFormTest, ZoomByArrowsAndWheel) {
    // Each arrow step changes the position by 2; moving from 20 down to 18 multiplies the span by
    // 4.
    Form->RUpDownClick(TVisualForm::Arrow::Left);
    EXPECT_EQ(Form->Position(), 22);
    EXPECT_EQ(Form->StoredR, 22);
    Form->RUpDownClick(TVisualForm::Arrow::Right);
    Form->RUpDownClick(TVisualForm::Arrow::Right);
    EXPECT_EQ(Form->Position(), 18);
    EXPECT_NEAR(Form->Scale.SpanMetres, 4 * 25.7658, 4e-3);
    // FormShow applies the stored 27 again. One step Left would reach 29, but it is held at 28.
    Form->StoredR = 27;
    Form->FormShow();
    Form->RUpDownClick(TVisualForm::Arrow::Left);
    EXPECT_EQ(Form->Position(), 28) << "stops at the limit";
    Form->RUpDownClick(TVisualForm::Arrow::Left);
    EXPECT_EQ(Form->Position(), 28);
    // Every second wheel event acts.
    Form->FormMouseWheel(120);
    EXPECT_EQ(Form->Position(), 28);
    Form->FormMouseWheel(120);
    EXPECT_EQ(Form->Position(), 27);
    Form->FormMouseWheel(-120);
    Form->FormMouseWheel(-120);
    EXPECT_EQ(Form->Position(), 28);
    Form->FormMouseWheel(-120);
    Form->FormMouseWheel(-120);
    EXPECT_EQ(Form->Position(), 28);
    EXPECT_EQ(Form->StoredR, 28);
}

TEST_F(VisualFormTest, ClearAllocatesTheRingAndRedrawReplaysIt) {
    // Clear sets up a 10000-point store; the two GGAs then fill its first two slots.
    Form->ClearButtonClick();
    ASSERT_EQ(Form->Points().Capacity(), 10000);
    GgaAt(2, 2, 4);
    GgaAt(-3, 1, 4);
    EXPECT_EQ(Form->Points().Count(), 2);
    // Zooming out rebuilds the picture; the stored points come back as density marks.
    Form->RUpDownClick(TVisualForm::Arrow::Right);
    const PlotPixel last = PixelOfCurrent();
    // The rebuild is awaited with RunUntil, because the stored points are redrawn into PlotBitmap
    // and composed only as the event loop runs. The last point shows in the quality-4 colour and
    // the earlier one as a grey density mark.
    ASSERT_TRUE(RunUntil([&] {
        return Form->PlotBitmap.pixel(last.X, last.Y) == qRgb(0, 159, 0) &&
               Form->ShownPicture() == Form->PlotBitmap;
    }));
    const PlotPixel first =
        PlotTransform(Form->Reference, Form->Scale.PixelsPerMetre, Form->Points().At(0).Latitude,
                      Form->Points().At(0).Longitude);
    EXPECT_EQ(Form->PlotBitmap.pixel(first.X, first.Y), qRgb(128, 128, 128));

    Form->ClearButtonClick();
    EXPECT_EQ(Form->Points().Count(), 0);
    // A second Clear empties the store and resets the density cell under the first point to
    // kCleared.
    EXPECT_EQ(Form->Density.At(first.X, first.Y), DensityMap::kCleared);
}

TEST_F(VisualFormTest, RestoredFromMinimisedTheCloudStays) {
    Form->show();
    Form->ClearButtonClick();
    GgaAt(2, 2, 4);
    GgaAt(-3, 1, 4);
    const QImage before = Form->PlotBitmap;
    const QImage shownBefore = Shown();
    // Minimised and restored as the window system does it: a spontaneous hide and show.
    Form->setWindowState(Qt::WindowMinimized);
    Form->setWindowState(Qt::WindowNoState);
    ASSERT_FALSE(Form->isMinimized());
    EXPECT_EQ(Form->PlotBitmap, before);
    EXPECT_EQ(Shown(), shownBefore);
}

TEST_F(VisualFormTest, TickingVisualAgainRedrawsTheStoredPoints) {
    TVisualForm& visual = *Owner->VisualForm;
    QCheckBox* box = Owner->MainForm->VisualCheckBox;
    // This uses the owner's window, not the fixture's, because only it is driven by the main
    // form's VISUAL box. It is given the same reference and zoom.
    visual.Reference = Form->Reference;
    visual.StoredR = 20;
    box->setChecked(true);
    visual.ClearButtonClick();
    GgaAt(2, 2, 4, &visual);
    GgaAt(-3, 1, 4, &visual);
    ASSERT_EQ(visual.Points().Count(), 2);
    // Unticking and ticking again must bring back both stored points, the older as a density mark
    // and the latest as a quality-4 marker.
    box->setChecked(false);
    box->setChecked(true);
    const auto pixelOf = [&](const PlotPoint& point) {
        return PlotTransform(visual.Reference, visual.Scale.PixelsPerMetre, point.Latitude,
                             point.Longitude);
    };
    const PlotPixel first = pixelOf(visual.Points().At(0));
    const PlotPixel last = pixelOf(visual.Points().At(1));
    EXPECT_TRUE(RunUntil([&] {
        return visual.PlotBitmap.pixel(first.X, first.Y) == qRgb(128, 128, 128) &&
               visual.PlotBitmap.pixel(last.X, last.Y) == qRgb(0, 159, 0) &&
               visual.ShownPicture() == visual.PlotBitmap;
    }));
}

TEST_F(VisualFormTest, MapBackgroundArrivesLaterAndRebuildsThePlot) {
    // The key is set in the environment only for this test's scope and is removed on any exit,
    // including a failed ASSERT.
    struct KeyInEnvironment {
        KeyInEnvironment() { qputenv(kMapApiKeyVariable, "test-key"); }
        ~KeyInEnvironment() { qunsetenv(kMapApiKeyVariable); }
    } key;
    Form->Map().SetHost("http://127.0.0.1:9");
    GgaAt(1, 1, 4);
    Form->MapTypeItemClick();
    ASSERT_TRUE(Form->MapTypeItem->isChecked());
    ASSERT_TRUE(Form->Map().Busy()) << "the download runs while the plot stands on the logo";
    const QRgb sea = qRgb(10, 20, 30);
    QImage map(307, 307, QImage::Format_RGB32);
    map.fill(sea);
    // The pending request is cancelled, and MapReady is then emitted by hand to stand for its
    // arrival.
    Form->Map().Cancel(); // the request is over once its picture is there
    emit Form->Map().MapReady(map);
    // The supplied map becomes the background, and the olive grid is drawn over it.
    EXPECT_EQ(Form->PlotBitmap.pixel(20, 20), sea);
    EXPECT_EQ(Form->PlotBitmap.pixel(70, 153), kOlive) << "the grid is drawn over the map";
    EXPECT_EQ(Shown(), Form->PlotBitmap);
    // A rebuild for the same centre and zoom keeps the map without fetching again.
    Form->RebuildPlot();
    EXPECT_EQ(Form->PlotBitmap.pixel(20, 20), sea);
    EXPECT_FALSE(Form->Map().Busy());
    // Clicking the item again unticks it, and the background returns to the logo.
    Form->MapTypeItemClick();
    EXPECT_NE(Form->PlotBitmap.pixel(20, 20), sea) << "back on the logo";
}

// Without a static map key the map is made of tiles (here a tile folder), arriving later.
TEST_F(VisualFormTest, WithoutAKeyTheMapIsMadeOfTiles) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const TileLayout layout = LayoutPlotTiles(Form->Reference, Form->Position(), 17);
    std::optional<QRgb> corner;
    // Every tile in the layout is written under its TileFileName in the temporary folder. The
    // colour of the tile placed at or before plot pixel (20, 20) is recorded as the one expected
    // there.
    for (const TilePlacement& t : layout.Tiles) {
        const QString name = folder.filePath(QString::fromStdString(TileFileName(t.Tile)));
        QDir().mkpath(QFileInfo(name).path());
        ASSERT_TRUE(test::TestTile(t.Tile).save(name));
        if (t.Target.Left <= 20 && t.Target.Top <= 20) corner = test::TestTile(t.Tile).pixel(0, 0);
    }
    ASSERT_TRUE(corner);
    // The tile store is pointed at this folder. The empty second argument is passed as it stands.
    Owner->Tiles->Configure(folder.path().toStdString(), "", 64);
    Form->MapTypeItemClick();
    // Right after the click the plot shows no tile yet. RunUntil then waits for the tiles to be
    // drawn in.
    EXPECT_NE(Form->PlotBitmap.pixel(20, 20), *corner) << "the plot never waits for the tiles";
    ASSERT_TRUE(RunUntil([&] { return Form->PlotBitmap.pixel(20, 20) == *corner; }));
    EXPECT_EQ(Form->PlotBitmap.pixel(70, 153), kOlive) << "the grid is drawn over the map";
}

TEST_F(VisualFormTest, InteractiveMapIsReachableAndFed) {
    EXPECT_FALSE(Form->MapCheckBox->isHidden());
    EXPECT_TRUE(Form->MapCheckBox->isEnabled());
    std::string point;
    int centreZoom = -1;
    // The two callbacks capture what the form sends to the map: a formatted point, and the zoom
    // that goes with a new centre.
    Form->OnMapPoint = [&](double lat, double lon, int course, const char* colour, bool) {
        char text[96];
        std::snprintf(text, sizeof text, "%.4f %.4f %d %s", lat, lon, course, colour);
        point = text;
    };
    Form->OnMapCenter = [&](double, double, int zoom) { centreZoom = zoom; };
    Form->MapCheckBox->click();
    EXPECT_TRUE(Owner->MapForm->isVisible());
    // Beside the plot, as far right as the screen lets it be seen whole.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The map opens at the plot's right edge and the same top. It is moved left only as far as
    // needed for its whole width to fit on the screen.
    EXPECT_EQ(Owner->MapForm->pos(), QPoint(std::min(Form->x() + Form->width(),
                                                     screen.right() + 1 - Owner->MapForm->width()),
                                            Form->y()));
    EXPECT_TRUE(screen.contains(Owner->MapForm->geometry()));
    Form->RebuildPlot();
    // After a rebuild the map centre is sent with the plot's zoom position, which is 20 here.
    EXPECT_EQ(centreZoom, 20);
    Form->COGCheckBox->setChecked(true);
    GgaAt(0, 0, 4);
    // A quality-4 fix at the reference is reported to four decimals, with course 0 and the colour
    // name "green".
    EXPECT_EQ(point, "55.7500 37.6100 0 green");
    Form->MapCheckBox->click();
    EXPECT_FALSE(Owner->MapForm->isVisible());
}

} // namespace
} // namespace veltrano
