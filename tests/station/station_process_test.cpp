// veltrano-cli station as users meet it: the simulator on a pseudo-terminal, the page in
// Debian's headless chromium, and a real Prometheus scraping /metrics; all on 127.0.0.1 and
// stopped by the test.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "station/station_http_client.h"
#include "support/browser_dom.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;

quint16 FreePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

std::string ElementText(const std::string& dom, const std::string& id) {
    const auto at = dom.find("id=\"" + id + "\"");
    if (at == std::string::npos) return "(no element " + id + ")";
    const auto start = dom.find('>', at) + 1;
    return dom.substr(start, dom.find('<', start) - start);
}

// A Prometheus query's single value, as text; empty when there is none.
std::string PrometheusValue(quint16 port, const QString& query) {
    QUrlQuery q;
    q.addQueryItem("query", query);
    const test::HttpAnswer answer =
        test::Get(QHostAddress::LocalHost, port,
                  "/api/v1/query?" + q.toString(QUrl::FullyEncoded).toLatin1());
    const QJsonArray result =
        QJsonDocument::fromJson(answer.Body).object()["data"].toObject()["result"].toArray();
    if (result.size() != 1) return {};
    return result[0].toObject()["value"].toArray()[1].toString().toStdString();
}

class StationProcessTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        Sim.start(VELTRANO_SIM,
                  {"--pty", "--protocol", "nmea", "--rate", "5", "--track", "circle"});
        ASSERT_TRUE(Sim.waitForReadyRead(5000));
        Device = QString::fromUtf8(Sim.readLine()).trimmed();
        WebPort = FreePort();
        Station.setProcessChannelMode(QProcess::MergedChannels);
        Station.start(VELTRANO_CLI, {"station", "--dir", Folder.path(), "--name", "e2e", "--web",
                                     QString("127.0.0.1:%1").arg(WebPort), Device});
        ASSERT_TRUE(test::WaitUntil([&] { return Output().contains("recording "); }, 15000))
            << Output().toStdString();
    }
    void TearDown() override {
        ::kill(static_cast<pid_t>(Sim.processId()), SIGCONT);
        Station.terminate();
        Station.waitForFinished(5000);
        Sim.terminate();
        Sim.waitForFinished(5000);
    }
    QString Output() {
        Log += QString::fromUtf8(Station.readAll());
        return Log;
    }
    // The station's recording read by `veltrano-cli stats`, as the panels' JSON.
    QJsonObject StatsOfTheRecording() {
        QStringList files;
        for (const auto& e : fs::recursive_directory_iterator(Folder.path().toStdString()))
            if (e.path().extension() == ".nme") files << QString::fromStdString(e.path().string());
        files.sort();
        EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();
        if (files.isEmpty()) return {};
        QProcess stats;
        stats.start(VELTRANO_CLI, {"stats", files.last()});
        stats.waitForFinished(20000);
        return QJsonDocument::fromJson(stats.readAllStandardOutput()).object();
    }
    // The simulator holds its stream: what the station has is all there is.
    void FreezeTheStream() {
        ::kill(static_cast<pid_t>(Sim.processId()), SIGSTOP);
        test::Spin(1500);
    }

    QTemporaryDir Folder;
    QProcess Sim;
    QProcess Station;
    QString Device;
    QString Log;
    quint16 WebPort = 0;
};

// The page in a real browser shows the position of the stream, the one `stats` reads from the
// recording, and follows the stream as it goes on.
TEST_F(StationProcessTest, ThePageInABrowserShowsThePositionStatsReads) {
    const QString url = QString("http://127.0.0.1:%1/").arg(WebPort);
    const test::BrowserResult first = test::BrowserDom(url, 2500);
    if (!first.Output) GTEST_SKIP() << first.Reason;
    const test::BrowserResult second = test::BrowserDom(url, 2500);
    ASSERT_TRUE(second.Output) << second.Reason;
    EXPECT_EQ(ElementText(*second.Output, "connection"), "live");
    EXPECT_EQ(ElementText(*second.Output, "station-name"), "e2e");
    // The receiver's clock moved on between the two looks.
    EXPECT_NE(ElementText(*first.Output, "utc-time"), ElementText(*second.Output, "utc-time"));

    FreezeTheStream();
    const test::BrowserResult still = test::BrowserDom(url, 2000);
    ASSERT_TRUE(still.Output) << still.Reason;
    const QJsonObject position = StatsOfTheRecording()["position"].toObject();
    ASSERT_FALSE(position.isEmpty());
    EXPECT_EQ(ElementText(*still.Output, "latitude"), position["lat"].toString().toStdString());
    EXPECT_EQ(ElementText(*still.Output, "longitude"), position["lon"].toString().toStdString());
    EXPECT_EQ(ElementText(*still.Output, "height"), position["alt"].toString().toStdString());
}

// A real Prometheus scrapes the station: it is up, and the satellites it counts as used are
// the stream's.
TEST_F(StationProcessTest, PrometheusScrapesTheStation) {
    const QString prometheus = QStandardPaths::findExecutable("prometheus");
    if (prometheus.isEmpty()) GTEST_SKIP() << "prometheus is not installed (scripts/setup)";
    const quint16 port = FreePort();
    QFile config(Folder.filePath("prometheus.yml"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QString("global:\n  scrape_interval: 1s\n"
                         "scrape_configs:\n  - job_name: veltrano-station\n"
                         "    static_configs:\n      - targets: ['127.0.0.1:%1']\n")
                     .arg(WebPort)
                     .toUtf8());
    config.close();
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(prometheus, {"--config.file=" + config.fileName(),
                              "--storage.tsdb.path=" + Folder.filePath("tsdb"),
                              QString("--web.listen-address=127.0.0.1:%1").arg(port)});
    ASSERT_TRUE(server.waitForStarted(5000));
    const bool up = test::WaitUntil(
        [&] { return PrometheusValue(port, "up{job=\"veltrano-station\"}") == "1"; }, 20000);
    const std::string connected = PrometheusValue(port, "veltrano_receiver_connected");
    FreezeTheStream();
    // A scrape after the stream stood still.
    test::Spin(2500);
    const std::string used =
        PrometheusValue(port, "sum(veltrano_satellites_used{station=\"e2e\"})");
    server.terminate();
    server.waitForFinished(10000);
    ASSERT_TRUE(up) << server.readAll().toStdString();
    EXPECT_EQ(connected, "1");
    const QJsonArray streamUsed = StatsOfTheRecording()["satellites"].toObject()["used"].toArray();
    ASSERT_GT(streamUsed.size(), 0);
    EXPECT_EQ(used, std::to_string(streamUsed.size()));
}

} // namespace
} // namespace veltrano
