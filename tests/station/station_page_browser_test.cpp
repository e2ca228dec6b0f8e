// The station page in a real browser (Debian's headless chromium): it shows the state it
// loads, follows the WebSocket, and keeps outside text as text.
#include "station/station_web.h"

#include "station/station_fixture.h"
#include "station/station_http_client.h"
#include "support/browser_dom.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// The text of the element with `id` in a DOM dump (its first text, tags inside cut off).
std::string ElementText(const std::string& dom, const std::string& id) {
    const auto at = dom.find("id=\"" + id + "\"");
    if (at == std::string::npos) return "(no element " + id + ")";
    const auto start = dom.find('>', at) + 1;
    return dom.substr(start, dom.find('<', start) - start);
}

class StationPageBrowserTest : public testing::Test {
protected:
    void SetUp() override {
        StationWebSettings settings;
        std::string error;
        ASSERT_TRUE(F.Web->Start(settings, error)) << error;
        Url = QString("http://127.0.0.1:%1/").arg(F.Web->Port());
    }

    test::StationFixture F;
    QString Url;
};

TEST_F(StationPageBrowserTest, ShowsTheStateAndFollowsItsChanges) {
    // The time moves on only once the page follows the WebSocket, so the new value can reach the
    // page by a push alone.
    QElapsedTimer connected;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] {
        if (F.Web->Clients() == 0) return;
        if (!connected.isValid()) connected.start();
        if (connected.elapsed() > 400) F.State.Time = "2026-12-17 12:00:07.00";
    });
    clock.start(50);

    const test::BrowserResult result = test::BrowserDomWhen(
        Url,
        [](const std::string& dom) {
            return ElementText(dom, "utc-time") == "2026-12-17 12:00:07.00";
        },
        20000);
    if (!QFileInfo(test::kChromium).isExecutable()) GTEST_SKIP() << result.Reason;
    ASSERT_TRUE(result.Output) << result.Reason;
    EXPECT_EQ(result.Reason, "");
    const std::string& dom = *result.Output;
    EXPECT_EQ(ElementText(dom, "latitude"), "55\xC2\xB0"
                                            "45'12.3456\" N");
    EXPECT_EQ(ElementText(dom, "station-name"), "roof-north");
    EXPECT_EQ(ElementText(dom, "connection"), "live");
    EXPECT_EQ(ElementText(dom, "utc-time"), "2026-12-17 12:00:07.00");
    EXPECT_EQ(ElementText(dom, "sats-used"), "24");
    EXPECT_EQ(ElementText(dom, "sats-view"), "34");
    EXPECT_EQ(ElementText(dom, "hdop"), "0.71");
    // A log line with markup stays text.
    EXPECT_NE(dom.find("&lt;b&gt;not bold&lt;/b&gt; &amp; \"quoted\""), std::string::npos);
    EXPECT_EQ(dom.find("<b>not bold</b>"), std::string::npos);
    // Each segment of a file's path is encoded on its own.
    EXPECT_NE(dom.find("href=\"/files/2026/12/17/roof-north%200000.nme\""), std::string::npos);
}

TEST_F(StationPageBrowserTest, ALaterLoadShowsTheNewState) {
    const auto live = [](const std::string& dom) {
        return ElementText(dom, "connection") == "live";
    };
    const test::BrowserResult first = test::BrowserDomWhen(Url, live, 20000);
    if (!QFileInfo(test::kChromium).isExecutable()) GTEST_SKIP() << first.Reason;
    ASSERT_TRUE(first.Output) << first.Reason;
    EXPECT_EQ(ElementText(*first.Output, "errors"), "3");
    F.State.Figures.Errors = 17;
    F.State.Figures.Name = "roof-south";
    const test::BrowserResult second = test::BrowserDomWhen(Url, live, 20000);
    ASSERT_TRUE(second.Output) << second.Reason;
    EXPECT_EQ(ElementText(*second.Output, "errors"), "17");
    EXPECT_EQ(ElementText(*second.Output, "station-name"), "roof-south");
}

// Stops the server once the page has followed it for a moment, and starts it again on the same
// port `downMs` later (never when downMs < 0).
class Outage {
public:
    Outage(test::StationFixture& f, int downMs) : F(f), DownMs(downMs) {
        QObject::connect(&Poll, &QTimer::timeout, [this] { Step(); });
        Poll.start(20);
    }
    bool Stopped = false, Restarted = false;

private:
    void Step() {
        if (!Stopped && F.Web->Clients() > 0) {
            if (!Watched.isValid()) Watched.start();
            if (Watched.elapsed() < 300) return;
            Port = F.Web->Port();
            F.Web->Stop();
            Stopped = true;
            Down.start();
        } else if (Stopped && !Restarted && DownMs >= 0 && Down.elapsed() > DownMs) {
            F.State.Time = "2026-12-17 12:00:09.00";
            StationWebSettings settings;
            settings.Port = Port;
            std::string error;
            Restarted = F.Web->Start(settings, error);
            EXPECT_TRUE(Restarted) << error;
        }
    }

    test::StationFixture& F;
    int DownMs;
    QTimer Poll;
    QElapsedTimer Watched, Down;
    quint16 Port = 0;
};

TEST_F(StationPageBrowserTest, ShowsDisconnectedWhileTheServerIsDown) {
    Outage outage(F, -1);
    const test::BrowserResult result = test::BrowserDomWhen(
        Url,
        [&](const std::string& dom) {
            return outage.Stopped && ElementText(dom, "connection") == "disconnected";
        },
        20000);
    if (!QFileInfo(test::kChromium).isExecutable()) GTEST_SKIP() << result.Reason;
    ASSERT_TRUE(result.Output) << result.Reason;
    ASSERT_TRUE(outage.Stopped) << "the page never followed the WebSocket";
    EXPECT_EQ(ElementText(*result.Output, "connection"), "disconnected");
    // What it showed last stays on the page.
    EXPECT_EQ(ElementText(*result.Output, "station-name"), "roof-north");
}

TEST_F(StationPageBrowserTest, FollowsTheServerAgainWhenItIsBack) {
    Outage outage(F, 600);
    const test::BrowserResult result = test::BrowserDomWhen(
        Url,
        [&](const std::string& dom) {
            return outage.Restarted && ElementText(dom, "connection") == "live" &&
                   ElementText(dom, "utc-time") == "2026-12-17 12:00:09.00";
        },
        20000);
    if (!QFileInfo(test::kChromium).isExecutable()) GTEST_SKIP() << result.Reason;
    ASSERT_TRUE(result.Output) << result.Reason;
    ASSERT_TRUE(outage.Restarted);
    EXPECT_EQ(ElementText(*result.Output, "connection"), "live");
    EXPECT_EQ(ElementText(*result.Output, "utc-time"), "2026-12-17 12:00:09.00");
}

} // namespace
} // namespace veltrano
