// The timer window: layout, masked edits, the once-a-second tick and its minute tests.
#include "gui/app/timer_form.h"

#include <QPainter>
#include <QPainterPath>

#include "gui/app/button_glyphs.h"
#include "gui/app/veltrano.h"

namespace veltrano {

namespace {

// Two digits, a colon, two digits; two digits, a point, two digits, a point, four digits. The
// literals stay in the text and "_" marks an empty place.
const char* const kTimeMask = "99:99;_";
const char* const kDateMask = "99.99.9999;_";

} // namespace

TTimerForm::TTimerForm(Veltrano& owner)
    : TFrameForm(owner, "TimerForm", "TIMER", QSize(196, 71), Kind::Docked) {
    QFont bold = font();
    bold.setBold(true);
    auto label = [this](const char* name, const char* text, QRect geometry) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(geometry);
        return l;
    };
    // The edits start empty; the input mask shows "_" in each empty place until something is
    // typed.
    auto edit = [this, &bold](const char* name, const char* mask, QRect geometry) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(geometry);
        e->setFrame(false);
        e->setFont(bold);
        e->setTextMargins(0, 0, 0, 0);
        e->setInputMask(mask);
        return e;
    };
    // The clock labels are right-aligned and bold. Their placeholder texts are replaced by the
    // tick at construction.
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    Label11 = label("Label11", "Now:", QRect(4, 20, 28, 13));
    TimeLabel = label("TimeLabel", "00:00:00", QRect(33, 20, 51, 13));
    TimeLabel->setAlignment(right);
    TimeLabel->setFont(bold);
    DateLabel = label("DateLabel", "00.00.0000", QRect(91, 20, 65, 13));
    DateLabel->setAlignment(right);
    DateLabel->setFont(bold);
    Label1 = label("Label1", "Start:", QRect(4, 40, 28, 13));
    StartTimeEdit = edit("StartTimeEdit", kTimeMask, QRect(32, 40, 38, 13));
    StartDateEdit = edit("StartDateEdit", kDateMask, QRect(90, 40, 71, 13));
    Label2 = label("Label2", "Stop:", QRect(4, 52, 28, 13));
    StopTimeEdit = edit("StopTimeEdit", kTimeMask, QRect(32, 52, 38, 13));
    StopDateEdit = edit("StopDateEdit", kDateMask, QRect(90, 52, 71, 13));

    // `accept` picks the glyph: true for the accept button, false for the cancel one.
    auto button = [this](const char* name, int y, bool accept) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setGeometry(170, y, 23, 22);
        b->setAutoRaise(true);
        b->setIcon(ChoiceGlyph(accept));
        b->setIconSize(QSize(16, 16));
        return b;
    };
    onButton = button("onButton", 22, true);
    offButton = button("offButton", 44, false);
    connect(onButton, &QToolButton::clicked, this, [this] { onButtonClick(); });
    connect(offButton, &QToolButton::clicked, this, [this] { offButtonClick(); });

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    // The timer is started here and ticks every 1000 ms whether the window is shown or not. That
    // lets an armed schedule start and stop a recording while the window is closed.
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    Timer->start();
    // Read the clock once now, so a window opened within the first second shows today.
    TimerTimer();
}

void TTimerForm::showEvent(QShowEvent* event) {
    TFrameForm::showEvent(event);
    FormShow();
}

void TTimerForm::FormShow() {
    // The typed text is read first so PrepareEdits works from what is there. The edits are then
    // rewritten with whatever the schedule left in its fields.
    ReadEdits();
    Schedule.PrepareEdits();
    WriteEdits();
}

void TTimerForm::onButtonClick() {
    // The edits are read again so the schedule arms with the text as it is now, not as the last
    // tick read it up to a second ago.
    ReadEdits();
    Schedule.Arm();
    close();
}

void TTimerForm::offButtonClick() {
    // The edits are not read here; disarming needs nothing from them.
    Schedule.Disarm();
    close();
}

void TTimerForm::TimerTimer() {
    // The edits are read on every tick, so a change typed while armed is used from the next tick
    // on.
    ReadEdits();
    // Owner.Clock can be replaced, which is how tests fix the time the tick sees.
    const TimerTick tick = Schedule.Tick(Owner.Clock());
    TimeLabel->setText(QString::fromStdString(tick.TimeText));
    DateLabel->setText(QString::fromStdString(tick.DateText));
    // Start is handled before stop. If one tick reports both, the run is started and then stopped
    // in that order.
    if (tick.Start) Owner.Run->StartByTimer();
    if (tick.Stop) {
        Owner.Run->StopByTimer();
        // Disarming follows the stop so the stop does not fire again on later ticks. Stopped comes
        // after it, so listeners already see Armed() as false.
        Disarm();
        emit Stopped();
    }
}

// The edits as shown, with "_" in the empty places, which the minute tests read by position.
void TTimerForm::ReadEdits() {
    // displayText keeps the "_" blanks; for example an edit half-filled as "1_:30" still has its
    // colon at index 2.
    Schedule.StartTime = StartTimeEdit->displayText().toStdString();
    Schedule.StartDate = StartDateEdit->displayText().toStdString();
    Schedule.StopTime = StopTimeEdit->displayText().toStdString();
    Schedule.StopDate = StopDateEdit->displayText().toStdString();
}

void TTimerForm::WriteEdits() {
    StartTimeEdit->setText(QString::fromStdString(Schedule.StartTime));
    StartDateEdit->setText(QString::fromStdString(Schedule.StartDate));
    StopTimeEdit->setText(QString::fromStdString(Schedule.StopTime));
    StopDateEdit->setText(QString::fromStdString(Schedule.StopDate));
}

} // namespace veltrano
