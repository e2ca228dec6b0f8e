// The export and report command: the save dialog, the refusals, the job handed over.
#include "gui/review/review_saver.h"

#include <QFileDialog>
#include <QFileInfo>

#include <utility>

#include "gui/review/review_export.h"

namespace veltrano {

// Parented to the window, so the saver and its ReviewExport go with it.
ReviewSaver::ReviewSaver(QWidget* window, std::function<void(ReviewJob&)> fill,
                         std::function<void(const QString&)> say)
    : QObject(window), Window(window), Fill(std::move(fill)), Say(std::move(say)) {}

// Refusals come in order: no file, a recording in progress, an export still running. Only then
// does the dialog ask.
void ReviewSaver::Save(bool report, const QString& recording, bool recordingBusy,
                       const SaveDialog& ask) {
    const QFileInfo input(recording);
    if (!input.isFile()) {
        Say("Nothing to save: open or play a recording first");
        return;
    }
    if (recordingBusy) {
        Say("Save it once the recording has stopped");
        return;
    }
    // Created on the first save and reused; its signals are connected once, so each message
    // reaches the info line once.
    if (!Export) {
        Export = new ReviewExport(this);
        connect(Export, &ReviewExport::Progress, this, [this](int percent) {
            Say(QString("Reading for the export... %1%").arg(percent));
        });
        connect(Export, &ReviewExport::Finished, this,
                [this](bool, const QString& message) { Say(message); });
    }
    if (Export->Running()) {
        Say("An export is still being written");
        return;
    }
    const QString filters = report
                                ? "HTML page (*.html);;PDF, A4 (*.pdf)"
                                : "GPX track (*.gpx);;KML, Google Earth (*.kml);;CSV table (*.csv)";
    // Same folder and base name as the recording: /data/run1.tar.nmea with report gives
    // /data/run1.tar.html.
    const QString suggested =
        input.absolutePath() + "/" + input.completeBaseName() + (report ? ".html" : ".gpx");
    QString selected;
    QString output =
        ask ? ask(filters, suggested)
            : QFileDialog::getSaveFileName(Window, report ? "Save accuracy report" : "Export track",
                                           suggested, filters, &selected);
    if (output.isEmpty()) return;
    std::optional<ReviewOutput> kind = ReviewOutputOf(output);
    // For example, "out" saved under the "PDF, A4 (*.pdf)" filter becomes "out.pdf". "notes.txt"
    // becomes "notes.txt.html" or "notes.txt.gpx". With `ask`, `selected` stays empty, so only the
    // report flag picks the extension.
    if (!kind) {
        // A name without a known extension takes the chosen filter's.
        const QString extension = selected.contains("*.pdf")   ? ".pdf"
                                  : selected.contains("*.kml") ? ".kml"
                                  : selected.contains("*.csv") ? ".csv"
                                  : report                     ? ".html"
                                                               : ".gpx";
        output += extension;
        kind = ReviewOutputOf(output);
    }
    const bool isReport = *kind == ReviewOutput::Html || *kind == ReviewOutput::Pdf;
    // Refuses a report kind typed into the track dialog, or the reverse, and refuses writing over
    // the recording itself.
    if (isReport != report || QFileInfo(output).absoluteFilePath() == input.absoluteFilePath()) {
        Say("Not saved: choose a ." + QString(report ? "html or .pdf" : "gpx, .kml or .csv") +
            " file other than the recording");
        return;
    }
    ReviewJob job;
    job.Input = input.absoluteFilePath();
    job.Output = output;
    job.Kind = *kind;
    Fill(job);
    // Running() was checked above, so Start is expected to accept the job.
    Export->Start(job);
}

} // namespace veltrano
