// EventStrip: the thin strip under the seek bar of a recording: a coloured span at the time of
// each event, the stored ones and those the watch finds as it plays; hovering shows the event.
#pragma once

#include <QWidget>

#include <vector>

#include "core/watch/watch_strip.h"

namespace veltrano {

class ReceiverRun;
class StoredWatchEvents;

class EventStrip : public QWidget {
    Q_OBJECT

public:
    EventStrip(QWidget* parent, ReceiverRun& run, const StoredWatchEvents& stored);

    // The spans anew from the run's index, its watch and the stored events.
    void Refresh();
    const std::vector<WatchStripSpan>& Spans() const { return Shown; }
    // The text of the span under x (pixels), empty where there is none.
    QString TextAt(int x) const;

    // Pixels left free at each end, where the slider's groove does not reach.
    static constexpr int kInset = 5;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The pixel columns a span covers; at least two wide, so that an instant shows.
    std::pair<int, int> Columns(const WatchStripSpan& span) const;

    ReceiverRun& Run;
    const StoredWatchEvents& Stored;
    std::vector<WatchStripSpan> Shown;
};

} // namespace veltrano
