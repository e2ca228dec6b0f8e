// The seek strip at work: the index built behind a played recording, the time played, jumps.
#include "gui/app/review_strip.h"

#include <cmath>
#include <utility>

#include "core/review/utc_time.h"
#include "gui/app/seek_bar.h"
#include "io/seek_indexer.h"
#include "run/receiver_run.h"

namespace veltrano {

namespace {

// Smaller files are indexed before anyone could look at the info line.
constexpr int64_t kIndexNoteBytes = 64 * 1024 * 1024;
constexpr int kPlayedTimeIntervalMs = 200;

} // namespace

ReviewStrip::ReviewStrip(SeekBar& bar, ReceiverRun& run, std::function<std::string()> recording,
                         std::function<void(const QString&)> say, QObject* parent)
    : QObject(parent), Bar(bar), Run(run), Recording(std::move(recording)), Say(std::move(say)) {
    connect(&Bar, &SeekBar::SeekRequested, this, [this](double t) { JumpTo(t); });
    SeekBarTimer = new QTimer(this);
    SeekBarTimer->setObjectName("SeekBarTimer");
    SeekBarTimer->setInterval(kPlayedTimeIntervalMs);
    connect(SeekBarTimer, &QTimer::timeout, this, [this] { ShowPlayedTime(); });
    connect(&Run, &ReceiverRun::IndexChanged, this, [this](bool fresh) {
        if (fresh) Bar.Clear();
        ShowIndexProgress();
    });
    connect(&Run, &ReceiverRun::Jumped, this, [this](bool, double timeS) {
        ShownTimeOfDay.reset();
        Bar.SetCurrent(timeS);
    });
    connect(&Run, &ReceiverRun::StateChanged, this, [this] { ReviewStateChanged(); });
}

int ReviewStrip::IndexPercent() const {
    const SeekIndexer* Indexer = Run.Index();
    if (!Indexer) return 100;
    if (Indexer->Complete()) return 100;
    const int64_t length = Indexer->Length();
    if (length <= 0) return 0;
    return static_cast<int>(Indexer->BytesRead() * 100 / length);
}

QString ReviewStrip::IndexNote() const {
    const SeekIndexer* Indexer = Run.Index();
    if (!Indexer || Indexer->Length() < kIndexNoteBytes || Indexer->Complete()) return {};
    return QString(", index %1%").arg(IndexPercent());
}

void ReviewStrip::ShowIndexProgress() {
    const SeekIndexer* Indexer = Run.Index();
    if (!Indexer) return;
    if (const std::optional<SeekIndexer::Span> span = Indexer->Indexed())
        Bar.SetSpan(span->First, span->Last, span->Dated, IndexPercent());
    Bar.SetActive(SeekUsable());
    if (const std::string failure = Indexer->Failure(); !failure.empty())
        Say("Index: " + QString::fromStdString(failure));
}

bool ReviewStrip::SeekUsable() const {
    // Stopped with the recording of the index still chosen: a jump starts it there, paused.
    return Run.Reviewing() || (Run.State() == ActionState::Stop && Run.IndexHolds(Recording()));
}

void ReviewStrip::ReviewStateChanged() {
    const bool active = Run.Reviewing();
    Bar.SetActive(SeekUsable());
    if (active)
        SeekBarTimer->start();
    else
        SeekBarTimer->stop();
}

std::optional<double> ReviewStrip::PlayedTime() const {
    const SeekIndexer* Indexer = Run.Index();
    if (!Indexer || !ShownTimeOfDay) return std::nullopt;
    // The index places the reading to within an epoch and gives the day; the time is that of
    // the solution the panels show, which may lie just before what has been read.
    const std::optional<double> read = Indexer->TimeAt(Run.PlayOffset());
    if (!read) return std::nullopt;
    double t = *read - std::fmod(*read, kSecondsPerDay) + *ShownTimeOfDay;
    if (t - *read > kSecondsPerDay / 2) t -= kSecondsPerDay;
    if (*read - t > kSecondsPerDay / 2) t += kSecondsPerDay;
    return t;
}

void ReviewStrip::ShowPlayedTime() {
    if (const std::optional<double> t = PlayedTime()) Bar.SetCurrent(*t);
}

bool ReviewStrip::JumpTo(double timeS) {
    if (Run.State() == ActionState::Stop) Run.Use.FileName = Recording();
    return Run.JumpTo(timeS, Bar.KeepAccumulating());
}

} // namespace veltrano
