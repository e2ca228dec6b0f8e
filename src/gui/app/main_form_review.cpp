// Main window: review of a played recording: the position strip, the index built behind it
// while the recording plays, and jumps.
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>

#include <cmath>

#include "gui/app/main_form.h"
#include "gui/app/seek_bar.h"
#include "gui/app/veltrano.h"
#include "gui/plot/visual_form.h"
#include "gui/review/review_export.h"
#include "io/read_cycle.h"
#include "io/seek_indexer.h"

namespace veltrano {

namespace {

// Smaller files are indexed before anyone could look at the info line.
constexpr int64_t kIndexNoteBytes = 64 * 1024 * 1024;
// The played time on the strip is refreshed every 200 ms, and only while a recording is being
// reviewed.
constexpr int kPlayedTimeIntervalMs = 200;

} // namespace

// The slider, time label and keep box share the 417-pixel bar from left to right. The timer is
// only created here: ReviewStateChanged starts and stops it.
void TMainForm::BuildSeekPanel() {
    QFrame* panel = RaisedPanel("SeekPanel", QRect(0, 132, 421, 22));
    Seek = new SeekBar(panel);
    Seek->setGeometry(2, 2, 417, 18);
    Seek->Slider->setGeometry(2, 1, 262, 16);
    Seek->TimeLabel->setGeometry(266, 1, 104, 16);
    Seek->KeepBox->setGeometry(372, 1, 45, 16);
    connect(Seek, &SeekBar::SeekRequested, this, [this](double t) { JumpTo(t); });
    SeekBarTimer = new QTimer(this);
    SeekBarTimer->setObjectName("SeekBarTimer");
    SeekBarTimer->setInterval(kPlayedTimeIntervalMs);
    connect(SeekBarTimer, &QTimer::timeout, this, [this] { ShowPlayedTime(); });
}

// No indexer or a complete index counts as 100. Otherwise it is bytes read over length: 30 MB read
// of 120 MB gives 25. A zero length gives 0 rather than dividing by it.
int TMainForm::IndexPercent() const {
    const SeekIndexer* Indexer = Owner.Run->Index();
    if (!Indexer) return 100;
    if (Indexer->Complete()) return 100;
    const int64_t length = Indexer->Length();
    if (length <= 0) return 0;
    return static_cast<int>(Indexer->BytesRead() * 100 / length);
}

// The info line mentions indexing only for files of at least 64 MiB that are still being indexed.
QString TMainForm::IndexNote() const {
    const SeekIndexer* Indexer = Owner.Run->Index();
    if (!Indexer || Indexer->Length() < kIndexNoteBytes || Indexer->Complete()) return {};
    return QString(", index %1%").arg(IndexPercent());
}

// The span is drawn only once something is indexed. An indexer failure is reported on the info
// line but leaves the strip's state as set.
void TMainForm::ShowIndexProgress() {
    const SeekIndexer* Indexer = Owner.Run->Index();
    if (!Indexer) return;
    if (const std::optional<SeekIndexer::Span> span = Indexer->Indexed())
        Seek->SetSpan(span->First, span->Last, span->Dated, IndexPercent());
    Seek->SetActive(SeekUsable());
    if (const std::string failure = Indexer->Failure(); !failure.empty())
        SetInfo("Index: " + QString::fromStdString(failure));
}

bool TMainForm::SeekUsable() const {
    // Stopped with the recording of the index still chosen: a jump starts it there, paused.
    return Owner.Run->Reviewing() || (Owner.Run->State() == ActionState::Stop &&
                                      Owner.Run->IndexHolds(FileLabel->text().toStdString()));
}

// The timer polls the played time only while reviewing. The bar can still be active when stopped,
// because SeekUsable allows that.
void TMainForm::ReviewStateChanged() {
    const bool active = Owner.Run->Reviewing();
    Seek->SetActive(SeekUsable());
    if (active)
        SeekBarTimer->start();
    else
        SeekBarTimer->stop();
}

std::optional<double> TMainForm::PlayedTime() const {
    const SeekIndexer* Indexer = Owner.Run->Index();
    // There is no time until there is an index and a shown time of day to combine.
    if (!Indexer || !ShownTimeOfDay) return std::nullopt;
    // The index places the reading to within an epoch and gives the day; the time is that of
    // the solution the panels show, which may lie just before what has been read.
    const std::optional<double> read = Indexer->TimeAt(Owner.Run->PlayOffset());
    if (!read) return std::nullopt;
    // This keeps the read time's day and replaces its time of day with the shown one.
    double t = *read - std::fmod(*read, kSecondsPerDay) + *ShownTimeOfDay;
    // If the read time is 00:00:10 and the shown time of day is 23:59:50, the sum lies more than
    // half a day ahead. A day is taken off, giving 20 s before the read time.
    if (t - *read > kSecondsPerDay / 2) t -= kSecondsPerDay;
    if (*read - t > kSecondsPerDay / 2) t += kSecondsPerDay;
    return t;
}

void TMainForm::ShowPlayedTime() {
    if (const std::optional<double> t = PlayedTime()) Seek->SetCurrent(*t);
}

bool TMainForm::JumpTo(double timeS) {
    ReceiverRun& run = *Owner.Run;
    // When stopped, the file line's name becomes the run's file, so the jump starts that
    // recording.
    if (run.State() == ActionState::Stop) run.Use.FileName = FileLabel->text().toStdString();
    return run.JumpTo(timeS, Seek->KeepAccumulating());
}

// `report` chooses between an HTML or PDF accuracy report and a track export. The checks run in
// order: a real file, no recording in progress, one export at a time.
void TMainForm::SaveReview(bool report) {
    const QFileInfo input(FileLabel->text());
    if (!input.isFile()) {
        SetInfo("Nothing to save: open or play a recording first");
        return;
    }
    if (Owner.Run->State() == ActionState::Rec || Owner.Run->State() == ActionState::Sync) {
        SetInfo("Save it once the recording has stopped");
        return;
    }
    // The exporter is created once and reused, so its signals are connected only once and messages
    // are not doubled.
    if (!Review) {
        Review = new ReviewExport(this);
        connect(Review, &ReviewExport::Progress, this, [this](int percent) {
            SetInfo(QString("Reading for the export... %1%").arg(percent));
        });
        connect(Review, &ReviewExport::Finished, this,
                [this](bool, const QString& message) { SetInfo(message); });
    }
    if (Review->Running()) {
        SetInfo("An export is still being written");
        return;
    }
    const QString filters = report
                                ? "HTML page (*.html);;PDF, A4 (*.pdf)"
                                : "GPX track (*.gpx);;KML, Google Earth (*.kml);;CSV table (*.csv)";
    const QString suggested =
        input.absolutePath() + "/" + input.completeBaseName() + (report ? ".html" : ".gpx");
    QString selected;
    // An injected SaveDialog leaves `selected` empty, so a name without an extension falls back to
    // .html or .gpx.
    QString output =
        SaveDialog
            ? SaveDialog(filters, suggested)
            : QFileDialog::getSaveFileName(this, report ? "Save accuracy report" : "Export track",
                                           suggested, filters, &selected);
    if (output.isEmpty()) return;
    std::optional<ReviewOutput> kind = ReviewOutputOf(output);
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
    // Typing "track.gpx" while saving a report gives a track kind, so it is refused. Writing over
    // the recording itself is refused too.
    if (isReport != report || QFileInfo(output).absoluteFilePath() == input.absoluteFilePath()) {
        SetInfo("Not saved: choose a ." + QString(report ? "html or .pdf" : "gpx, .kml or .csv") +
                " file other than the recording");
        return;
    }
    ReviewJob job;
    job.Input = input.absoluteFilePath();
    job.Protocol = Owner.Run->Protocol();
    // The export uses the pipeline's current filter, so it matches what the panels showed.
    job.Filter = Owner.Pipe.SolutionStats().Filter;
    job.Output = output;
    job.Kind = *kind;
    // The plot's reference, when it has one, is the known point the report measures against.
    if (Owner.VisualForm && Owner.VisualForm->HasReference)
        job.Reference = Owner.VisualForm->Reference;
    Review->Start(job);
}

} // namespace veltrano
