// ReviewExport: read and collect on a worker, write on the main thread (PDF through the web
// engine, which prints the same page the HTML report is).
#include "gui/review/review_export.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>

#include <vector>

#include "core/app/pipeline.h"
#include "core/review/accuracy_report.h"
#include "core/review/solution_collector.h"
#include "core/review/track_export.h"
#include "core/watch/interference_watch.h"
#include "io/output_file.h"
#include "io/playback_file.h"

#ifndef VELTRANO_VERSION
// The fallback when the build gives no version: the report's program line then reads "veltrano 0".
#define VELTRANO_VERSION "0"
#endif

namespace veltrano {

namespace {

// Each read hands at most this many bytes to the pipeline, and progress is checked once per block,
// so a larger block means fewer progress updates.
constexpr size_t kBlock = 256 * 1024;

} // namespace

// Matched on the lower-cased text after the last dot, so "Trip.HTM" is Html and "a.b.gpx" is Gpx;
// a name without a dot has an empty suffix and gets nothing.
std::optional<ReviewOutput> ReviewOutputOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == "gpx") return ReviewOutput::Gpx;
    if (suffix == "kml") return ReviewOutput::Kml;
    if (suffix == "csv") return ReviewOutput::Csv;
    if (suffix == "html" || suffix == "htm") return ReviewOutput::Html;
    if (suffix == "pdf") return ReviewOutput::Pdf;
    return std::nullopt;
}

ReviewExport::ReviewExport(QObject* parent) : QObject(parent) {}

// The worker reads Job, Collector and Watch through `this`, so it must end before they go.
// Cancelled stops its loop after the block in hand, and wait blocks until it returns.
ReviewExport::~ReviewExport() {
    Cancelled.store(true);
    if (Worker) Worker->wait();
}

// Refused while the worker reads, and also while a PDF is still loading or printing after the
// worker has gone, until Done clears Printer.
bool ReviewExport::Start(const ReviewJob& job) {
    if (Worker || Printer) return false;
    Job = job;
    Cancelled.store(false);
    Collector = std::make_unique<SolutionCollector>();
    const bool report = Job.Kind == ReviewOutput::Html || Job.Kind == ReviewOutput::Pdf;
    // Only the report shows interference events, so a track export runs no watch and Write passes
    // no events.
    Watch = report ? std::make_unique<InterferenceWatch>() : nullptr;
    // The lambda runs on the worker. invokeMethod with `this` as context queues each call to this
    // object's thread, so Progress and Collected run on the main thread. The worker's own pipeline
    // is the only one it touches.
    Worker = QThread::create([this] {
        // The filters are the statistic panel's of the moment; the rest is the run headless
        // commands make.
        auto pipe = std::make_unique<Pipeline>();
        pipe->SetStatisticFilter(Job.Filter);
        StartPanelRun(*pipe);
        PlaybackFile file;
        bool ok = file.Open(QFile::encodeName(Job.Input).toStdString());
        QString error = ok ? QString() : "cannot read " + Job.Input;
        std::vector<uint8_t> block(kBlock);
        int64_t done = 0;
        int shown = -1;
        // Cancelled is checked before each block, so a cancel takes effect after at most one more
        // block.
        while (ok && !Cancelled.load()) {
            const size_t got = file.Read(block.data(), block.size());
            CollectFrom(*pipe, Job.Protocol, std::span(block.data(), got), *Collector, Watch.get());
            done += static_cast<int64_t>(got);
            // For example, a length of 1,000,000 with 262,144 bytes done gives 26; an empty or
            // unsized file counts as 100. Only a change is sent, so at most 101 updates cross
            // threads.
            const int percent =
                file.Length() > 0 ? static_cast<int>(done * 100 / file.Length()) : 100;
            if (percent != shown) {
                shown = percent;
                QMetaObject::invokeMethod(this, [this, percent] { emit Progress(percent); });
            }
            // A read shorter than the block is taken as the end of the file; that block has
            // already been collected.
            if (got < block.size()) break;
        }
        // Finished even after a cancel or a failed open, so the collector and watch are complete
        // before Write reads them.
        Collector->Finish();
        if (Watch) Watch->Finish();
        QMetaObject::invokeMethod(this, [this, ok, error] { Collected(ok, error); });
    });
    Worker->start(QThread::LowPriority);
    return true;
}

