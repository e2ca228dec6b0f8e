// The web map follows a played recording: the plot sends every position to the page, a map opened
// later draws the track the point base kept, and a new run clears the track. No tile server is
// reachable, as offline.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "core/app/settings.h"
#include "core/geo/units.h"
#include "core/plot/map_script.h"
#include "display_test_support.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/map/map_form.h"
#include "gui/plot/options_form.h"
#include "gui/plot/visual_form.h"

namespace veltrano {
namespace {

class MapTrackTest : public testing::Test {
protected:
    void SetUp() override {
        if (!test::kWebEngineRuns) GTEST_SKIP() << "no web engine in a sanitized build";
        ASSERT_TRUE(Dir.isValid());
        QDir::setCurrent(Dir.path());
        ASSERT_TRUE(QFile::copy(QString(VELTRANO_SAMPLES) + "/demo.b2", Dir.filePath("demo.b2")));
        Owner = std::make_unique<Veltrano>();
        Main = Owner->MainForm.get();
        Settings offline;
        offline.MapTileUrl = "http://127.0.0.1:9/{z}/{x}/{y}.png";
        Owner->MapForm->ApplySettings(offline);
        Owner->MapForm->SetKeyFile("");
    }
    void TearDown() override { Owner.reset(); }

    void PlayFast() {
        Main->RewindButtonClick(true);
        ASSERT_TRUE(test::WaitFor(
            [&] {
                return Owner->Run->State() == ActionState::Stop && !Owner->Run->PlaybackRunning();
            },
            120000));
    }
    QVariant Page(const QString& script) {
        return test::RunScript(*Owner->MapForm->Browser()->page(), script).value_or(QVariant());
    }
    void ChooseDemo() {
        Main->ProtComboBox->setCurrentIndex(kProtocolBinr2);
        Main->ProtComboBoxChange();
        Main->FileLabel->setText("demo.b2");
        Main->StatisticCheckBox->setChecked(true); // accepted solutions feed the plot
        Main->VisualCheckBox->setChecked(true);
    }
    // Once everything queued and stored is in the page.
    int Vertices() {
        TMapForm& map = *Owner->MapForm;
        EXPECT_TRUE(
            test::WaitFor([&] { return map.MapScriptState >= 0 && !map.SendingStoredTrack(); }));
        map.FlushMapPoints();
        return Page("trackStats().vertices").toInt();
    }
    // How many points of each colour index the page keeps, and the point base holds.
    QVariantList PageColours() {
        return Page("(function () { var t = trackLayer.track, n = [0, 0, 0, 0];"
                    " for (var i = 0; i < t.markers; ++i) ++n[t.markerColour[i]]; return n; })()")
            .toList();
    }
    QVariantList StoredColours() {
        QVariantList n{0, 0, 0, 0};
        const PointBase& base = Owner->Pipe.PlotPointBase();
        for (const SlotRange& run : base.OldestFirst())
            for (int32_t slot = run.Begin; slot < run.End; ++slot) {
                const int index = MapTrackPointOf(base.At(slot)).ColourIndex;
                n[index] = n[index].toInt() + 1;
            }
        return n;
    }

