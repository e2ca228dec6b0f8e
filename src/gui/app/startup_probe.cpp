// StartupProbe: the first paint of every shown window, seen through an application event filter.
#include "gui/app/startup_probe.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace veltrano {

StartupProbe::StartupProbe(std::function<void()> painted, QObject* parent)
    : QObject(parent), Painted(std::move(painted)) {
    // A filter on the application sees the events of every object before they are delivered.
    qApp->installEventFilter(this);
}

StartupProbe::~StartupProbe() {
    // The filter is removed with the probe, so the application never calls a destroyed filter.
    qApp->removeEventFilter(this);
}

bool StartupProbe::Requested() {
    return qEnvironmentVariableIsSet("VELTRANO_STARTUP_PROBE");
}

void StartupProbe::PrintPaintedTime() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Wall-clock seconds are printed with six decimals and flushed, so the line is out before the
    // program quits.
    const double seconds = std::chrono::duration<double>(now).count();
    std::fprintf(stderr, "startup painted at %.6f\n", seconds);
    std::fflush(stderr);
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event) {
    // After the report, and for anything other than a widget's paint, events pass through. The
    // base result is always returned, so no event is swallowed.
    if (Reported || event->type() != QEvent::Paint || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const auto* widget = static_cast<const QWidget*>(watched);
    // Only top-level windows are recorded; a child widget's paint is not counted.
    if (widget->isWindow()) {
        PaintedWindows.insert(widget);
        // The check runs at each window paint, so a window shown after the report is not waited
        // for.
        if (AllShownWindowsPainted()) {
            Reported = true;
            // Queued: the paint in hand, and its children's, reach the screen first.
            QTimer::singleShot(0, this, [this] { Painted(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

bool StartupProbe::AllShownWindowsPainted() const {
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        // Hidden windows do not count; any visible window not yet painted holds the report back.
        if (window->isVisible() && !PaintedWindows.contains(window)) return false;
    }
    return true;
}

} // namespace veltrano
