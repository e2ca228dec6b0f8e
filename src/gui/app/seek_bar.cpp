// SeekBar: a slider in tenths of a second from the first indexed solution.
#include "gui/app/seek_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>

#include "core/review/seek_index.h"
#include "core/review/utc_time.h"

namespace veltrano {

SeekSlider::SeekSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    // Strong focus lets the slider take the keyboard from a click or Tab, which the arrow and page
    // keys need.
    setFocusPolicy(Qt::StrongFocus);
}

void SeekSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        if (!handle.contains(event->position().toPoint())) {
            // Half the handle's width is taken off so the handle's centre lands under the click.
            // For example, a width of 200, a handle 20 wide and a click at x 110 give position 100
            // over 180 pixels; on a range of 0 to 600 that is about 333.
            const int x = static_cast<int>(event->position().x()) - handle.width() / 2;
            setValue(
                QStyle::sliderValueFromPosition(minimum(), maximum(), x, width() - handle.width()));
        }
    }
    // The base handler still gets the press; the handle now lies under the pointer, so a drag can
    // follow.
    QSlider::mousePressEvent(event);
}

void SeekSlider::keyPressEvent(QKeyEvent* event) {
    if ((event->modifiers() & Qt::ShiftModifier) &&
        (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // Shift with an arrow moves one page (600 steps, one minute) and consumes the key; the
        // slider clamps the value to its range.
        setValue(value() + (event->key() == Qt::Key_Left ? -pageStep() : pageStep()));
        return;
    }
    QSlider::keyPressEvent(event);
}

SeekBar::SeekBar(QWidget* parent) : QFrame(parent) {
    setObjectName("SeekBar");
    Slider = new SeekSlider(this);
    Slider->setObjectName("SeekSlider");
    // At 10 steps a second, a single step of 10 is one second and a page of 600 is one minute.
    Slider->setSingleStep(kStepsPerSecond);
    Slider->setPageStep(60 * kStepsPerSecond);
    Slider->setToolTip("Playback position: click or drag to jump; arrow keys: 1 s; Page Up/Down "
                       "or Shift+arrow: 1 min");
    TimeLabel = new QLabel(this);
    TimeLabel->setObjectName("SeekTimeLabel");
    TimeLabel->setAlignment(Qt::AlignCenter);
    QFont small = TimeLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    TimeLabel->setFont(small);
    KeepBox = new QCheckBox("keep", this);
    KeepBox->setObjectName("SeekKeepCheckBox");
    KeepBox->setToolTip("Keep the statistic and the panels accumulating across a jump; "
                        "unticked, they start fresh where the jump lands");
    Settle.setSingleShot(true);
    Settle.setInterval(kSettleMs);
    // The single-shot timer seeks once, kSettleMs after the last key or click.
    connect(&Settle, &QTimer::timeout, this, [this] { emit SeekRequested(HandleTime()); });
    connect(Slider, &QSlider::valueChanged, this, [this] { Moved(); });
    connect(Slider, &QSlider::sliderReleased, this, [this] {
        // A release cancels any pending settle and seeks at once, so a drag gives exactly one
        // request.
        Settle.stop();
        emit SeekRequested(HandleTime());
    });
    // The bar starts empty and disabled until SetSpan.
    Clear();
}

void SeekBar::Clear() {
    HasSpan = false;
    // Updating brackets setRange, so the value change caused by the new range does not start the
    // settle timer.
    Updating = true;
    Slider->setRange(0, 0);
    Updating = false;
    TimeLabel->setText("--:--:--");
    SetActive(false);
}

void SeekBar::SetActive(bool active) {
    // The slider is enabled only when the bar is active and also has a span.
    Slider->setEnabled(active && HasSpan);
    // Going inactive drops any jump still waiting to settle.
    if (!active) Settle.stop();
}

void SeekBar::SetSpan(double first, double last, bool dated, int percent) {
    // The handle keeps its time as the span grows; a new recording starts at its start.
    const double current = HasSpan ? HandleTime() : first;
    First = first;
    Last = last;
    Dated = dated;
    Percent = percent;
    HasSpan = true;
    Updating = true;
    // The span is converted to tenths of a second: a first of 100 and a last of 160.25 give
    // lround(602.5), a maximum of 603.
    Slider->setRange(0, static_cast<int>(std::lround((last - first) * kStepsPerSecond)));
    Slider->setValue(static_cast<int>(std::lround((current - first) * kStepsPerSecond)));
    Updating = false;
    ShowTime();
}

void SeekBar::SetCurrent(double timeS) {
    // Playback updates are skipped while the user holds the handle or a jump is settling, so they
    // do not pull the handle back.
    if (!HasSpan || Slider->isSliderDown() || Settle.isActive()) return;
    Updating = true;
    Slider->setValue(static_cast<int>(std::lround((timeS - First) * kStepsPerSecond)));
    Updating = false;
    ShowTime();
}

double SeekBar::HandleTime() const {
    // This reverses the mapping in SetSpan: a value of 603 with a First of 100 gives 160.3.
    return First + static_cast<double>(Slider->value()) / kStepsPerSecond;
}

void SeekBar::Moved() {
    ShowTime();
    // Dragging jumps once at the release; keys and clicks once they settle.
    if (!Updating && !Slider->isSliderDown()) Settle.start();
}

void SeekBar::ShowTime() {
    if (!HasSpan) return;
    const auto iso = [this](double t) {
        return QString::fromStdString(IsoTimeText(SolutionTime{true, Dated, t}, 0));
    };
    QString text;
    // 86400 seconds is one day; spans that long show the date.
    if (Dated && Last - First >= 86400) {
        // Over days the date counts: the time played with it, the span in the tooltip.
        const QString now = iso(HandleTime());
        // In an ISO 8601 text, characters 5–9 hold the month and day and characters 11–18 hold the
        // time of day.
        text = now.mid(5, 5) + " " + now.mid(11, 8);
        TimeLabel->setToolTip("From " + iso(First) + " to " + iso(Last));
    } else {
        text = QString::fromStdString(SeekTimeText(HandleTime(), Dated));
        // The total is shown only once the index is complete; until then Last is only how far the
        // index has reached.
        if (Percent >= 100) text += " / " + QString::fromStdString(SeekTimeText(Last, Dated));
        TimeLabel->setToolTip(Dated ? "From " + iso(First) + " to " + iso(Last) : QString());
    }
    if (Percent < 100) {
        // The index's progress where it fits; the tooltip says it always.
        const QString index = QString(" (index %1%)").arg(Percent);
        const QString fuller = text + index;
        const int room = TimeLabel->contentsRect().width();
        // The suffix is measured against the label's current content width and left out when it
        // does not fit.
        if (TimeLabel->fontMetrics().horizontalAdvance(fuller) <= room) text = fuller;
        // The index line is appended to any existing tooltip, on a new line only when the tooltip
        // already had text.
        TimeLabel->setToolTip(TimeLabel->toolTip() + (TimeLabel->toolTip().isEmpty() ? "" : "\n") +
                              "index " + QString::number(Percent) + "%");
    }
    TimeLabel->setText(text);
}

} // namespace veltrano
