// TAlertsForm: the "ALERTS" window: the interference and integrity events of the run as the
// watch finds them, newest first, beside the events recorded with a played recording.
#pragma once

#include <QLabel>
#include <QTreeWidget>

#include <vector>

#include "core/watch/watch_event.h"
#include "gui/app/frame_form.h"

namespace veltrano {

class TAlertsForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TAlertsForm(Veltrano& owner);

    // Events the watch opened or closed: a new one goes on top, a closed one is shown in place.
    void ShowFound(const std::vector<WatchEvent>& events);
    // A run starts: the played recording's stored events (if any), newest first, in place of
    // all shown before.
    void ShowStored();
    // A new run: nothing listed.
    void Clear();

    enum Column {
        TimeColumn,
        KindColumn,
        SeverityColumn,
        BandColumn,
        SatellitesColumn,
        FiguresColumn,
        SourceColumn,
        ColumnCount
    };

    QTreeWidget* EventList = nullptr;
    QLabel* NoteLabel = nullptr; // the events file's trouble, or how many events there are

private:
    struct Shown {
        WatchEvent Event;
        bool Recorded = false;
    };
    void Fill(QTreeWidgetItem* item, const Shown& shown) const;
    void ShowCount();

    std::vector<Shown> Rows; // as listed: newest first
    QString Trouble;
};

} // namespace veltrano
