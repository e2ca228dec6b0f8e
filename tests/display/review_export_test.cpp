// Export and accuracy report from the program's plot menu: the same bytes the core writes for
// the same solutions and filters, PDF printed by the web engine on A4, and the refusals.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "core/app/pipeline.h"
#include "core/review/accuracy_report.h"
#include "core/review/solution_collector.h"
#include "core/review/track_export.h"
#include "display_test_support.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/review/review_export.h"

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
    // Saves through the menu's handler into `name`; the info line's final text.
    QString Save(bool report, const QString& name) {
        Main->SaveDialog = [&](const QString&, const QString&) { return Dir.filePath(name); };
        Main->InfoLabel->setText("");
        Main->SaveReview(report);
        WaitFor(
            [&] {
                const QString info = Main->InfoLabel->text();
                return info.contains("saved to") || info.startsWith("Could not") ||
                       info.startsWith("Not saved");
            },
            30000);
        return Main->InfoLabel->text();
    }
    // What the core makes of the file with the program's statistic filter.
    std::unique_ptr<SolutionCollector> Collect() {
        auto collector = std::make_unique<SolutionCollector>();
        Pipeline pipe;
        pipe.Statistic.Filter = Owner->Pipe.Statistic.Filter;
        StartPanelRun(pipe);
        std::ifstream in(Dir.filePath("demo.b2").toStdString(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        CollectFrom(pipe, kProtocolBinr2, bytes, *collector);
        return collector;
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
    Owner->Pipe.Statistic.Filter.Only3D = true; // the panel's 3D box, ticked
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
    EXPECT_TRUE(html.contains("3D on"));
    EXPECT_FALSE(html.contains("src=") || html.contains("href=") || html.contains("url("))
        << "nothing fetched from anywhere";
}

TEST_F(ReviewExportTest, ReportPrintsToAnA4Pdf) {
    if (!test::kWebEngineRuns) GTEST_SKIP() << "no web engine in a sanitized build";
    const QString info = Save(true, "report.pdf");
    ASSERT_TRUE(info.contains("saved to")) << info.toStdString();
    const QByteArray pdf = Read("report.pdf");
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // An A4 media box: 595 x 842 points.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 594.9") && pdf.contains(" 841.9"));
    // On one page: one page object besides the page tree.
    int pages = 0;
    for (qsizetype at = 0; (at = pdf.indexOf("/Type /Page", at)) >= 0; at += 11)
        pages += pdf.mid(at + 11, 1) != "s";
    EXPECT_EQ(pages, 1);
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
