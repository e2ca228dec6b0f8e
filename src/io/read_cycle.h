// TReadCycle: the thread that plays a recorded file, handing each piece synchronously to the
// main thread as if it had just been received.
#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "io/playback_file.h"

namespace veltrano {

class TReadCycle : public QThread {
    Q_OBJECT

public:
    static constexpr size_t kNormalRead = 10;  // bytes per read at normal pace
    static constexpr size_t kFastRead = 32768; // bytes per read at fast pace
    static constexpr size_t kFastPiece = 2048; // bytes per hand-over at fast pace
    static constexpr unsigned long kEndPauseMs = 200;

    // Piece runs on `context`'s thread for every piece read; Finished runs there once after
    // the file is closed, with this thread. The thread blocks until each call has returned.
    using PieceHandler = std::function<void(const uint8_t* data, size_t length)>;
    using FinishedHandler = std::function<void(TReadCycle* thread)>;

    TReadCycle(QObject* context, std::unique_ptr<PlaybackFile> file, bool normalPace,
               PieceHandler piece, FinishedHandler finished);
    ~TReadCycle() override;

    // Read before each read: a change takes effect with the next read.
    void SetNormalPace(bool normal) { NormalPace.store(normal); }
    bool IsNormalPace() const { return NormalPace.load(); }

    // While suspended nothing further is handed over (checked before every piece).
    void Suspend();
    void Resume();
    // Ends after the read being worked on; a suspended thread must be resumed to end.
    void Terminate();
    // The next read starts at `offset`; nothing read before it is handed over after this
    // call returns, even a block already on its way. A paused thread stays paused.
    void Seek(int64_t offset);

protected:
    void run() override;

private:
    // Hands Buffer's first `length` bytes over in pieces of `pieceSize`, up to the first
    // shorter piece (which may be empty), unless a seek after the read of `generation` makes
    // them stale.
    void HandOverPieces(size_t length, size_t pieceSize, uint64_t generation);
    bool IsSuspended();
    void WaitWhileSuspended();

    QObject* Context;
    std::unique_ptr<PlaybackFile> File;
    PieceHandler Piece;
    FinishedHandler Finished;
    std::atomic<bool> NormalPace;
    std::atomic<bool> TerminateRequested{false};
    // Each seek counts one up; a read belongs to the generation it was made in.
    std::atomic<uint64_t> SeekGeneration{0};
    std::atomic<int64_t> SeekOffset{0};
    QMutex SuspendMutex;
    QWaitCondition SuspendChanged;
    bool Suspended = false; // guarded by SuspendMutex
    std::array<uint8_t, kFastRead> Buffer{};
};

} // namespace veltrano
