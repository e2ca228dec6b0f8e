// ReviewExport: the played recording through a pipeline of its own on a worker thread, with
// the statistic's filters of the moment, written as a track (GPX, KML, CSV) or as the accuracy
// report (HTML, or PDF printed from it); the windows keep working meanwhile.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>
#include <string_view>

#include "core/app/protocol_kind.h"
#include "core/panels/statistic_filter.h"
#include "core/plot/reference_point.h"

class QTemporaryDir;
class QWebEnginePage;

namespace veltrano {

class SolutionCollector;
class InterferenceWatch;

enum class ReviewOutput { Gpx, Kml, Csv, Html, Pdf };

// The output kind a file name asks for by its extension; nothing for an unknown one.
std::optional<ReviewOutput> ReviewOutputOf(const QString& fileName);

struct ReviewJob {
    QString Input; // the recording
    ProtocolKind Protocol = kProtocolNmea;
    StatisticFilter Filter;
    QString Output;
    ReviewOutput Kind = ReviewOutput::Html;
    std::optional<ReferencePoint> Reference; // the report's known point, if any
};

class ReviewExport : public QObject {
    Q_OBJECT

public:
    explicit ReviewExport(QObject* parent = nullptr);
    ~ReviewExport() override;

    // False while an earlier job runs.
    bool Start(const ReviewJob& job);
    bool Running() const { return Worker != nullptr; }

signals:
    void Progress(int percent);
    // `message` says what was written, or why nothing was.
    void Finished(bool ok, const QString& message);

private:
    void Collected(bool readOk, const QString& readError);
    void Write();
    // The output replaced by `bytes` whole, or left as it was; `saved` is the message on success.
    void WriteOutput(std::string_view bytes, const QString& saved);
    void Done(bool ok, const QString& message);

    ReviewJob Job;
    std::unique_ptr<SolutionCollector> Collector;
    // The report's events: the watch run over the recording with the solutions.
    std::unique_ptr<InterferenceWatch> Watch;
    QThread* Worker = nullptr;
    std::atomic<bool> Cancelled{false};
    QWebEnginePage* Printer = nullptr;
    // The page the printer loads: a file, since a large page is more than setHtml takes.
    std::unique_ptr<QTemporaryDir> PrintPage;
};

} // namespace veltrano
