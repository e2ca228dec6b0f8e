// The redraw thread: it paces a pass by handing one step at a time to the GUI thread and
// waiting for it. Each step reads the ring there, so the ring itself is never shared.
#include "gui/plot/point_cycle.h"

#include <QMetaObject>
#include <QThread>

#include <utility>

namespace veltrano {

TPointCycle::TPointCycle(const PointBase& base, Callbacks callbacks, int32_t batchPoints)
    : Base(base), Calls(std::move(callbacks)), BatchPoints(batchPoints > 0 ? batchPoints : 1),
      Worker([this] { Run(); }) {}

TPointCycle::~TPointCycle() {
    Stop();
}

void TPointCycle::RequestRedraw() {
    Q_ASSERT(QThread::currentThread() == thread());
    // The cursor is placed by the next step, so that points arriving meanwhile keep their order.
    RestartPending = true;
    if (Running) return;
    {
        std::lock_guard lock(Lock);
        if (Stopping) return;
        Requested = true;
    }
    Running = true;
    Changed.notify_all();
}

void TPointCycle::Stop() {
    Q_ASSERT(QThread::currentThread() == thread());
    {
        std::lock_guard lock(Lock);
        Stopping = true;
    }
    Changed.notify_all();
    if (Worker.joinable()) Worker.join();
    Stopped = true;
    Running = false;
}

void TPointCycle::Run() {
    std::unique_lock lock(Lock);
    for (;;) {
        Changed.wait(lock, [this] { return Requested || Stopping; });
        if (Stopping) return;
        Requested = false;
        do {
            StepDone = false;
            // Queued, not blocking: a step still queued when Stop() comes is dropped with this
            // object instead of holding up the GUI thread that is joining us.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    {
                        std::lock_guard stepLock(Lock);
                        if (Stopping) return;
                    }
                    const bool over = Step();
                    {
                        std::lock_guard stepLock(Lock);
                        StepDone = true;
                        PassOver = over;
                    }
                    Changed.notify_all();
                },
                Qt::QueuedConnection);
            Changed.wait(lock, [this] { return StepDone || Stopping; });
            if (Stopping) return;
        } while (!PassOver);
    }
}

bool TPointCycle::Step() {
    // The bounds are those of this moment, on the thread that alone writes the ring, so a run
    // never reaches past the ring even when it was reallocated since the last step.
    for (int32_t budget = BatchPoints; budget > 0;) {
        if (RestartPending) {
            Cursor.Start(Base);
            RestartPending = false;
        }
        const SlotRange run = Cursor.Next(Base, budget);
        if (run.Count() == 0) break;
        if (Calls.DrawStoredPoints) Calls.DrawStoredPoints(Base.Slots() + run.Begin, run.Count());
        if (Stopped) return false;
        budget -= run.Count();
    }
    if (!Cursor.Done()) return false;
    // Cleared first, so that a request from inside the two calls starts the next pass.
    Running = false;
    if (Calls.FinishRedraw) Calls.FinishRedraw();
    if (Calls.ResumePlayback) Calls.ResumePlayback();
    return true;
}

} // namespace veltrano
