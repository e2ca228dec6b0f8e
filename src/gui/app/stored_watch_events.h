// StoredWatchEvents: the events recorded beside the recording being played
// (`<record file>.events.jsonl`), read when its playback starts, for the windows that show them
// beside those the watch finds again.
#pragma once

#include <QObject>
#include <QString>

#include <string>
#include <vector>

#include "core/watch/watch_event.h"

namespace veltrano {

class ReceiverRun;

class StoredWatchEvents : public QObject {
    Q_OBJECT

public:
    explicit StoredWatchEvents(ReceiverRun& run, QObject* parent = nullptr);

    // Reads the events file beside `recordFile`; none when there is no such file.
    void LoadBeside(const std::string& recordFile);
    void Clear();

    const std::vector<WatchEvent>& Events() const { return Stored; }
    // What went wrong reading the file ("3 bad lines skipped, line 2: ..."); empty when nothing.
    const QString& Problem() const { return Trouble; }

signals:
    // The stored events changed: read anew, or cleared.
    void Changed();

private:
    std::vector<WatchEvent> Stored;
    QString Trouble;
};

} // namespace veltrano
