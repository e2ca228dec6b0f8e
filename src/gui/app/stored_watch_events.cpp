// The events file of a played recording, read as its playback starts.
#include "gui/app/stored_watch_events.h"

#include <QFile>

#include "core/watch/watch_event_read.h"
#include "run/receiver_run.h"
#include "run/run_watch.h"

namespace veltrano {

namespace {

// An events file holds a line or two per event; anything this large is not one.
constexpr qint64 kMaxEventsFileBytes = 64 * 1024 * 1024;

} // namespace

// RunStarting passes the state the run is entering. Only Play and Ff read the events file beside
// run.Use.FileName; every other state clears what was stored. The `this` context ends the
// connection when this object goes.
StoredWatchEvents::StoredWatchEvents(ReceiverRun& run, QObject* parent) : QObject(parent) {
    connect(&run, &ReceiverRun::RunStarting, this, [this, &run](ActionState state) {
        if (state == ActionState::Play || state == ActionState::Ff)
            LoadBeside(run.Use.FileName);
        else
            Clear();
    });
}

void StoredWatchEvents::Clear() {
    Stored.clear();
    Trouble.clear();
    emit Changed();
}

void StoredWatchEvents::LoadBeside(const std::string& recordFile) {
    // Both are emptied first, so a missing, oversized or unopenable file leaves nothing from the
    // last playback. Changed is still emitted at the end on every path.
    Stored.clear();
    Trouble.clear();
    QFile file(QString::fromStdString(EventsFileNameBeside(recordFile)));
    if (file.exists()) {
        // The size is checked before opening, so an oversized file is never read into memory.
        if (file.size() > kMaxEventsFileBytes) {
            Trouble = QString("%1 is too large to be an events file; its events are not shown")
                          .arg(file.fileName());
        } else if (!file.open(QIODevice::ReadOnly)) {
            Trouble = QString("%1: %2").arg(file.fileName(), file.errorString());
        } else {
            const QByteArray text = file.readAll();
            // The view over `text` is valid only while `text` lives, which covers this call.
            WatchEventsRead read = ReadWatchEvents(std::string_view(text.data(), text.size()));
            Stored = std::move(read.Events);
            // Events from the good lines are kept even when some lines fail. Trouble gives the
            // count and the first error.
            if (read.BadLines)
                Trouble = QString("%1: %2 bad line(s) skipped, %3")
                              .arg(file.fileName())
                              .arg(read.BadLines)
                              .arg(QString::fromStdString(read.FirstError));
        }
    }
    emit Changed();
}

} // namespace veltrano
