// Helpers of the display tests: waiting on the event loop, running script in a web page.
#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>

#include <functional>
#include <optional>

namespace veltrano::test {

inline constexpr int kDisplayTimeoutMs = 30000;

// The web engine does not start in a process built with the sanitizers.
#ifdef VELTRANO_SANITIZED
inline constexpr bool kWebEngineRuns = false;
#else
inline constexpr bool kWebEngineRuns = true;
#endif

// Runs the event loop until `done` holds or `timeoutMs` passed; returns whether it holds.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = kDisplayTimeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The value of `script` run in `page`; none when the page gave no answer in time.
inline std::optional<QVariant> RunScript(QWebEnginePage& page, const QString& script) {
    std::optional<QVariant> result;
    page.runJavaScript(script, [&](const QVariant& value) { result = value; });
    WaitFor([&] { return result.has_value(); });
    return result;
}

} // namespace veltrano::test
