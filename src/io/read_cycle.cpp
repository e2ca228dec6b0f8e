// Playback loop: small reads at normal pace, 32 KiB reads in 2 KiB pieces at fast pace.
#include "io/read_cycle.h"

#include <QMetaObject>

#include <algorithm>
#include <limits>

namespace veltrano {

namespace {

constexpr size_t kWholeRead = std::numeric_limits<size_t>::max(); // a read as one piece

} // namespace

TReadCycle::TReadCycle(QObject* context, std::unique_ptr<PlaybackFile> file, bool normalPace,
                       PieceHandler piece, FinishedHandler finished)
    : Context(context), File(std::move(file)), Piece(std::move(piece)),
      Finished(std::move(finished)), NormalPace(normalPace) {}

TReadCycle::~TReadCycle() {
    Terminate();
    wait();
}

void TReadCycle::Suspend() {
    QMutexLocker lock(&SuspendMutex);
    Suspended = true;
}

void TReadCycle::Resume() {
    QMutexLocker lock(&SuspendMutex);
    Suspended = false;
    SuspendChanged.wakeAll();
}

void TReadCycle::Terminate() {
    TerminateRequested.store(true);
}

void TReadCycle::Seek(int64_t offset) {
    SeekOffset.store(offset);
    SeekGeneration.fetch_add(1);
}

bool TReadCycle::IsSuspended() {
    QMutexLocker lock(&SuspendMutex);
    return Suspended;
}

void TReadCycle::WaitWhileSuspended() {
    QMutexLocker lock(&SuspendMutex);
    while (Suspended)
        SuspendChanged.wait(&SuspendMutex);
}

void TReadCycle::HandOverPieces(size_t length, size_t pieceSize, uint64_t generation) {
    size_t offset = 0;
    bool last = false;
    while (!last) {
        WaitWhileSuspended();
        // The pieces of a block go over in one synchronous call, each to its own Piece in
        // order: a waking of the main thread per 2 KiB piece cost more than decoding it. A
        // pause taken inside a piece still holds the next one back.
        QMetaObject::invokeMethod(
            Context,
            [&] {
                do {
                    // Seek runs on this same thread, before or inside a piece: the rest of a
                    // block read before it is dropped.
                    if (SeekGeneration.load() != generation) {
                        last = true;
                        return;
                    }
                    const size_t piece = std::min(pieceSize, length - offset);
                    Piece(Buffer.data() + offset, piece);
                    offset += piece;
                    last = piece < pieceSize;
                } while (!last && !IsSuspended());
            },
            Qt::BlockingQueuedConnection);
    }
}

void TReadCycle::run() {
    uint64_t applied = 0;
    for (;;) {
        const uint64_t generation = SeekGeneration.load();
        if (generation != applied) {
            File->Seek(SeekOffset.load());
            applied = generation;
        }
        const bool normal = NormalPace.load();
        const size_t asked = normal ? kNormalRead : kFastRead;
        const size_t got = File->Read(Buffer.data(), asked);
        // At normal pace the read is one piece; at fast pace pieces of 2048 bytes, up to the
        // first shorter one.
        HandOverPieces(got, normal ? kWholeRead : kFastPiece, generation);
        if (TerminateRequested.load()) break;
        if (got < asked) {
            // Paused on the last solution, the play has not ended yet: a jump may still come.
            WaitWhileSuspended();
            if (TerminateRequested.load()) break;
            // The end of the file ends the play, unless a seek has moved the reading since.
            if (SeekGeneration.load() == generation) break;
        }
    }
    msleep(kEndPauseMs);
    File->Close();
    QMetaObject::invokeMethod(
        Context, [this] { Finished(this); }, Qt::BlockingQueuedConnection);
}

} // namespace veltrano
