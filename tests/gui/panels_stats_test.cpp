// The running program's panels after a demo recording played fast to its end show exactly the
// texts of the checked-in `veltrano-cli stats` documents, and a few figures agree with what the
// test works out itself from `veltrano-cli dump`'s records of the same file.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "gui/panels/position_form.h"
#include "gui/panels/satellites_form.h"
#include "gui/panels/statistic_form.h"
#include "owner_fixture.h"

namespace veltrano {
namespace {

// One parameter set: the name used in the test name, the sample under VELTRANO_SAMPLES, the name
// it is copied to, and the golden JSON under VELTRANO_TEST_DATA/golden.
struct StatsCase {
    const char* Legend;
    const char* Sample;
    const char* FileName;
    const char* Golden;
};

// The last solution of a recording and how many solutions it holds, from the decoder records
// alone: no panel, statistic or text code of the program.
struct DumpedSolutions {
    // Incremented for each Binr2Time, BinrPvt or GGA record; a Binr2Pvt record sets the position
    // without counting.
    int Count = 0;
    double Latitude = 0, Longitude = 0; // degrees
    // Left empty when a BinrPvt record gives the position, so no height check is made then.
    std::optional<double> Height;       // m, as the position panel shows it
};

// "ddmm.mmmm" with its hemisphere letter, as NMEA sends it, in degrees.
double NmeaDegrees(const QString& angle, const QString& hemisphere) {
    // For example "4805.263347" gives 48 + 5.263347 / 60.
    const double value = angle.toDouble();
    const double degrees = std::floor(value / 100) + std::fmod(value, 100) / 60;
    return hemisphere == "S" || hemisphere == "W" ? -degrees : degrees;
}

DumpedSolutions DumpSolutions(const QString& path) {
    QProcess dump;
    dump.start(VELTRANO_CLI, {"dump", path});
    EXPECT_TRUE(dump.waitForFinished(60000));
    DumpedSolutions out;
    // A line that is not a JSON object, such as the trailing empty one, gives an empty object and
    // matches no branch.
    for (const QByteArray& line : dump.readAllStandardOutput().split('\n')) {
        const QJsonObject r = QJsonDocument::fromJson(line).object();
        const QString record = r["record"].toString();
        const QJsonArray fields = r["fields"].toArray();
        if (record == "Binr2Pvt") {
            const QJsonArray fine = r["Fine"].toArray();
            // Each coordinate joins a coarse value with a fine part from the Fine array, using the
            // scales written here.
            out.Latitude = r["Latitude"].toDouble() * 1e-7 + fine[0].toDouble() * 1e-9;
            out.Longitude = r["Longitude"].toDouble() * 1e-7 + fine[1].toDouble() * 1e-9;
            out.Height = (r["Height"].toDouble() - r["GeoidSeparation"].toDouble()) * 0.01 +
                         fine[2].toDouble() * 1e-4;
        } else if (record == "Binr2Time") {
            ++out.Count;
        } else if (record == "BinrPvt") {
            ++out.Count;
            // BinrPvt latitude and longitude are turned from radians into degrees.
            out.Latitude = r["Latitude"].toDouble() * 180 / M_PI;
            out.Longitude = r["Longitude"].toDouble() * 180 / M_PI;
        } else if (fields.size() > 9 && fields[0].toString().endsWith("GGA")) {
            ++out.Count;
            out.Latitude = NmeaDegrees(fields[2].toString(), fields[3].toString());
            out.Longitude = NmeaDegrees(fields[4].toString(), fields[5].toString());
            out.Height = fields[9].toString().toDouble();
        }
    }
    return out;
}

// "48°05.263347N" in degrees.
double PanelDegrees(const QString& text) {
    // Whole degrees, °, minutes with decimals, then the hemisphere: "48°05.263347N" gives 48 +
    // 5.263347 / 60 ≈ 48.0877.
    static const QRegularExpression form("^(\\d+)°(\\d+\\.\\d+)([NSEW])$");
    const QRegularExpressionMatch m = form.match(text);
    EXPECT_TRUE(m.hasMatch()) << text.toStdString();
    const double degrees = m.captured(1).toDouble() + m.captured(2).toDouble() / 60;
    return m.captured(3) == "S" || m.captured(3) == "W" ? -degrees : degrees;
}

class PanelsStatsTest : public test::OwnerTest, public testing::WithParamInterface<StatsCase> {
protected:
    static QJsonObject Golden(const char* name) {
        QFile file(QString(VELTRANO_TEST_DATA) + "/golden/" + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // The label text must equal the golden string under key; the key is printed on failure.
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
    // Checks every panel before the file is opened, so all of them follow the playback.
    ini.write("[Checked]\r\nPositionCheckBox=1\r\nStatisticCheckBox=1\r\nSatellitesCheckBox=1\r\n"
              "VisualCheckBox=1\r\nSNRCheckBox=1\r\n");
    ini.close();
    Main->OpenStartupFile({Dir.filePath(c.FileName)});
    // Up to 120 s for the playback to end with the state back at Stop.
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
    // One golden row per constellation, each checked for its total, used and bad counts.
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

    const DumpedSolutions dumped = DumpSolutions(Dir.filePath(c.FileName));
    ASSERT_GT(dumped.Count, 0);
    // The statistic's total must equal the number of solutions dump lists.
    EXPECT_EQ(s.NallLabel->text().toInt(), dumped.Count);
    // To the last of the six decimals of a minute.
    EXPECT_NEAR(PanelDegrees(p.LatLabel->text()), dumped.Latitude, 1e-6 / 60);
    EXPECT_NEAR(PanelDegrees(p.LonLabel->text()), dumped.Longitude, 1e-6 / 60);
    if (dumped.Height) {
        // Rounded to the decimals the label shows.
        const QString alt = p.AltLabel->text();
        // The count of digits after the point: "123.45" has 6 characters and its point at 3,
        // giving 2 decimals and a tolerance of 0.005.
        const qsizetype decimals = alt.size() - alt.indexOf('.') - 1;
        EXPECT_NEAR(alt.toDouble(), *dumped.Height, 0.5 * std::pow(10.0, -decimals) + 1e-9);
    }
}

// Each instance takes its name from the case's Legend.
INSTANTIATE_TEST_SUITE_P(
    Demos, PanelsStatsTest,
    testing::Values(StatsCase{"binr2", "demo.b2", "run.b2", "stats_demo_b2.json"},
                    StatsCase{"binr", "demo.dat", "run.dat", "stats_demo_dat.json"},
                    StatsCase{"nmea", "demo_nmea.nme", "run.nme", "stats_demo_nmea.json"}),
    [](const testing::TestParamInfo<StatsCase>& info) { return info.param.Legend; });

} // namespace
} // namespace veltrano
