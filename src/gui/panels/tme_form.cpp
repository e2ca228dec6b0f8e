// TTME_Form: the labels of the interval statistic and the chart of the intervals' deviations.
#include "gui/panels/tme_form.h"

#include <QShowEvent>

#include <algorithm>
#include <cmath>

#include "gui/app/veltrano.h"
#include "gui/panels/dialog_helpers.h"

namespace veltrano {

namespace {

// Green, the colour of every marker; the border is made transparent below, so each point is a
// plain 2-pixel square.
const QColor kPointColour(0, 128, 0);
// Each left value label runs from its x of 80 to 4 pixels short of the right-hand captions at 246,
// so 162 pixels; the right ones run from 336 to 4 short of the button at 465, so 125.
constexpr int kLeftValueWidth = 246 - 80 - 4;
constexpr int kRightValueWidth = 465 - 336 - 4;

void SetText(QLabel* label, const std::string& text) {
    label->setText(QString::fromStdString(text));
}

// A round tick spacing (1, 2 or 5 times a power of ten) that gives about five ticks over
// `span`.
double TickStep(double span) {
    // Worked: a span of 208 gives a raw step of 41.6 and a power of 10; 10 and 20 are below 41.6,
    // so 50 is returned. A raw step of 7.4 exceeds all three factors of power 1 and gets 10.
    const double raw = span / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power) return factor * power;
    }
    return 10 * power;
}

// An axis range around [low, high] with a fiftieth of the span beyond each end, so that the
// outermost points are drawn whole (a single value gets a span of 2 around it), and ticks at
// round values within it.
void SetRange(QValueAxis* axis, double low, double high) {
    // Example: deviations from -120 to 80 give a margin of 4, a range of -124 to 84 and ticks
    // every 50 from the anchor at 0; equal ends of 5 give 4 to 6 with ticks every 0.5.
    const double margin = high > low ? (high - low) / 50 : 1.0;
    axis->setRange(low - margin, high + margin);
    axis->setTickAnchor(0);
    axis->setTickInterval(TickStep(high - low + 2 * margin));
}

} // namespace

TTME_Form::TTME_Form(Veltrano& owner)
    : TFrameForm(owner, "TME_Form", "Time Mark Event Statistic", QSize(596, 233), Kind::Dialog) {
    struct Cell {
        const char* Caption;
        const char* Name;
        QPoint CaptionAt;
        QPoint ValueAt;
        int Width;
        QLabel** Value;
    };
    const Cell cells[] = {
        {"Counter", "Label_Counter", {6, 8}, {80, 8}, kLeftValueWidth, &Label_Counter},
        {"Time", "Label_Time", {6, 32}, {80, 32}, kLeftValueWidth, &Label_Time},
        {"Delta", "Label_Delta", {6, 56}, {80, 56}, kLeftValueWidth, &Label_Delta},
        {"Delta min", "Label_deltaMin", {246, 8}, {336, 8}, kRightValueWidth, &Label_deltaMin},
        {"Delta max", "Label_deltaMax", {246, 32}, {336, 32}, kRightValueWidth, &Label_deltaMax},
        {"P - P", "Label_PeakToPeak", {246, 56}, {336, 56}, kRightValueWidth, &Label_PeakToPeak},
    };
    for (const Cell& c : cells) {
        // Captions get no object name; only the value labels are named and stored in the members
        // the table points to.
        DialogLabel(this, "", c.Caption, c.CaptionAt);
        *c.Value = DialogLabel(this, c.Name, "N/A", c.ValueAt, c.Width);
    }

    Button_ClearStatistic = new QPushButton("Clear Statistic", this);
    Button_ClearStatistic->setObjectName("Button_ClearStatistic");
    Button_ClearStatistic->setGeometry(465, 47, 123, 25);
    connect(Button_ClearStatistic, &QPushButton::clicked, this,
            [this] { Button_ClearStatisticClick(); });

    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 2, 2, 0));
    chart->setBackgroundRoundness(0);
    Series_TME = new QScatterSeries();
    Series_TME->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    Series_TME->setMarkerSize(2);
    Series_TME->setColor(kPointColour);
    Series_TME->setBorderColor(Qt::transparent);
    chart->addSeries(Series_TME);
    AxisX = new QValueAxis();
    AxisY = new QValueAxis();
    AxisX->setLabelFormat("%.10g"); // whole counters in full
    AxisY->setLabelFormat("%g");
    for (QValueAxis* axis : {AxisX, AxisY}) {
        axis->setLabelsFont(font());
        axis->setTickType(QValueAxis::TicksDynamic);
    }
    chart->addAxis(AxisX, Qt::AlignBottom);
    chart->addAxis(AxisY, Qt::AlignLeft);
    Series_TME->attachAxis(AxisX);
    Series_TME->attachAxis(AxisY);
    Chart_TME = new QChartView(chart, this);
    Chart_TME->setObjectName("Chart_TME");
    Chart_TME->setGeometry(6, 78, 582, 149);

    PointsTimer = new QTimer(this);
    PointsTimer->setSingleShot(true);
    PointsTimer->setInterval(kPendingMs);
    connect(PointsTimer, &QTimer::timeout, this, [this] { ShowPendingPoints(); });
}

