// The event strip: spans painted by severity, the hovered one's text as a tool tip.
#include "gui/app/event_strip.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "gui/app/stored_watch_events.h"
#include "gui/common/rgb_colour.h"
#include "io/seek_indexer.h"
#include "run/receiver_run.h"

namespace veltrano {

EventStrip::EventStrip(QWidget* parent, ReceiverRun& run, const StoredWatchEvents& stored)
    : QWidget(parent), Run(run), Stored(stored) {
    setObjectName("EventStrip");
    setMouseTracking(true);
    // Each of the three sources rebuilds the spans from scratch: a new index, newly found watch
    // events and a change to the stored events.
    connect(&Run, &ReceiverRun::IndexChanged, this, [this] { Refresh(); });
    connect(&Run, &ReceiverRun::WatchEventsFound, this, [this] { Refresh(); });
    connect(&Stored, &StoredWatchEvents::Changed, this, [this] { Refresh(); });
}

void EventStrip::Refresh() {
    Shown.clear();
    const SeekIndexer* index = Run.Index();
    // With no index, or nothing indexed yet, Shown stays empty and only the dark background is
    // painted.
    const std::optional<SeekIndexer::Span> span = index ? index->Indexed() : std::nullopt;
    if (span)
        Shown = WatchStripSpans(Run.Watch().Events(), Stored.Events(),
                                {.First = span->First, .Last = span->Last, .Dated = span->Dated});
    update();
}

std::pair<int, int> EventStrip::Columns(const WatchStripSpan& span) const {
    // Span ends are scaled by the usable width and kept at least 1. With a width of 210, usable is
    // 200: From 0.25 gives column 55; an instant with To 0.25 still ends at 57.
    const int usable = std::max(1, width() - 2 * kInset);
    const int from = kInset + static_cast<int>(span.From * usable);
    const int to = std::max(from + 2, kInset + static_cast<int>(span.To * usable));
    return {from, to};
}

void EventStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 40, 40));
    for (const WatchStripSpan& span : Shown) {
        const auto [from, to] = Columns(span);
        QColor colour = ToQColor(span.Colour);
        // The stored events lie in the lower half, lighter, those found again over the whole
        // height.
        if (span.Recorded) {
            colour = colour.lighter(140);
            // Starts at half height and takes the rest, so an odd height such as 9 gives y 4 and
            // height 5, reaching the bottom row.
            p.fillRect(QRect(from, height() / 2, to - from, height() - height() / 2), colour);
        } else {
            p.fillRect(QRect(from, 0, to - from, height()), colour);
        }
    }
}

QString EventStrip::TextAt(int x) const {
    QString text;
    for (const WatchStripSpan& span : Shown) {
        const auto [from, to] = Columns(span);
        // One pixel of slack on each side eases hovering a two-pixel span; overlapping spans list
        // all their texts, separated by a blank line.
        if (x < from - 1 || x > to + 1) continue;
        if (!text.isEmpty()) text += "\n\n";
        text += QString::fromStdString(span.Text);
    }
    return text;
}

bool EventStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = TextAt(help->pos().x());
        // Returning true in both cases keeps the default tool tip from showing where there is no
        // span.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace veltrano