// Runs on the main thread once the worker's lambda has posted it. wait makes sure the thread has
// fully ended before deleteLater; clearing Worker makes Running() false.
void ReviewExport::Collected(bool readOk, const QString& readError) {
    Worker->wait();
    Worker->deleteLater();
    Worker = nullptr;
    if (!readOk) {
        Done(false, readError);
        return;
    }
    Write();
}

// The whole output is built in memory first, so a file is touched only once the text is complete.
void ReviewExport::Write() {
    const std::string name = QFileInfo(Job.Input).fileName().toStdString();
    std::string text;
    switch (Job.Kind) {
    case ReviewOutput::Gpx:
    case ReviewOutput::Kml:
    case ReviewOutput::Csv: {
        const ExportFormat format = Job.Kind == ReviewOutput::Gpx   ? ExportFormat::Gpx
                                    : Job.Kind == ReviewOutput::Kml ? ExportFormat::Kml
                                                                    : ExportFormat::Csv;
        AppendExport(text, format, Collector->Records, name, Collector->NominalInterval());
        break;
    }
    case ReviewOutput::Html:
    case ReviewOutput::Pdf: {
        ReportSource source;
        source.FileName = name;
        source.Protocol = ProtocolName(Job.Protocol);
        source.Filters = FilterWords(Job.Filter);
        source.Program = "veltrano " VELTRANO_VERSION;
        source.Reference = Job.Reference;
        source.Events = Watch ? &Watch->Events() : nullptr;
        AppendAccuracyReport(text, *Collector, source);
        break;
    }
    }
    const QString count = QString::number(Collector->Records.size());
    // The PDF path is asynchronous: Write returns once loading starts, and Done comes later from
    // the load or print callback.
    if (Job.Kind == ReviewOutput::Pdf) {
        // The web engine lays the page out as a browser would and prints it on A4.
        Printer = new QWebEnginePage(this);
        // Connected before load is called, so a fast loadFinished is not missed.
        connect(Printer, &QWebEnginePage::loadFinished, this, [this, count](bool loaded) {
            if (!loaded) {
                Done(false, "the report page did not load");
                return;
            }
            // Printed into memory, then written as every other output is: an old file there
            // stays whole until the new one is.
            Printer->printToPdf(
                [this, guard = QPointer<ReviewExport>(this), count](const QByteArray& pdf) {
                    if (!guard) return; // the page went with its export
                    if (pdf.isEmpty()) {
                        Done(false, "Could not write " + Job.Output + ": the page did not print");
                        return;
                    }
                    WriteOutput(std::string_view(pdf.constData(), static_cast<size_t>(pdf.size())),
                                "Report of " + count + " solutions saved to " + Job.Output);
                },
                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                            QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        });
        // Held as a member so the folder and page outlive Write until Done resets it;
        // QTemporaryDir removes its folder when destroyed.
        PrintPage = std::make_unique<QTemporaryDir>();
        QFile page(PrintPage->filePath("report.html"));
        // Any of three failures ends the job: no temporary folder, the page not opening, or a
        // short write.
        if (!PrintPage->isValid() || !page.open(QIODevice::WriteOnly) ||
            page.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size())) {
            Done(false, "Could not write " + Job.Output +
                            ": no room for the page in the temporary folder");
            return;
        }
        page.close();
        Printer->load(QUrl::fromLocalFile(page.fileName()));
        return;
    }
    // Tracks and HTML go straight to the output, with no page or printer.
    WriteOutput(text, count + " solutions saved to " + Job.Output);
}

void ReviewExport::WriteOutput(std::string_view bytes, const QString& saved) {
    std::string error;
    const bool ok = ReplaceFileContents(QFile::encodeName(Job.Output).toStdString(), bytes, error);
    Done(ok, ok ? saved : "Could not write " + QString::fromStdString(error));
}

// Frees every per-job object so Start can accept the next job. Printer is deleted later because
// Done can run inside the page's own signal or callback. Finished is emitted last, after the state
// is cleared, so a slot may start a new export at once.
void ReviewExport::Done(bool ok, const QString& message) {
    if (Printer) {
        Printer->deleteLater();
        Printer = nullptr;
    }
    PrintPage.reset();
    Collector.reset();
    Watch.reset();
    emit Finished(ok, message);
}

} // namespace veltrano