    QTemporaryDir Dir;
    std::unique_ptr<Veltrano> Owner;
    TMainForm* Main = nullptr;
};

TEST_F(MapTrackTest, PlayedRecordingDrawsItsTrackAndANewRunStartsAfresh) {
    ChooseDemo();
    Owner->Pipe.SetPlotPointLimit(0); // what the page shows comes from the plot alone
    TVisualForm& plot = *Owner->VisualForm;
    plot.MapCheckBox->click();
    TMapForm& map = *Owner->MapForm;
    ASSERT_TRUE(map.isVisible());
    ASSERT_TRUE(test::WaitFor([&] { return map.MapScriptState >= 0; }));

    PlayFast();
    const int vertices = Vertices();
    EXPECT_GT(vertices, 1000);
    EXPECT_EQ(Page("trackStats().markers").toInt(), vertices);
    // The current marker sits on the last position sent.
    EXPECT_NEAR(Page("marker.getLatLng().lat").toDouble(), map.LastMapLatitude, 1e-7);
    EXPECT_NEAR(Page("marker.getLatLng().lng").toDouble(), map.LastMapLongitude, 1e-7);
    // The end of a plot redraw (zoom, a new reference) marks the current position again on the
    // plot only: the map's track does not grow.
    plot.FinishRedraw();
    EXPECT_EQ(Vertices(), vertices);

    // Fast play again: the track is cleared first, so it does not double.
    PlayFast();
    EXPECT_EQ(Vertices(), vertices);
}

// The map opened after the run shows what the point base kept, with the same colours as the
// points sent live, also after a reload; the next run starts from an empty track.
TEST_F(MapTrackTest, MapOpenedAfterARunShowsTheStoredTrack) {
    ChooseDemo();
    Owner->Pipe.SetPlotPointLimit(999999);
    PlayFast();
    const int stored = Owner->Pipe.PlotPointBase().Count();
    ASSERT_GT(stored, 1000);

    Owner->VisualForm->MapCheckBox->click();
    TMapForm& map = *Owner->MapForm;
    ASSERT_TRUE(map.isVisible());
    EXPECT_EQ(Vertices(), stored);
    EXPECT_EQ(PageColours(), StoredColours());
    // It looks at the plot's reference at the plot's zoom, not at (0, 0).
    const TVisualForm& plot = *Owner->VisualForm;
    EXPECT_NEAR(Page("map.getCenter().lat").toDouble(), plot.Reference.RefLatitude * kRadToDeg,
                1e-6);
    EXPECT_NEAR(Page("map.getCenter().lng").toDouble(), plot.Reference.RefLongitude * kRadToDeg,
                1e-6);
    EXPECT_EQ(Page("map.getZoom()").toInt(), plot.StoredR);
    const PointBase& base = Owner->Pipe.PlotPointBase();
    const MapTrackPoint newest = MapTrackPointOf(base.At(base.SlotOf(base.Added() - 1)));
    EXPECT_NEAR(Page("marker.getLatLng().lat").toDouble(), newest.LatDeg, 1e-7);
    EXPECT_NEAR(Page("marker.getLatLng().lng").toDouble(), newest.LonDeg, 1e-7);
    EXPECT_DOUBLE_EQ(map.LastMapLatitude, newest.LatDeg);

    // Reload from the page's context menu.
    map.Browser()->page()->triggerAction(QWebEnginePage::Reload);
    ASSERT_TRUE(test::WaitFor([&] { return map.MapScriptState < 0; }));
    EXPECT_EQ(Vertices(), stored);

    // The same run played again with the map open draws the same track, not two of them.
    PlayFast();
    EXPECT_EQ(Vertices(), stored);
    EXPECT_EQ(PageColours(), StoredColours());
}

// A hole in the recording breaks the line, live and in the track drawn again from the stored
// points; the line does not cross it.
TEST_F(MapTrackTest, TheLineBreaksWhereTheRecordingHasAHole) {
    ChooseDemo();
    Owner->Pipe.SetPlotPointLimit(999999);
    Owner->VisualForm->MapCheckBox->click();
    TMapForm& map = *Owner->MapForm;
    ASSERT_TRUE(test::WaitFor([&] { return map.MapScriptState >= 0; }));
    PlayFast();
    ASSERT_GT(Vertices(), 1000);
    const int whole = Page("trackStats().breaks").toInt();

    // The same recording with a fifth of it cut out of the middle.
    QFile demo(Dir.filePath("demo.b2"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QByteArray bytes = demo.readAll();
    QFile cut(Dir.filePath("cut.b2"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() * 2 / 5) + bytes.mid(bytes.size() * 3 / 5));
    cut.close();
    Main->FileLabel->setText("cut.b2");
    PlayFast();
    const int live = Vertices();
    EXPECT_EQ(Page("trackStats().breaks").toInt(), whole + 1);

    map.Browser()->page()->triggerAction(QWebEnginePage::Reload);
    ASSERT_TRUE(test::WaitFor([&] { return map.MapScriptState < 0; }));
    EXPECT_EQ(Vertices(), live);
    EXPECT_EQ(Page("trackStats().breaks").toInt(), whole + 1);
}

} // namespace
} // namespace veltrano