void TTME_Form::ShowTimeMark() {
    const TimeMarkTexts& t = Owner.Pipe.TimeMarks().Texts;
    // Started only when idle, so the first new point sets the deadline and later ones within
    // kPendingMs do not push it back.
    if (t.Point && !PointsTimer->isActive()) PointsTimer->start();
    // The delta is optional; without it the label keeps its previous text.
    if (t.Delta) SetText(Label_Delta, *t.Delta);
    SetText(Label_Counter, t.Counter);
    SetText(Label_Time, t.Time);
    SetText(Label_deltaMin, t.DeltaMin);
    SetText(Label_deltaMax, t.DeltaMax);
    SetText(Label_PeakToPeak, t.PeakToPeak);
}

void TTME_Form::ShowPendingPoints() {
    // Stopped first, so a direct call cancels the pending timeout and the same points are not put
    // on the chart twice.
    PointsTimer->stop();
    const std::deque<TimeMarkPoint>& points = Owner.Pipe.TimeMarks().Points;
    QList<QPointF> shown;
    shown.reserve(static_cast<qsizetype>(points.size()));
    for (const TimeMarkPoint& p : points)
        shown.append(QPointF(p.Counter, p.DeviationNs));
    // The whole series is rebuilt from the pipeline's deque, so the chart shows exactly the points
    // held there now.
    Series_TME->replace(shown);
    FitAxes();
}

void TTME_Form::FitAxes() {
    const std::deque<TimeMarkPoint>& points = Owner.Pipe.TimeMarks().Points;
    // With no points the axes keep their last ranges.
    if (points.empty()) return;
    const auto [low, high] = std::minmax_element(
        points.begin(), points.end(), [](const TimeMarkPoint& a, const TimeMarkPoint& b) {
            return a.DeviationNs < b.DeviationNs;
        });
    // The x range runs from the first to the last stored point's counter, the y range from the
    // smallest to the largest deviation.
    SetRange(AxisX, points.front().Counter, points.back().Counter);
    SetRange(AxisY, low->DeviationNs, high->DeviationNs);
}

void TTME_Form::Button_ClearStatisticClick() {
    Owner.Pipe.ClearTimeMarks();
    // Stopping the timer keeps a pending update from redrawing; the axes keep their ranges until
    // new points arrive.
    PointsTimer->stop();
    Series_TME->clear();
}

void TTME_Form::showEvent(QShowEvent* event) {
    // A window brought back from the task bar stays where the user left it.
    if (!event->spontaneous() && Owner.MainWindow()) CentreOnWindow(*this, *Owner.MainWindow());
    TFrameForm::showEvent(event);
    // Runs on every show, spontaneous or not, so Tag is set even when the window comes back from
    // the task bar.
    FormShow();
}

void TTME_Form::FormShow() {
    Tag = 1;
}

} // namespace veltrano
