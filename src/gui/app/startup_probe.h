// StartupProbe: a measuring aid for the start-up benchmark (bench/startup.sh), installed only
// when VELTRANO_STARTUP_PROBE is set: it reports once every window then shown has painted.
#pragma once

#include <QObject>

#include <functional>
#include <unordered_set>

class QWidget;

namespace veltrano {

class StartupProbe : public QObject {
public:
    // `painted` runs once, from the event loop, after the paint that completed the set of shown
    // windows (so that paint is on screen by then).
    explicit StartupProbe(std::function<void()> painted, QObject* parent = nullptr);
    ~StartupProbe() override;

    // VELTRANO_STARTUP_PROBE is set: the program prints the time of the first complete paint
    // to stderr and quits.
    static bool Requested();
    // What the program prints: "startup painted at S" with S the wall-clock time in seconds
    // since the epoch (what a shell reads from $EPOCHREALTIME before it starts the program).
    static void PrintPaintedTime();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool AllShownWindowsPainted() const;

    std::function<void()> Painted;
    std::unordered_set<const QWidget*> PaintedWindows;
    bool Reported = false;
};

} // namespace veltrano
