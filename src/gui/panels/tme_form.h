// TTME_Form: the time mark event statistic window.
#pragma once

#include <QChartView>
#include <QLabel>
#include <QList>
#include <QPointF>
#include <QPushButton>
#include <QScatterSeries>
#include <QTimer>
#include <QValueAxis>

#include "gui/app/frame_form.h"

namespace veltrano {

class TTME_Form : public TFrameForm {
    Q_OBJECT

public:
    explicit TTME_Form(Veltrano& owner);

    // The pipeline's time-mark labels now, and its points on the chart soon (a new point came
    // when the event followed the one before).
    void ShowTimeMark();
    // Forgets all events and removes the points; the labels keep their texts.
    void Button_ClearStatisticClick();
    // Marks the window as opened, so that the next sentences do not open it again.
    void FormShow();

    // New points reach the chart together, kPendingMs after the first of them (or at once with
    // ShowPendingPoints): laying out and painting thousands of points for each event would
    // stall a fast playback.
    void ShowPendingPoints();
    bool HasPendingPoints() const { return PointsTimer->isActive(); }

    static constexpr int kPendingMs = 100; // plenty for a chart that gains a point a second

    QLabel* Label_Counter = nullptr;
    QLabel* Label_Time = nullptr;
    QLabel* Label_Delta = nullptr;
    QLabel* Label_deltaMin = nullptr;
    QLabel* Label_deltaMax = nullptr;
    QLabel* Label_PeakToPeak = nullptr;
    QPushButton* Button_ClearStatistic = nullptr;
    QChartView* Chart_TME = nullptr;
    QScatterSeries* Series_TME = nullptr; // x event counter, y deviation from 1 s in ns
    QValueAxis* AxisX = nullptr;
    QValueAxis* AxisY = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FitAxes();

    QTimer* PointsTimer = nullptr;
};

} // namespace veltrano
