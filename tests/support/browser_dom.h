// Test helper: a page as Debian's headless chromium shows it after it has run for a while in
// real time (WebSocket pushes included), read through the browser's DevTools protocol. The
// event loop keeps running meanwhile, so a server in the test's own process can answer the
// browser. Chromium may reach nothing but this machine. Needs Qt Network and WebSockets.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <functional>
#include <optional>
#include <string>

#include "support/event_wait.h"

namespace veltrano::test {

inline constexpr char kChromium[] = "/usr/bin/chromium";

struct BrowserResult {
    std::optional<std::string> Output; // the DOM, or chromium's output, when it worked
    std::string Reason;                // why not, otherwise
};

namespace browser_detail {

inline QStringList Arguments(const QString& profile) {
    return {
        "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
        "--no-default-browser-check", "--disable-extensions", "--disable-sync",
        "--disable-background-networking", "--disable-component-update", "--disable-default-apps",
        "--disable-domain-reliability", "--no-pings", "--disable-breakpad",
        "--password-store=basic", "--use-mock-keychain", "--no-proxy-server",
        // Every name but the test server's resolves to nothing: no traffic leaves the machine.
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1", "--user-data-dir=" + profile};
}

inline void Finish(QProcess& browser) {
    if (browser.state() == QProcess::NotRunning) return;
    browser.terminate();
    if (!browser.waitForFinished(5000)) {
        browser.kill();
        browser.waitForFinished(5000);
    }
}

} // namespace browser_detail

// The DOM of `url` as HTML text, read through DevTools every 200 ms of real time until
// `ready(dom)` holds. When `timeoutMs` pass first, Output holds the last DOM read and Reason says
// that it never became ready.
inline BrowserResult BrowserDomWhen(const QString& url,
                                    const std::function<bool(const std::string&)>& ready,
                                    int timeoutMs) {
    if (!QFileInfo(kChromium).isExecutable())
        return {std::nullopt,
                std::string(kChromium) + " is not installed (scripts/setup installs it)"};
    const QTemporaryDir profile;
    QProcess browser;
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(kChromium, browser_detail::Arguments(profile.path()) +
                                 QStringList{"--remote-debugging-address=127.0.0.1",
                                             "--remote-debugging-port=0", url});
    if (!browser.waitForStarted(5000))
        return {std::nullopt, "chromium did not start: " + browser.errorString().toStdString()};
    QElapsedTimer clock;
    clock.start();
    BrowserResult result;
    // The port chromium chose, in the first line of this file of its profile.
    QFile portFile(profile.filePath("DevToolsActivePort"));
    int port = 0;
    WaitUntil(
        [&] {
            if (portFile.open(QIODevice::ReadOnly)) {
                port = portFile.readLine().trimmed().toInt();
                portFile.close();
            }
            return port > 0 || browser.state() == QProcess::NotRunning;
        },
        20000);
    QString pageSocket;
    QNetworkAccessManager network;
    while (port > 0 && pageSocket.isEmpty() && clock.elapsed() < 20000) {
        QNetworkReply* reply =
            network.get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/json/list").arg(port))));
        WaitUntil([&] { return reply->isFinished(); }, 5000);
        for (const QJsonValue& target : QJsonDocument::fromJson(reply->readAll()).array())
            if (target["type"] == "page") pageSocket = target["webSocketDebuggerUrl"].toString();
        reply->deleteLater();
        if (pageSocket.isEmpty()) Spin(100);
    }
    QWebSocket devtools;
    if (!pageSocket.isEmpty()) {
        devtools.open(QUrl(pageSocket));
        WaitUntil([&] { return devtools.state() == QAbstractSocket::ConnectedState; }, 5000);
    }
    if (devtools.state() != QAbstractSocket::ConnectedState) {
        result.Reason =
            "chromium's DevTools did not answer: " + browser.readAll().right(2000).toStdString();
        browser_detail::Finish(browser);
        return result;
    }
    int asked = 0, answered = 0;
    std::string dom;
    QObject::connect(&devtools, &QWebSocket::textMessageReceived, [&](const QString& message) {
        const QJsonObject answer = QJsonDocument::fromJson(message.toUtf8()).object();
        if (answer["id"].toInt() != asked) return;
        answered = asked;
        const QJsonValue value = answer["result"]["result"]["value"];
        if (value.isString()) {
            dom = value.toString().toStdString();
            result.Output = dom;
        }
    });
    bool done = false;
    while (!done && clock.elapsed() < timeoutMs) {
        devtools.sendTextMessage(
            QString(R"({"id":%1,"method":"Runtime.evaluate","params":{"expression":)"
                    R"("document.documentElement.outerHTML","returnByValue":true}})")
                .arg(++asked));
        WaitUntil([&] { return answered == asked; }, 5000);
        done = answered == asked && result.Output && ready(dom);
        if (!done) Spin(200);
    }
    if (!done)
        result.Reason = result.Output
                            ? "the page was not ready within " + std::to_string(timeoutMs) + " ms"
                            : "chromium gave no DOM within " + std::to_string(timeoutMs) + " ms";
    devtools.close();
    browser_detail::Finish(browser);
    return result;
}

// The DOM of `url` as HTML text after the page has run for `ms` milliseconds of real time.
inline BrowserResult BrowserDom(const QString& url, int ms) {
    QElapsedTimer clock;
    clock.start();
    return BrowserDomWhen(
        url, [&](const std::string&) { return clock.elapsed() >= ms; }, ms + 30000);
}

} // namespace veltrano::test
