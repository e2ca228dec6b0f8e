// The running program's panels after a demo recording played fast to its end show exactly the
// texts of the checked-in `veltrano-cli stats` documents.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "gui/panels/position_form.h"
#include "gui/panels/satellites_form.h"
#include "gui/panels/statistic_form.h"
#include "owner_fixture.h"

namespace veltrano {
namespace {

struct StatsCase {
    const char* Legend;
    const char* Sample;
    const char* FileName;
    const char* Golden;
};

class PanelsStatsTest : public test::OwnerTest, public testing::WithParamInterface<StatsCase> {
protected:
    static QJsonObject Golden(const char* name) {
        QFile file(QString(VELTRANO_TEST_DATA) + "/golden/" + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    static void Expect(const QLabel* label, const QJsonObject& panel, const char* key) {
        EXPECT_EQ(label->text(), panel[key].toString()) << key;
    }
};

TEST_P(PanelsStatsTest, PanelsShowTheStatsDocument) {
    const StatsCase& c = GetParam();
    test::WriteBytes(Path(c.FileName),
                     test::ReadBytes(std::string(VELTRANO_SAMPLES) + "/" + c.Sample));
    QFile ini(Dir.filePath("veltrano.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Checked]\r\nPositionCheckBox=1\r\nStatisticCheckBox=1\r\nSatellitesCheckBox=1\r\n"
              "VisualCheckBox=1\r\nSNRCheckBox=1\r\n");
    ini.close();
    Main->OpenStartupFile({Dir.filePath(c.FileName)});
    ASSERT_TRUE(WaitForStop(120000));
    Owner->PositionForm->ShowPending();

    const QJsonObject stats = Golden(c.Golden);
    const QJsonObject position = stats["position"].toObject();
    const TPositionForm& p = *Owner->PositionForm;
    for (const auto& [label, key] : {std::pair{p.LatLabel, "lat"},
                                     {p.LonLabel, "lon"},
                                     {p.AltLabel, "alt"},
                                     {p.rms2DLabel, "rms2D"},
                                     {p.HDOPLabel, "hdop"},
                                     {p.VDOPLabel, "vdop"},
                                     {p.SpeedLabel, "speed"},
                                     {p.CourseLabel, "course"},
                                     {p.UTCLabel, "utc"},
                                     {p.DateLabel, "date"},
                                     {p.StatusLabel, "status"},
                                     {p.DiffAgeLabel, "diffAge"}})
        Expect(label, position, key);

    const QJsonObject statistic = stats["statistic"].toObject();
    const TStatisticForm& s = *Owner->StatisticForm;
    for (const auto& [label, key] : {std::pair{s.LatLabel, "lat"},
                                     {s.LonLabel, "lon"},
                                     {s.AltLabel, "alt"},
                                     {s.rms2DLabel, "rms2D"},
                                     {s.rmsHLabel, "rmsH"},
                                     {s.rmsVLabel, "rmsV"},
                                     {s.NLabel, "n"},
                                     {s.NallLabel, "nall"},
                                     {s.NanomLabel, "nanom"},
                                     {s.freqLabel, "freq"}})
        Expect(label, statistic, key);

    const QJsonObject rows = stats["satellites"].toObject()["rows"].toObject();
    const TSatellitesForm& u = *Owner->SatellitesForm;
    for (const auto& [name, count, used, bad] :
         {std::tuple{"GPS", u.GPSquantLabel, u.GPSnumLabel, u.BadGPSnumLabel},
          {"GLN", u.GLNquantLabel, u.GLNnumLabel, u.BadGLNnumLabel},
          {"GLL", u.GLLquantLabel, u.GLLnumLabel, u.BadGLLnumLabel},
          {"BDS", u.BDSquantLabel, u.BDSnumLabel, u.BadBDSnumLabel}}) {
        const QJsonObject row = rows[name].toObject();
        Expect(count, row, "quant");
        Expect(used, row, "used");
        Expect(bad, row, "bad");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Demos, PanelsStatsTest,
    testing::Values(StatsCase{"binr2", "demo.b2", "run.b2", "stats_demo_b2.json"},
                    StatsCase{"binr", "demo.dat", "run.dat", "stats_demo_dat.json"},
                    StatsCase{"nmea", "demo_nmea.nme", "run.nme", "stats_demo_nmea.json"}),
    [](const testing::TestParamInfo<StatsCase>& info) { return info.param.Legend; });

} // namespace
} // namespace veltrano
