// The run's playback: a recording read back at the receiver's pace or fast, paused and stepped,
// its seek index built behind it, and jumps within it.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <chrono>

#include "core/app/file_names.h"
#include "io/playback_file.h"
#include "io/read_cycle.h"
#include "io/seek_indexer.h"
#include "run/receiver_run.h"

namespace veltrano {

namespace {

// Longest a new run waits for the previous playback thread to finish its last block.
constexpr int kPlaybackEndWaitMs = 10000;

} // namespace

bool ReceiverRun::Reviewing() const {
    return Thread != nullptr &&
           (Now == ActionState::Play || Now == ActionState::Ff || Now == ActionState::Pause);
}

bool ReceiverRun::WaitForPlaybackEnd() {
    if (!Thread) return true;
    // Inside a piece of that very thread it cannot end before we return.
    if (HandOverDepth > 0) return false;
    QElapsedTimer waited;
    waited.start();
    while (Thread && waited.elapsed() < kPlaybackEndWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        if (Thread) QThread::msleep(1);
    }
    return Thread == nullptr;
}

bool ReceiverRun::Play(bool normalPace) {
    // A live run's link is not a file: it ends before anything plays.
    if (Now == ActionState::Rec || Now == ActionState::Sync || Now == ActionState::Open) {
        Failure = "Stop the recording or search first";
        return false;
    }
    if (Now == ActionState::Stop && !StartPlayback(normalPace)) return false;
    if (Now != ActionState::Stop && Thread) {
        // Set before the resume, so that the first read after a pause is at this pace.
        Thread->SetNormalPace(normalPace);
        if (Now == ActionState::Pause) Thread->Resume();
    }
    if (normalPace) {
        // The schedule starts again wherever normal pace starts: at the start, after a pause
        // and after fast play.
        Pace.Restart(std::chrono::steady_clock::now());
    } else {
        StepMode = false;
    }
    SetState(normalPace ? ActionState::Play : ActionState::Ff);
    return true;
}

bool ReceiverRun::StartPlayback(bool normalPace) {
    Failure.clear();
    // The previous thread still owns its file and its final stop.
    if (!WaitForPlaybackEnd()) {
        Failure = "The previous playback is still ending";
        return false;
    }
    auto file = std::make_unique<PlaybackFile>();
    if (!file->Open(Use.FileName)) {
        Failure = "File open error";
        emit Info(QString::fromStdString(Failure));
        return false;
    }
    Length = file->Length();
    StartIndex();
    ++Runs;
    emit RunStarting(normalPace ? ActionState::Play : ActionState::Ff);
    emit Info("File reading... 0%");
    ClearCounters();
    Pipe().ResetDecoders();
    // A file's events are found again as it plays; its events file stays as it was recorded.
    Watcher.Start(Watching, false, {});
    if (IsBinaryProtocol(Use.Protocol)) {
        // The playback makes again a file that may be there complete, and must not spoil it
        // by ending early: it writes a replacement, which takes the name at the end.
        const std::string name = NmeaFileNameBeside(Use.FileName);
        if (Pipe().NmeaFile.OpenNmeaFileReplacement(name)) {
            emit NmeaFileOpened(QString::fromStdString(name));
        } else {
            ReportNmeaFileFailure();
        }
    }
    const uint64_t run = Runs;
    auto* thread = new TReadCycle(
        this, std::move(file), normalPace,
        [this](const uint8_t* data, size_t length) { PlaybackPiece(data, length); },
        [this, run](TReadCycle* ending) { PlaybackFinished(ending, run); });
    Thread = thread;
    connect(thread, &QThread::finished, this, [this, thread] {
        if (Thread == thread) Thread = nullptr;
        thread->deleteLater();
    });
    thread->start();
    return true;
}

void ReceiverRun::Pause() {
    if (Now == ActionState::Rec || Now == ActionState::Sync) return;
    SetState(ActionState::Pause);
    if (Thread) Thread->Suspend();
}

void ReceiverRun::EndPlayback() {
    if (Thread) {
        Thread->Resume();
        Thread->Terminate();
    }
    // A playback that read to the end has closed its NMEA file already.
    KeepOldNmeaFile("the playback stopped before the end");
    ReportWatchEvents(true);
    SetState(ActionState::Stop);
}

void ReceiverRun::PlaybackPiece(const uint8_t* data, size_t length) {
    ++HandOverDepth;
    const uint64_t seeks = Seeks;
    Incoming(data, length);
    // After a jump inside the piece the reading goes on from the jump's place.
    if (seeks == Seeks) Offset += length;
    if (Now != ActionState::Stop) emit PlaybackProgress(Offset, Length);
    --HandOverDepth;
}

void ReceiverRun::PlaybackFinished(TReadCycle* thread, uint64_t run) {
    // Only the thread of the run in force may end it: a recording or search started while a
    // stopped playback was still ending is a newer run.
    if (thread != Thread || run != Runs) return;
    // Read to the end with no jump (a jump dropped the file): the new NMEA file is complete.
    Pipe().NmeaFile.CloseNmeaFile();
    ReportNmeaFileFailure();
    Stop();
    emit PlaybackEnded(run);
}

void ReceiverRun::SolutionPacing() {
    if (Now != ActionState::Play) return;
    if (StepMode) {
        Pause();
        return;
    }
    // The receiver's intervals are the schedule on a steady clock, so the time the work took
    // is not added to them. Events are served in steps of at most 100 ms, and a stop, pause or
    // fast play meanwhile ends the wait.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point due =
        Clock::now() + Pace.Next(Pipe().IntervalMs(Use.Protocol), Clock::now());
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
        if (left <= 0 || Now != ActionState::Play) break;
        QThread::msleep(static_cast<unsigned long>(std::min<long long>(left, 100)));
        QCoreApplication::processEvents();
    }
}

