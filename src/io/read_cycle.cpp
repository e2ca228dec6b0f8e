// Playback loop: small reads at normal pace, 32 KiB reads in 2 KiB pieces at fast pace.
#include "read_cycle.h"

#include <QMetaObject>

#include <algorithm>

namespace veltrano {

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

void TReadCycle::WaitWhileSuspended() {
    QMutexLocker lock(&SuspendMutex);
    while (Suspended)
        SuspendChanged.wait(&SuspendMutex);
}

void TReadCycle::HandOver(const uint8_t* data, size_t length) {
    WaitWhileSuspended();
    QMetaObject::invokeMethod(
        Context, [this, data, length] { Piece(data, length); }, Qt::BlockingQueuedConnection);
}

void TReadCycle::run() {
    for (;;) {
        const bool normal = NormalPace.load();
        const size_t asked = normal ? kNormalRead : kFastRead;
        const size_t got = File->Read(Buffer.data(), asked);
        if (normal) {
            HandOver(Buffer.data(), got);
        } else {
            // Pieces of 2048 bytes; the loop ends with the first shorter piece.
            size_t offset = 0;
            for (;;) {
                const size_t piece = std::min(kFastPiece, got - offset);
                HandOver(Buffer.data() + offset, piece);
                offset += piece;
                if (piece < kFastPiece) break;
            }
        }
        if (TerminateRequested.load() || got < asked) break;
    }
    msleep(kEndPauseMs);
    File->Close();
    QMetaObject::invokeMethod(
        Context, [this] { Finished(this); }, Qt::BlockingQueuedConnection);
}

} // namespace veltrano
