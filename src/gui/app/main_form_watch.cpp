// Main window: what the watch's events ask of it: the ALERTS window opened, the alarm.
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"

#include <algorithm>

namespace veltrano {

void TMainForm::ConnectWatch() {
    ReceiverRun* run = Owner.Run.get();
    connect(run, &ReceiverRun::RunStarting, this, [this] {
        AlertsOpenedThisRun = false;
        Owner.Pipe.SetWatchEventOpen(false);
    });
    connect(run, &ReceiverRun::WatchEventsFound, this,
            [this](const std::vector<WatchEvent>& events) { WatchEventsFound(events); });
}

void TMainForm::WatchEventsFound(const std::vector<WatchEvent>& events) {
    if (events.empty()) return;
    // Once a run: a user who closes the window again is not pestered by every further event.
    if (Owner.AlertsOpenOnEvent && !AlertsOpenedThisRun && !AlertsCheckBox->isChecked())
        AlertsCheckBox->setChecked(true);
    AlertsOpenedThisRun = true;
    const std::vector<WatchEvent> all = Owner.Run->Watch().Events();
    Owner.Pipe.SetWatchEventOpen(
        std::any_of(all.begin(), all.end(), [](const WatchEvent& e) { return e.Open(); }));
    const bool severeOpened = std::any_of(events.begin(), events.end(), [](const WatchEvent& e) {
        return e.Open() && e.Severity == WatchSeverity::Severe;
    });
    if (severeOpened && SoundEnabled && Owner.Signal) Owner.Signal(kAlarmHz, kAlarmMs);
}

} // namespace veltrano