QString ReceiverRun::KeepOldNmeaFile(const std::string& why) {
    if (!Pipe().NmeaFile.IsOpen()) return {};
    Pipe().NmeaFile.DiscardNmeaFile();
    const QString name = QString::fromStdString(NmeaFileNameBeside(Use.FileName));
    QString note = QFileInfo::exists(name)
                       ? "NMEA file " + name + " kept: " + QString::fromStdString(why)
                       : "No NMEA file written: " + QString::fromStdString(why);
    emit NmeaFileKept(note);
    return note;
}

QString ReceiverRun::IndexKey(const std::string& path) const {
    const QFileInfo file(QString::fromStdString(path));
    return file.absoluteFilePath() + '|' + QString::number(file.size()) + '|' +
           file.lastModified().toString(Qt::ISODateWithMs) + '|' + QString::number(Use.Protocol);
}

bool ReceiverRun::IndexHolds(const std::string& path) const {
    return Indexer && !IndexedKey.isEmpty() && IndexedKey == IndexKey(path);
}

void ReceiverRun::StartIndex() {
    // The same file unchanged keeps its index: a 2 GiB recording is read once.
    Offset = 0;
    if (IndexHolds(Use.FileName)) {
        emit IndexChanged(false);
        return;
    }
    Indexer.reset();
    IndexedKey = IndexKey(Use.FileName);
    const QFileInfo file(QString::fromStdString(Use.FileName));
    Indexer = std::make_unique<SeekIndexer>(file.absoluteFilePath().toStdString(), Use.Protocol);
    emit IndexChanged(true);
    connect(
        Indexer.get(), &SeekIndexer::Progressed, this, [this] { emit IndexChanged(false); },
        Qt::QueuedConnection);
    Indexer->start(QThread::LowPriority);
}

bool ReceiverRun::JumpTo(double timeS, bool keepAccumulating) {
    if (!Indexer) return false;
    if (!Reviewing()) {
        // From STOP with the recording of the index: it starts, paused, and goes there.
        if (!(Now == ActionState::Stop && IndexHolds(Use.FileName))) return false;
        if (!Play(true) || !Reviewing()) return false;
        Pause();
    }
    const std::optional<SeekPoint> point = Indexer->Find(timeS);
    if (!point) return false;
    Thread->Seek(static_cast<int64_t>(point->Offset));
    ++Seeks;
    CutChunk();
    Offset = point->Offset;
    if (keepAccumulating) Pipe().ResetDecoders();
    emit Jumped(keepAccumulating, point->TimeS);
    // The NMEA file beside binary data is the recording's solutions in order; a jump would
    // leave a gap or repeat epochs in it, so the one there, complete, is kept instead.
    if (const QString note = KeepOldNmeaFile("the review jumped"); !note.isEmpty()) emit Info(note);
    Pace.Restart(std::chrono::steady_clock::now());
    return true;
}

} // namespace veltrano
