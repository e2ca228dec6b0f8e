// Test helper: a page as Debian's headless chromium builds it. The event loop keeps running
// while the browser works, so a server in the test's own process can answer it. Chromium may
// reach nothing but this machine.
#pragma once

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>
#include <string>

namespace veltrano::test {

inline constexpr char kChromium[] = "/usr/bin/chromium";

struct BrowserResult {
    std::optional<std::string> Output; // the DOM (or nothing for a screenshot) when it worked
    std::string Reason;                // why not, otherwise
};

// Runs chromium headless on `url` with `extra` arguments and returns its standard output.
inline BrowserResult RunBrowser(const QString& url, const QStringList& extra, int timeoutMs) {
    if (!QFileInfo(kChromium).isExecutable())
        return {std::nullopt,
                std::string(kChromium) + " is not installed (scripts/setup installs it)"};
    const QTemporaryDir profile;
    QStringList arguments = {
        "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
        "--no-default-browser-check", "--disable-extensions", "--disable-sync",
        "--disable-background-networking", "--disable-component-update", "--disable-default-apps",
        "--disable-domain-reliability", "--no-pings", "--disable-breakpad",
        "--password-store=basic", "--use-mock-keychain", "--no-proxy-server",
        // Every name but the test server's resolves to nothing: no traffic leaves the machine.
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
        "--user-data-dir=" + profile.path()};
    arguments += extra;
    arguments << url;
    QProcess browser;
    browser.setProgram(kChromium);
    browser.setArguments(arguments);
    QEventLoop loop;
    QObject::connect(&browser, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&browser, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    browser.start();
    if (!browser.waitForStarted(5000))
        return {std::nullopt, "chromium did not start: " + browser.errorString().toStdString()};
    loop.exec();
    if (browser.state() != QProcess::NotRunning) {
        browser.kill();
        browser.waitForFinished(5000);
        return {std::nullopt,
                "chromium did not finish within " + std::to_string(timeoutMs) + " ms"};
    }
    if (browser.exitStatus() != QProcess::NormalExit || browser.exitCode() != 0)
        return {std::nullopt,
                "chromium failed: " + browser.readAllStandardError().right(2000).toStdString()};
    return {browser.readAllStandardOutput().toStdString(), {}};
}

// The DOM of `url` as text after the page has run for `ms` milliseconds.
inline BrowserResult BrowserDom(const QString& url, int ms) {
    return RunBrowser(url, {"--dump-dom", "--virtual-time-budget=" + QString::number(ms)},
                      ms + 30000);
}

} // namespace veltrano::test
