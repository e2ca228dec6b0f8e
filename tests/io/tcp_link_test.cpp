// TcpLink against a QTcpServer on 127.0.0.1 and against veltrano-sim: connect, send, receive
// in pieces of at most 4096 bytes, failed connects, and a server that closes the connection.
#include "io/tcp_link.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/protocols/binr_command_id.h"
#include "core/protocols/binr_decoder.h"
#include "core/protocols/frame_builder.h"
#include "link_test_support.h"
#include "tools/sim/sim_process.h"

namespace veltrano {
namespace {

using test::ChunkRecorder;
using test::Pattern;
using test::WaitUntil;

constexpr int kFastPollMs = 10;

LinkSettings To(const std::string& host, const std::string& port) {
    LinkSettings settings;
    settings.PortName = "TCP";
    settings.TcpHost = host;
    settings.TcpPort = port;
    return settings;
}

class TcpLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Server.listen(QHostAddress::LocalHost)); }

    // Connects the link and returns the server's side of the connection.
    QTcpSocket* Connect() {
        if (!Link.Open(To("127.0.0.1", std::to_string(Server.serverPort())))) return nullptr;
        if (!WaitUntil([&] { return Server.hasPendingConnections(); }, 2000)) return nullptr;
        return Server.nextPendingConnection();
    }

    QTcpServer Server;
    ChunkRecorder Received;
    int PeerCloses = 0;
    TcpLink Link{[this](const uint8_t* d, size_t n) { Received(d, n); }, [this] { ++PeerCloses; },
                 kFastPollMs};
};

TEST_F(TcpLinkTest, SendsAndReceivesInPiecesOfAtMost4096Bytes) {
    QTcpSocket* peer = Connect();
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(Link.IsOpen());
    EXPECT_TRUE(Link.Polling());

    const std::vector<uint8_t> command = Pattern(50, 4);
    EXPECT_TRUE(Link.Send(command));
    ASSERT_TRUE(WaitUntil([&] { return peer->bytesAvailable() >= 50; }, 2000));
    const QByteArray heard = peer->readAll();
    EXPECT_EQ(std::vector<uint8_t>(heard.begin(), heard.end()), command);

    const std::vector<uint8_t> stream = Pattern(20000, 5);
    peer->write(reinterpret_cast<const char*>(stream.data()), static_cast<qint64>(stream.size()));
    peer->flush();
    ASSERT_TRUE(WaitUntil([&] { return Received.Bytes.size() >= stream.size(); }, 3000));
    EXPECT_EQ(Received.Bytes, stream);
    EXPECT_GE(Received.Sizes.size(), 5u);
    for (const size_t size : Received.Sizes)
        EXPECT_LE(size, TcpLink::kPollBytes);
    EXPECT_TRUE(Received.AllOnMainThread);
    EXPECT_EQ(PeerCloses, 0);

    Link.Close();
    EXPECT_FALSE(Link.IsOpen());
    EXPECT_FALSE(Link.Polling());
    EXPECT_FALSE(Link.Send(command));
    ASSERT_TRUE(WaitUntil([&] { return peer->state() != QAbstractSocket::ConnectedState; }, 2000));
    EXPECT_EQ(PeerCloses, 0); // our own close is not the peer's
}

// One poll takes what has come, in pieces of at most 4096 bytes: a stream faster than 4096
// bytes a poll is kept up with, instead of waiting in the socket with a growing delay.
TEST_F(TcpLinkTest, OnePollTakesWhatHasComeInPiecesOfAtMost4096Bytes) {
    TcpLink slow([this](const uint8_t* d, size_t n) { Received(d, n); }, {}, 60000);
    ASSERT_TRUE(slow.Open(To("127.0.0.1", std::to_string(Server.serverPort()))));
    ASSERT_TRUE(WaitUntil([&] { return Server.hasPendingConnections(); }, 2000));
    QTcpSocket* peer = Server.nextPendingConnection();
    const std::vector<uint8_t> stream = Pattern(10000, 6);
    peer->write(reinterpret_cast<const char*>(stream.data()), static_cast<qint64>(stream.size()));
    peer->flush();
    test::Spin(200);
    slow.TcpReadTimerTimer();
    EXPECT_EQ(Received.Sizes, (std::vector<size_t>{4096, 4096, 1808}));
    EXPECT_EQ(Received.Bytes, stream);
    // Nothing more came: the next poll hands over nothing.
    slow.TcpReadTimerTimer();
    EXPECT_EQ(Received.Sizes.size(), 3u);
}

