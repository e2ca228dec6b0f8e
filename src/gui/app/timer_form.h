// TTimerForm: the "TIMER" window, which starts a recording at a set date and minute and stops it
// at another, shown or not.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include "core/app/recording_timer.h"
#include "gui/app/frame_form.h"

namespace veltrano {

class TTimerForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TTimerForm(Veltrano& owner);

    // A disarmed timer fills the edits with the minute and date of the last tick.
    void FormShow();
    // Arm or disarm, then close.
    void onButtonClick();
    void offButtonClick();
    // Once a second: the clock, then the start and stop minute tests while armed.
    void TimerTimer();

    bool Armed() const { return Schedule.Armed(); }
    void Disarm() { Schedule.Disarm(); }

signals:
    // The stop minute came: the recording ended and the timer is off.
    void Stopped();

public:
    QLabel* Label11 = nullptr;
    QLabel* TimeLabel = nullptr;
    QLabel* DateLabel = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* StartTimeEdit = nullptr;
    QLineEdit* StartDateEdit = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* StopTimeEdit = nullptr;
    QLineEdit* StopDateEdit = nullptr;
    QToolButton* onButton = nullptr;
    QToolButton* offButton = nullptr;
    QTimer* Timer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadEdits();
    void WriteEdits();

    RecordingTimer Schedule;
};

} // namespace veltrano
