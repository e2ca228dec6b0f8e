// TPointCycle: the thread that draws the point base onto the plot again, oldest point first,
// after the plot's picture has been rebuilt; it sleeps between passes.
#pragma once

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "core/plot/point_base.h"
#include "core/plot/redraw_cursor.h"

namespace veltrano {

class TPointCycle : public QObject {
    Q_OBJECT

public:
    // Points drawn per hand-over: one hand-over per point made a pass over a full ring of a
    // million points last many seconds, while a few thousand keep a step short enough for the
    // GUI thread to stay responsive between steps.
    static constexpr int32_t kBatchPoints = 4096;

    // Run on the GUI thread, each while the thread waits for it to return.
    struct Callbacks {
        // Consecutive stored points, oldest first; a pass may hand them over in several calls.
        std::function<void(const PlotPoint* points, int count)> DrawStoredPoints;
        // After the last point of a pass: the labels, the overlays and the picture on screen.
        std::function<void()> FinishRedraw;
        // After FinishRedraw: restart a playback the pass had paused.
        std::function<void()> ResumePlayback;
    };

    // Created on the GUI thread, which alone reads `base` (while a step runs) and runs the
    // callbacks; the thread waits for the first RequestRedraw.
    TPointCycle(const PointBase& base, Callbacks callbacks, int32_t batchPoints = kBatchPoints);
    // Stops the thread. Not from inside one of its callbacks.
    ~TPointCycle() override;

    // Starts a pass. A request while a pass runs starts no second pass: the running one goes
    // back to the oldest point, since the picture it was drawing on has just been rebuilt.
    void RequestRedraw();
    // From the request until FinishRedraw and ResumePlayback have run.
    bool PassRunning() const { return Running; }

    // Wakes and joins the thread; a step it had handed over and that has not run yet is
    // dropped, so the GUI thread never waits for a thread that waits for it. Later requests do
    // nothing.
    void Stop();

private:
    void Run();
    // One hand-over on the GUI thread: up to BatchPoints points; after the last one
    // FinishRedraw and ResumePlayback. True when the pass is over.
    bool Step();

    const PointBase& Base;
    const Callbacks Calls;
    const int32_t BatchPoints;

    // GUI thread only.
    RedrawCursor Cursor;
    bool RestartPending = false; // the cursor goes back to the oldest point before the next run
    bool Running = false;
    bool Stopped = false; // a step interrupted by Stop() from its own callback ends there

    // Shared with the thread.
    std::mutex Lock;
    std::condition_variable Changed;
    bool Requested = false; // a pass is to start
    bool StepDone = false;  // the step handed over has returned
    bool PassOver = false;  // ... and it was the last of its pass
    bool Stopping = false;

    std::thread Worker; // last, so that it starts once everything above exists
};

} // namespace veltrano
