// Export and accuracy report from the program's plot menu: the same bytes the core writes for
// the same solutions and filters, PDF printed by the web engine on A4, and the refusals.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/app/pipeline.h"
#include "core/geo/units.h"
#include "core/review/accuracy_report.h"
#include "core/review/solution_collector.h"
#include "core/review/track_export.h"
#include "display_test_support.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/plot/visual_form.h"
#include "gui/review/review_export.h"
#include "support/file_size_limit.h"

namespace veltrano {
namespace {

using test::WaitFor;

class ReviewExportTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        QDir::setCurrent(Dir.path());
        ASSERT_TRUE(QFile::copy(QString(VELTRANO_SAMPLES) + "/demo.b2", Dir.filePath("demo.b2")));
        Owner = std::make_unique<Veltrano>();
        Main = Owner->MainForm.get();
        Main->ProtComboBox->setCurrentIndex(kProtocolBinr2);
        Main->ProtComboBoxChange();
        Main->FileLabel->setText("demo.b2");
    }
    // Saves through the menu's handler into `name`; the info line's final text. With
    // `limitBytes`, the file size is limited from when the writing can start: for a PDF once
    // the web engine has laid the page out, as its own shared memory would not fit the limit.
    QString Save(bool report, const QString& name, rlim_t limitBytes = 0) {
        Main->SaveDialog = [&](const QString&, const QString&) { return Dir.filePath(name); };
        Main->InfoLabel->setText("");
        std::unique_ptr<test::FileSizeLimit> limit;
        const auto startLimit = [&] { limit = std::make_unique<test::FileSizeLimit>(limitBytes); };
        // The page of an earlier save may still be there, waiting to be deleted: the limit
        // follows the new one.
        const QList<QWebEnginePage*> earlier = Main->findChildren<QWebEnginePage*>();
        Main->SaveReview(report);
        if (limitBytes > 0 && !name.endsWith(".pdf")) startLimit();
        if (limitBytes > 0 && name.endsWith(".pdf")) {
            QWebEnginePage* page = nullptr;
            WaitFor([&] {
                for (QWebEnginePage* candidate : Main->findChildren<QWebEnginePage*>())
                    if (!earlier.contains(candidate)) page = candidate;
                return page != nullptr;
            });
            if (page) QObject::connect(page, &QWebEnginePage::loadFinished, page, startLimit);
        }
        WaitFor(
            [&] {
                const QString info = Main->InfoLabel->text();
                return info.contains("saved to") || info.startsWith("Could not") ||
                       info.startsWith("Not saved") || info.startsWith("the report");
            },
            30000);
        EXPECT_TRUE(limitBytes == 0 || (limit && limit->Active())) << "the limit never started";
        return Main->InfoLabel->text();
    }
    // What the core makes of the file with the program's statistic filter.
    std::unique_ptr<SolutionCollector> Collect() {
        auto collector = std::make_unique<SolutionCollector>();
        Pipeline pipe;
        pipe.SetStatisticFilter(Owner->Pipe.SolutionStats().Filter);
        StartPanelRun(pipe);
        std::ifstream in(Dir.filePath("demo.b2").toStdString(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        CollectFrom(pipe, kProtocolBinr2, bytes, *collector);
        return collector;
    }
    // The pages of a PDF: its page objects besides the page tree.
    static int Pages(const QByteArray& pdf) {
        int pages = 0;
        for (qsizetype at = 0; (at = pdf.indexOf("/Type /Page", at)) >= 0; at += 11)
            pages += pdf.mid(at + 11, 1) != "s";
        return pages;
    }
    QByteArray Read(const QString& name) {
        QFile file(Dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir Dir;
    std::unique_ptr<Veltrano> Owner;
    TMainForm* Main = nullptr;
};

TEST_F(ReviewExportTest, TrackAndReportAreTheCoresForTheSameSolutions) {
    StatisticFilter only3D = Owner->Pipe.SolutionStats().Filter; // the panel's 3D box, ticked
    only3D.Only3D = true;
    Owner->Pipe.SetStatisticFilter(only3D);
    const std::unique_ptr<SolutionCollector> collector = Collect();
    ASSERT_GT(collector->Records.size(), 1000u);
    for (const auto& [name, format] :
         {std::pair{"track.gpx", ExportFormat::Gpx}, std::pair{"track.kml", ExportFormat::Kml},
          std::pair{"track.csv", ExportFormat::Csv}}) {
        SCOPED_TRACE(name);
        const QString info = Save(false, name);
        EXPECT_TRUE(
            info.startsWith(QString::number(collector->Records.size()) + " solutions saved"))
            << info.toStdString();
        std::string expected;
        AppendExport(expected, format, collector->Records, "demo.b2", collector->NominalInterval());
        EXPECT_EQ(Read(name).toStdString(), expected);
    }
    const QString info = Save(true, "report.html");
    EXPECT_TRUE(info.contains("saved to")) << info.toStdString();
    const QByteArray html = Read("report.html");
    EXPECT_TRUE(html.contains("<svg")) << "pictures inline";
    EXPECT_TRUE(html.contains("3-D only: yes"));
    // The watch ran over the recording too: the demo's outage is in the events section.
    EXPECT_TRUE(html.contains("Interference and integrity events"));
    EXPECT_TRUE(html.contains("rtk-lost")) << "the demo loses its RTK fix once";
    EXPECT_FALSE(html.contains("src=") || html.contains("href=") || html.contains("url("))
        << "nothing fetched from anywhere";
}

TEST_F(ReviewExportTest, ReportPrintsToAnA4Pdf) {
    if (!test::kWebEngineRuns) GTEST_SKIP() << "no web engine in a sanitized build";
    // With the plot's reference the rows about the known point join the table.
    for (const bool known : {false, true}) {
        Owner->VisualForm->HasReference = known;
        Owner->VisualForm->Reference = {48.1 * kDegToRad, 11.5 * kDegToRad, 520.0};
        const QString info = Save(true, "report.pdf");
        ASSERT_TRUE(info.contains("saved to")) << info.toStdString();
        const QByteArray pdf = Read("report.pdf");
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        // An A4 media box: 595 x 842 points.
        EXPECT_TRUE(pdf.contains("/MediaBox [0 0 594.9") && pdf.contains(" 841.9"));
        // The figures and pictures on the first page, the watch's events after them.
        EXPECT_EQ(Pages(pdf), 2) << "known point " << known;
    }
}

// A long 20 Hz recording from the simulator: the page stays small (the pictures thinned, which
// once grew past what the web engine takes inline) and prints on two A4 pages, the many events
// of its receiver counted, not all listed.
TEST_F(ReviewExportTest, LongRecordingPrintsFromASmallPage) {
    if (!test::kWebEngineRuns) GTEST_SKIP() << "no web engine in a sanitized build";
    const QString big = Dir.filePath("big.b2");
    const std::string make = std::string("'") + VELTRANO_SIM + "' --out '" + big.toStdString() +
                             "' --protocol binr2 --size 20 --rate 20 >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    Main->FileLabel->setText(big);
    const QString page = Save(true, "big.html");
    ASSERT_TRUE(page.contains("saved to")) << page.toStdString();
    const QByteArray html = Read("big.html");
    const QByteArray cell = "<td id=\"all-count\">";
    const qsizetype count = html.indexOf(cell);
    EXPECT_GT(std::atoi(html.constData() + count + cell.size()), 50000) << "all solutions counted";
    EXPECT_LT(html.size(), 64 * 1024);
    EXPECT_TRUE(html.contains("id=\"event-counts\"") && html.contains(" more: "))
        << "the simulated receiver's many fix losses counted, the first listed";
    const QString info = Save(true, "big.pdf");
    ASSERT_TRUE(info.contains("saved to")) << info.toStdString();
    const QByteArray pdf = Read("big.pdf");
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(Pages(pdf), 2);
}

// The plot's reference, once the user has one, is the known point the report measures
// against; without one the report says it gives precision only.
TEST_F(ReviewExportTest, ReportMeasuresAgainstThePlotsReference) {
    Owner->VisualForm->HasReference = false;
    ASSERT_TRUE(Save(true, "plain.html").contains("saved to"));
    EXPECT_TRUE(Read("plain.html").contains("none given: precision about the mean position only"));
    Owner->VisualForm->HasReference = true;
    Owner->VisualForm->Reference = {48.1 * kDegToRad, 11.5 * kDegToRad, 520.0};
    ASSERT_TRUE(Save(true, "known.html").contains("saved to"));
    const QByteArray html = Read("known.html");
    EXPECT_TRUE(html.contains("<th>Known point</th><td>48.100000000\xC2\xB0, 11.500000000\xC2\xB0, "
                              "520.000 m</td>"));
    EXPECT_TRUE(html.contains("id=\"all-ref_r95_m\""));
}

// A save that fails midway (a file-size limit stands in for a full disk) leaves the file saved
// before as it was, and nothing beside it.
TEST_F(ReviewExportTest, AFailedSaveKeepsTheEarlierFileWhole) {
    for (const char* name : {"track.gpx", "report.pdf"}) {
        SCOPED_TRACE(name);
        if (QString(name).endsWith(".pdf") && !test::kWebEngineRuns) continue;
        const bool report = QString(name).endsWith(".pdf");
        ASSERT_TRUE(Save(report, name).contains("saved to"));
        const QByteArray earlier = Read(name);
        ASSERT_GT(earlier.size(), 8192);
        EXPECT_EQ(Save(report, name, 4096),
                  "Could not write " + Dir.filePath(name) + ": File too large");
        EXPECT_EQ(Read(name), earlier);
        EXPECT_EQ(QDir(Dir.path()).entryList({".*"}, QDir::Hidden | QDir::Files), QStringList());
    }
}

TEST_F(ReviewExportTest, TrackAndPdfGetTheModeTheUsersUmaskGives) {
    if (!test::kWebEngineRuns) GTEST_SKIP() << "no web engine in a sanitized build";
    // A umask unlike the usual 022, so that neither a fixed 0644 nor an owner-only file passes.
    struct UmaskScope {
        mode_t Previous = ::umask(027);
        ~UmaskScope() { ::umask(Previous); }
    } scope;
    for (const char* name : {"track.gpx", "report.pdf"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Save(QString(name).endsWith(".pdf"), name).contains("saved to"));
        struct stat info {};
        ASSERT_EQ(::stat(Dir.filePath(name).toLocal8Bit().constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666u & ~027u);
    }
}

TEST_F(ReviewExportTest, RefusalsSayWhatToDo) {
    // A name without a known extension gets the chosen kind's: the recording stays as it was.
    const QByteArray recording = Read("demo.b2");
    EXPECT_TRUE(Save(false, "demo.b2").endsWith("demo.b2.gpx"));
    EXPECT_EQ(Read("demo.b2"), recording);
    EXPECT_TRUE(Save(true, "track.gpx").startsWith("Not saved"));
    Main->FileLabel->setText("missing.b2");
    Main->SaveReview(false);
    EXPECT_EQ(Main->InfoLabel->text(), "Nothing to save: open or play a recording first");
}

} // namespace
} // namespace veltrano
