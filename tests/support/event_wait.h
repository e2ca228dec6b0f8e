// Test helper: bounded waits that keep the event loop running, so that sockets, timers and an
// in-process server go on working meanwhile.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace veltrano::test {

// Runs the event loop until `done` or `ms` have passed; returns `done()`.
inline bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

// Runs the event loop for `ms`.
inline void Spin(int ms) {
    WaitUntil([] { return false; }, ms);
}

} // namespace veltrano::test