TEST_F(TcpLinkTest, ConnectsThroughTheHostName) {
    ASSERT_TRUE(Link.Open(To("localhost", std::to_string(Server.serverPort()))));
    EXPECT_TRUE(Link.IsOpen());
}

TEST_F(TcpLinkTest, FailedConnectsLeaveNothingOpen) {
    const std::string port = std::to_string(Server.serverPort());
    Server.close(); // nobody listens there now: refused
    const struct {
        const char* Legend;
        LinkSettings Settings;
    } kCases[] = {
        {"refused", To("127.0.0.1", port)},
        {"port text not a number", To("127.0.0.1", "80a")},
        {"empty port text", To("127.0.0.1", "")},
        {"port 0", To("127.0.0.1", "0")},
        {"port too large", To("127.0.0.1", "70000")},
        {"empty host", To("", port)},
        {"host that does not resolve", To("no-such-host.invalid", port)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(Link.Open(c.Settings));
        EXPECT_LT(clock.elapsed(), TcpLink::kConnectTimeoutMs + 1000);
        EXPECT_FALSE(Link.IsOpen());
        EXPECT_FALSE(Link.Polling());
    }
    Link.Close();
    Link.Close();
}

// A host that never answers: the connect is given up after the time-out (a documentation
// address that is not routed here either fails at once or times out).
TEST(TcpLinkTimeout, AnUnreachableHostGivesUpWithinTheTimeout) {
    TcpLink link({}, {}, kFastPollMs, 300);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(link.Open(To("192.0.2.1", "9")));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(link.IsOpen());
}

// The server sends its last data and closes: the close is reported once, the link is no longer
// connected, every byte sent before the close is still handed over, and polling ends.
TEST_F(TcpLinkTest, APeerThatClosesIsNoticedAndItsLastDataArrive) {
    QTcpSocket* peer = Connect();
    ASSERT_NE(peer, nullptr);
    const std::vector<uint8_t> last = Pattern(9000, 8);
    peer->write(reinterpret_cast<const char*>(last.data()), static_cast<qint64>(last.size()));
    peer->flush();
    peer->disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return PeerCloses > 0; }, 3000));
    EXPECT_FALSE(Link.IsOpen());
    ASSERT_TRUE(WaitUntil([&] { return Received.Bytes.size() >= last.size(); }, 3000));
    EXPECT_EQ(Received.Bytes, last);
    ASSERT_TRUE(WaitUntil([&] { return !Link.Polling(); }, 1000));
    EXPECT_EQ(PeerCloses, 1);
    EXPECT_FALSE(Link.Send(last));
}

// Against the simulator: the version request goes out over TCP and the answer and the
// receiver's epochs come back and decode cleanly.
TEST(TcpLinkSim, TalksToTheSimulatedReceiver) {
    sim::test::SimProcess sim({"--tcp", "0", "--protocol", "binr", "--rate", "10"});
    const std::string address = sim.NextLine();
    ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u);
    ChunkRecorder received;
    TcpLink link([&](const uint8_t* d, size_t n) { received(d, n); });
    ASSERT_TRUE(link.Open(To("127.0.0.1", address.substr(10))));
    ASSERT_TRUE(link.Send(*BuildBinrFrame(kBinrRequestVersionCommand, Bytes{})));

    auto decoder = std::make_unique<BinrDecoder>();
    std::map<int, int> counts;
    size_t fed = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (; fed < received.Bytes.size(); ++fed) {
                const int code = decoder->FeedByte(received.Bytes[fed]);
                if (code != 0) ++counts[code];
            }
            return counts[0x70] > 0 && counts[0x88] > 2;
        },
        4000));
    EXPECT_EQ(counts.count(-1), 0u);
    for (const size_t size : received.Sizes)
        EXPECT_LE(size, TcpLink::kPollBytes);
    link.Close();
}

} // namespace
} // namespace veltrano
