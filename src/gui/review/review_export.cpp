// ReviewExport: read and collect on a worker, write on the main thread (PDF through the web
// engine, which prints the same page the HTML report is).
#include "gui/review/review_export.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPageLayout>
#include <QPageSize>
#include <QSaveFile>
#include <QUrl>
#include <QWebEnginePage>

#include <sys/stat.h>

#include <vector>

#include "core/app/pipeline.h"
#include "core/review/accuracy_report.h"
#include "core/review/solution_collector.h"
#include "core/review/track_export.h"
#include "io/playback_file.h"

namespace veltrano {

namespace {

constexpr size_t kBlock = 256 * 1024;

// The mode a file the user makes should have, as the GPX gets it: 0666 less the umask. Read
// from the kernel's process status, since setting the umask to read it races other threads.
mode_t NewFileMode() {
    QFile status("/proc/self/status");
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line; !(line = status.readLine()).isEmpty();) {
            bool ok = false;
            const uint mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&ok, 8) : 0;
            if (ok) return 0666 & ~mask;
        }
    }
    return 0644;
}

} // namespace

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

ReviewExport::~ReviewExport() {
    Cancelled.store(true);
    if (Worker) Worker->wait();
}

bool ReviewExport::Start(const ReviewJob& job) {
    if (Worker || Printer) return false;
    Job = job;
    Cancelled.store(false);
    Collector = std::make_unique<SolutionCollector>();
    Worker = QThread::create([this] {
        // The filters are the statistic panel's of the moment; the rest is the run headless
        // commands make.
        auto pipe = std::make_unique<Pipeline>();
        pipe->Statistic.Filter = Job.Filter;
        StartPanelRun(*pipe);
        PlaybackFile file;
        bool ok = file.Open(QFile::encodeName(Job.Input).toStdString());
        QString error = ok ? QString() : "cannot read " + Job.Input;
        std::vector<uint8_t> block(kBlock);
        int64_t done = 0;
        int shown = -1;
        while (ok && !Cancelled.load()) {
            const size_t got = file.Read(block.data(), block.size());
            CollectFrom(*pipe, Job.Protocol, std::span(block.data(), got), *Collector);
            done += static_cast<int64_t>(got);
            const int percent =
                file.Length() > 0 ? static_cast<int>(done * 100 / file.Length()) : 100;
            if (percent != shown) {
                shown = percent;
                QMetaObject::invokeMethod(this, [this, percent] { emit Progress(percent); });
            }
            if (got < block.size()) break;
        }
        QMetaObject::invokeMethod(this, [this, ok, error] { Collected(ok, error); });
    });
    Worker->start(QThread::LowPriority);
    return true;
}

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
        source.Filters = Job.Filter.ChoicesText();
        AppendAccuracyReport(text, *Collector, source);
        break;
    }
    }
    const QString count = QString::number(Collector->Records.size());
    if (Job.Kind == ReviewOutput::Pdf) {
        // The web engine lays the page out as a browser would and prints it on A4.
        Printer = new QWebEnginePage(this);
        connect(Printer, &QWebEnginePage::loadFinished, this, [this](bool loaded) {
            if (!loaded) {
                Done(false, "the report page did not load");
                return;
            }
            Printer->printToPdf(Job.Output,
                                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                            QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        });
        connect(Printer, &QWebEnginePage::pdfPrintingFinished, this,
                [this, count](const QString& path, bool ok) {
                    // The web engine makes it owner-only; the user's umask decides instead.
                    if (ok) ::chmod(QFile::encodeName(path).constData(), NewFileMode());
                    Done(ok, ok ? "Report of " + count + " solutions saved to " + path
                                : "Could not write " + path);
                });
        Printer->setHtml(QString::fromStdString(text), QUrl("about:blank"));
        return;
    }
    QSaveFile out(Job.Output);
    const bool ok = out.open(QIODevice::WriteOnly) &&
                    out.write(text.data(), static_cast<qint64>(text.size())) ==
                        static_cast<qint64>(text.size()) &&
                    out.commit();
    Done(ok, ok ? count + " solutions saved to " + Job.Output
                : "Could not write " + Job.Output + ": " + out.errorString());
}

void ReviewExport::Done(bool ok, const QString& message) {
    if (Printer) {
        Printer->deleteLater();
        Printer = nullptr;
    }
    Collector.reset();
    emit Finished(ok, message);
}

} // namespace veltrano
