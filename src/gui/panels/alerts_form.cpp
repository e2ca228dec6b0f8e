// The ALERTS window: a row per event, found live or recorded, coloured by severity.
#include "gui/panels/alerts_form.h"

#include <QHeaderView>

#include <algorithm>

#include "core/watch/watch_alert_text.h"
#include "gui/app/stored_watch_events.h"
#include "gui/app/veltrano.h"

namespace veltrano {

namespace {

// The list fills the window from below the title bar to above the note line: 150 - 18 - 20 = 112
// pixels tall. The note's 15 pixels sit at y = 133.
constexpr int kWidth = 854;
constexpr int kHeight = 150;
constexpr int kTitleHeight = 18;

// Turns the core's Rgb into an opaque QColor.
QColor ColourOf(Rgb c) {
    return QColor(c.Red, c.Green, c.Blue);
}

} // namespace

// Wires up three sources. The run's found events update rows in place or add them on top. An
// events-file failure becomes the note's trouble. Any change to the stored events rebuilds the
// whole list from the store.
TAlertsForm::TAlertsForm(Veltrano& owner)
    : TFrameForm(owner, "AlertsForm", "ALERTS", QSize(kWidth, kHeight), Kind::Docked) {
    EventList = new QTreeWidget(this);
    EventList->setObjectName("EventList");
    EventList->setGeometry(2, kTitleHeight + 2, kWidth - 4, kHeight - kTitleHeight - 20);
    EventList->setRootIsDecorated(false);
    EventList->setUniformRowHeights(true);
    EventList->setSelectionMode(QAbstractItemView::SingleSelection);
    EventList->setHeaderLabels(
        {"Time", "Event", "Severity", "Band", "Satellites", "Evidence", "Source"});
    // Needs one width for each of the ColumnCount (7) columns; the last column then stretches to
    // the list's width.
    const int widths[] = {150, 250, 60, 40, 120, 170, 60};
    for (int c = 0; c < ColumnCount; ++c)
        EventList->setColumnWidth(c, widths[c]);
    EventList->header()->setStretchLastSection(true);
    NoteLabel = new QLabel(this);
    NoteLabel->setObjectName("NoteLabel");
    NoteLabel->setGeometry(4, kHeight - 17, kWidth - 8, 15);
    connect(Owner.Run.get(), &ReceiverRun::WatchEventsFound, this,
            [this](const std::vector<WatchEvent>& events) { ShowFound(events); });
    // This trouble stays in the note until ShowStored replaces it with the store's problem or
    // Clear empties it.
    connect(Owner.Run.get(), &ReceiverRun::EventsFileFailed, this, [this](const QString& why) {
        Trouble = "Events file: " + why;
        ShowCount();
    });
    connect(Owner.StoredEvents.get(), &StoredWatchEvents::Changed, this, [this] { ShowStored(); });
    ShowCount();
}

// Rewrites every column of an item, so calling it again on an existing item fully refreshes it.
// Bold is set or cleared on each call, and the background is reset, so an event that has closed
// since the last fill loses its highlight.
void TAlertsForm::Fill(QTreeWidgetItem* item, const Shown& shown) const {
    const WatchAlertRow row = WatchAlertRowOf(shown.Event, shown.Recorded);
    const std::string* texts[] = {&row.Time,       &row.Kind,    &row.Severity, &row.Band,
                                  &row.Satellites, &row.Figures, &row.Source};
    for (int c = 0; c < ColumnCount; ++c)
        item->setText(c, QString::fromStdString(*texts[c]));
    item->setForeground(SeverityColumn, ColourOf(row.SeverityColour));
    QFont bold = item->font(SeverityColumn);
    bold.setBold(shown.Event.Severity == WatchSeverity::Severe);
    item->setFont(SeverityColumn, bold);
    item->setToolTip(KindColumn, QString::fromStdString(WatchEventText(shown.Event)));
    // An event still open stands out until it ends.
    const QColor ground = shown.Event.Open() ? QColor(255, 240, 200) : QColor(Qt::transparent);
    for (int c = 0; c < ColumnCount; ++c)
        item->setBackground(c, ground);
}

// A match is sought only among rows that were not recorded, so a recorded event with the same Id
// is never overwritten. Rows and the list's top-level items keep the same order, so a row's index
// in Rows is also its item index.
void TAlertsForm::ShowFound(const std::vector<WatchEvent>& events) {
    for (const WatchEvent& event : events) {
        const auto same = std::find_if(Rows.begin(), Rows.end(), [&](const Shown& s) {
            return !s.Recorded && s.Event.Id == event.Id;
        });
        if (same != Rows.end()) {
            same->Event = event;
            Fill(EventList->topLevelItem(static_cast<int>(same - Rows.begin())), *same);
            continue;
        }
        // A new event goes at the front of both Rows and the list, which keeps the two in step and
        // the newest first.
        Rows.insert(Rows.begin(), Shown{event, false});
        auto* item = new QTreeWidgetItem;
        Fill(item, Rows.front());
        EventList->insertTopLevelItem(0, item);
    }
    ShowCount();
}

void TAlertsForm::ShowStored() {
    // The stored events change as a run starts: what the run before found goes too.
    Rows.clear();
    EventList->clear();
    std::vector<WatchEvent> stored = Owner.StoredEvents->Events();
    // Sorts newest start first; stable_sort keeps the store's order for events that start in the
    // same second.
    std::stable_sort(stored.begin(), stored.end(), [](const WatchEvent& a, const WatchEvent& b) {
        return a.Start.Seconds > b.Start.Seconds;
    });
    for (const WatchEvent& event : stored) {
        Rows.push_back(Shown{event, true});
        auto* item = new QTreeWidgetItem;
        Fill(item, Rows.back());
        // Appended at the back because the stored events are already sorted newest first.
        EventList->addTopLevelItem(item);
    }
    // Replaces any earlier events-file trouble with the store's own problem, which may be empty.
    Trouble = Owner.StoredEvents->Problem();
    ShowCount();
}

void TAlertsForm::Clear() {
    Rows.clear();
    EventList->clear();
    Trouble.clear();
    ShowCount();
}

// For example, 5 rows, 2 of them recorded and 1 found event still open, give "3 found (1 open), 2
// recorded". Open events are counted only among the found ones. The tooltip holds the trouble
// alone.
void TAlertsForm::ShowCount() {
    const auto recorded =
        std::count_if(Rows.begin(), Rows.end(), [](const Shown& s) { return s.Recorded; });
    const auto open = std::count_if(Rows.begin(), Rows.end(),
                                    [](const Shown& s) { return !s.Recorded && s.Event.Open(); });
    QString text = QString("%1 found (%2 open), %3 recorded")
                       .arg(Rows.size() - recorded)
                       .arg(open)
                       .arg(recorded);
    if (!Trouble.isEmpty()) text += " - " + Trouble;
    NoteLabel->setText(text);
    NoteLabel->setToolTip(Trouble);
}

} // namespace veltrano
