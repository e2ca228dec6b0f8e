// The web map follows a played recording: the plot sends every position to the page, and a new
// run clears the track. No tile server is reachable, as offline.
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "core/app/settings.h"
#include "display_test_support.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/map/map_form.h"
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
            [&] { return Main->State == ActionState::Stop && !Main->PlaybackRunning(); }, 120000));
    }
    QVariant Page(const QString& script) {
        return test::RunScript(*Owner->MapForm->Browser()->page(), script).value_or(QVariant());
    }

    QTemporaryDir Dir;
    std::unique_ptr<Veltrano> Owner;
    TMainForm* Main = nullptr;
};

TEST_F(MapTrackTest, PlayedRecordingDrawsItsTrackAndANewRunStartsAfresh) {
    Main->ProtComboBox->setCurrentIndex(kProtocolBinr2);
    Main->ProtComboBoxChange();
    Main->FileLabel->setText("demo.b2");
    Main->StatisticCheckBox->setChecked(true); // accepted solutions feed the plot
    Main->VisualCheckBox->setChecked(true);
    TVisualForm& plot = *Owner->VisualForm;
    plot.MapCheckBox->click();
    TMapForm& map = *Owner->MapForm;
    ASSERT_TRUE(map.isVisible());
    ASSERT_TRUE(test::WaitFor([&] { return map.MapScriptState >= 0; }));

    PlayFast();
    // The script lines run in order; a last one shows when all have.
    ASSERT_TRUE(test::WaitFor([&] { return Page("1").toInt() == 1; }));
    const int vertices = Page("poly.getLatLngs().length").toInt();
    EXPECT_GT(vertices, 1000);
    EXPECT_EQ(Page("points.length").toInt(), vertices);
    EXPECT_EQ(Page("points.filter(function (p) { return map.hasLayer(p); }).length").toInt(),
              vertices);
    // The current marker sits on the last position sent.
    EXPECT_NEAR(Page("marker.getLatLng().lat").toDouble(), map.LastMapLatitude, 1e-7);
    EXPECT_NEAR(Page("marker.getLatLng().lng").toDouble(), map.LastMapLongitude, 1e-7);
    const QStringList colours =
        Page("Array.from(new Set(points.map(function (p) { return p.options.color; })))")
            .toStringList();
    ASSERT_FALSE(colours.isEmpty());
    for (const QString& colour : colours)
        EXPECT_TRUE(QSet<QString>({"red", "green", "orange", "blue"}).contains(colour))
            << colour.toStdString();

    // Fast play again: the track is cleared first, so it does not double.
    PlayFast();
    ASSERT_TRUE(test::WaitFor([&] { return Page("1").toInt() == 1; }));
    EXPECT_EQ(Page("poly.getLatLngs().length").toInt(), vertices);
}

} // namespace
} // namespace veltrano
