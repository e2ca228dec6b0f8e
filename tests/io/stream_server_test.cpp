// StreamServer on 127.0.0.1: the stream byte for byte to every client, the client limit, a
// client that never reads, and the caster mode read by our own NTRIP client.
#include "io/stream_server.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "io/ntrip_client.h"
#include "link_test_support.h"
#include "support/resident_memory.h"

namespace veltrano {
namespace {

using test::WaitUntil;

// Connects a fresh socket to the server on localhost and waits up to 3 s for it to reach the
// connected state. EXPECT_TRUE rather than ASSERT_TRUE is used because gtest allows ASSERT_* only
// in functions returning void. On a failed wait the test is marked failed but carries on with the
// unconnected socket.
std::unique_ptr<QTcpSocket> ConnectTo(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(
        WaitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 3000));
    return socket;
}

// Hands the QByteArray's bytes to the server as a pointer and a length. The size cast holds
// because a QByteArray's size is never negative.
void Publish(StreamServer& server, const QByteArray& bytes) {
    server.Publish(reinterpret_cast<const uint8_t*>(bytes.constData()),
                   static_cast<size_t>(bytes.size()));
}

// Default settings. Both clients must be counted by the server before anything is published, so
// neither misses the start of the stream.
TEST(StreamServerTest, EveryClientGetsTheStreamByteForByte) {
    StreamServer server;
    QString error;
    ASSERT_TRUE(server.Listen(StreamServerSettings{}, &error)) << error.toStdString();
    auto a = ConnectTo(server.Port());
    auto b = ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return server.ClientCount() == 2; }, 2000));
    QByteArray sent;
    // The 256 pieces cover every byte value from 0 to 255, so any byte the server altered or
    // dropped would show in the comparison.
    for (int i = 0; i < 256; ++i) {
        const QByteArray piece = QByteArray(1000, static_cast<char>(i)) + "\r\n\x00\xff";
        sent += piece;
        Publish(server, piece);
    }
    QByteArray gotA, gotB;
    // Data arrive over several reads, so each poll appends whatever readAll returns until both
    // clients hold at least as much as was sent.
    ASSERT_TRUE(WaitUntil(
        [&] {
            gotA += a->readAll();
            gotB += b->readAll();
            return gotA.size() >= sent.size() && gotB.size() >= sent.size();
        },
        5000));
    EXPECT_EQ(gotA, sent);
    EXPECT_EQ(gotB, sent);
    // What a client sends stays with the server.
    a->write("$PORZA,0,115200,3*7E\r\n");
    // Destroying the socket closes the connection. The server must notice and count one client.
    a.reset();
    ASSERT_TRUE(WaitUntil([&] { return server.ClientCount() == 1; }, 2000));
}

// With a limit of 10, the eleventh connection is closed by the server. The ten admitted clients
// must still get a one-byte publish.
TEST(StreamServerTest, TheClientBeyondTheLimitIsRefused) {
    StreamServerSettings settings;
    settings.MaxClients = 10;
    StreamServer server;
    ASSERT_TRUE(server.Listen(settings, nullptr));
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 10; ++i)
        clients.push_back(ConnectTo(server.Port()));
    // ConnectTo is not used here because it expects the connected state, which this eleventh
    // socket is meant not to keep.
    clients.push_back(std::make_unique<QTcpSocket>());
    clients[10]->connectToHost(QHostAddress::LocalHost, server.Port());
    ASSERT_TRUE(
        WaitUntil([&] { return clients[10]->state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_EQ(server.ClientCount(), 10);
    Publish(server, "x");
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(WaitUntil([&] { return clients[i]->bytesAvailable() == 1; }, 2000)) << i;
}

// Each client may have 256 KiB waiting. The loop publishes 64 KiB pieces, at most 400 of them (25
// MiB), until the server drops a client. After each piece it waits for the reader to catch up, so
// only the stalled client's backlog grows past the limit.
TEST(StreamServerTest, AClientThatNeverReadsIsDroppedAndTheOthersMissNothing) {
    StreamServerSettings settings;
    settings.ClientBufferBytes = 256 * 1024;
    StreamServer server;
    ASSERT_TRUE(server.Listen(settings, nullptr));
    auto stalled = ConnectTo(server.Port());
    stalled->setReadBufferSize(1); // Qt takes one byte from the system at a time: it stalls
    auto reader = ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return server.ClientCount() == 2; }, 2000));
    QByteArray got, sent;
    for (int i = 0; i < 400 && server.DroppedClients() == 0; ++i) {
        const QByteArray piece(64 * 1024, static_cast<char>('a' + i % 26));
        sent += piece;
        Publish(server, piece);
        // The result is ignored on purpose: a slow round is caught by the wait after the loop,
        // which compares everything sent.
        WaitUntil(
            [&] {
                got += reader->readAll();
                return got.size() == sent.size();
            },
            2000);
    }
    // Exactly one drop, the stalled client, is expected. The reader stays connected and must end
    // with every published byte.
    EXPECT_EQ(server.DroppedClients(), 1u);
    EXPECT_EQ(server.ClientCount(), 1);
    ASSERT_TRUE(WaitUntil(
        [&] {
            got += reader->readAll();
            return got.size() >= sent.size();
        },
        3000));
    EXPECT_EQ(got, sent);
}

// A client that sends without end while it takes the stream: the server drops what it sends as
// it comes, so neither its memory grows nor the client is held back.
TEST(StreamServerTest, WhatAStreamingClientFloodsIsDropped) {
    // A new 1 MiB piece is queued only while less than a piece is still unsent, so the client side
    // never buffers much. The 256 MiB total can only go out if the server keeps reading, and the
    // peak resident memory is sampled on every poll.
    StreamServer server;
    ASSERT_TRUE(server.Listen(StreamServerSettings{}, nullptr));
    auto flooder = ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return server.ClientCount() == 1; }, 2000));
    const QByteArray piece(1024 * 1024, 'G');
    constexpr qint64 kTotal = qint64{256} * 1024 * 1024;
    const long long before = test::ResidentBytes();
    ASSERT_GT(before, 0);
    qint64 written = 0;
    long long most = before;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (written < kTotal && flooder->bytesToWrite() < piece.size())
                written += flooder->write(piece);
            most = std::max(most, test::ResidentBytes());
            return written >= kTotal && flooder->bytesToWrite() == 0;
        },
        60000))
        << "the server stopped reading: " << written / 1024 / 1024 << " MiB sent";
    // Stores the peak growth in KiB as a test property in gtest's result output.
    testing::Test::RecordProperty("grown_kib", std::to_string((most - before) / 1024));
    EXPECT_LT(most - before, 32LL * 1024 * 1024)
        << "resident memory grew by " << (most - before) / 1024 / 1024 << " MiB for "
        << kTotal / 1024 / 1024 << " MiB sent";
    // And it still gets the stream.
    Publish(server, "stream");
    // 6 is the length of "stream". The flooding client must receive exactly the published bytes
    // and none of its own.
    EXPECT_TRUE(WaitUntil([&] { return flooder->bytesAvailable() == 6; }, 2000));
}

// Caster settings for the tests below. The sourcetable test expects mountpoint "BASE" and format
// "NMEA" from them.
StreamServerSettings Caster(const char* user, const char* password) {
    StreamServerSettings settings;
    settings.Caster = CasterSettings{"BASE", user, password, "NMEA"};
    return settings;
}

TEST(StreamServerTest, CasterServesItsMountpointToOurClient) {
    // Each NTRIP version gets its own server and client, so one version's connection cannot affect
    // the other.
    for (const NtripVersion version : {NtripVersion::V1, NtripVersion::V2}) {
        StreamServer server;
        ASSERT_TRUE(server.Listen(Caster("base", "pw"), nullptr));
        NtripClient client;
        QByteArray got;
        QObject::connect(&client, &NtripClient::Data, [&](const QByteArray& data) { got += data; });
        NtripClientSettings s;
        s.Request = {"127.0.0.1", server.Port(), "BASE", "base", "pw", version};
        ASSERT_TRUE(client.Start(s));
        ASSERT_TRUE(
            WaitUntil([&] { return client.Status().Phase == NtripPhase::Connected; }, 3000));
        // The length is passed explicitly because the bytes contain a zero, where a plain C string
        // would end.
        const QByteArray stream("\xd3\x00\x13\x3e\xd7\xd3\x02\x02\x98\x0e\xde\xef\x34\xb4\xbd"
                                "\x62\xac\x09\x41\x98\x6f\x33\x36\x0b\x98",
                                25);
        Publish(server, stream);
        ASSERT_TRUE(WaitUntil([&] { return got.size() >= stream.size(); }, 3000));
        EXPECT_EQ(got, stream);
    }
}

// Connections that never send a request hold no client's place: an authorised client gets in at
// once past more of them than both limits, the idle ones are closed after the request time-out,
// and the client limit counts authorised clients only.
TEST(StreamServerTest, IdleConnectionsKeepNoAuthorisedClientOut) {
    // One client place and a 1.5 s request time-out. Opening MaxPending + 2 silent connections
    // exceeds both limits, and the pending count must settle at MaxPending, not above it.
    StreamServerSettings settings = Caster("base", "pw");
    settings.MaxClients = 1;
    settings.RequestTimeoutMs = 1500;
    StreamServer server;
    ASSERT_TRUE(server.Listen(settings, nullptr));
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < settings.MaxPending + 2; ++i)
        idle.push_back(ConnectTo(server.Port()));
    ASSERT_TRUE(WaitUntil([&] { return server.PendingCount() == settings.MaxPending; }, 2000));

    NtripClient client;
    NtripClientSettings s;
    s.Request = {"127.0.0.1", server.Port(), "BASE", "base", "pw", NtripVersion::V2};
    ASSERT_TRUE(client.Start(s));
    // Only 1 s is allowed for the authorised client to leave the Connecting phase, so the idle
    // connections must not delay it.
    ASSERT_TRUE(WaitUntil([&] { return client.Status().Phase != NtripPhase::Connecting; }, 1000));
    EXPECT_EQ(client.Status().Phase, NtripPhase::Connected) << client.Status().Error;
    EXPECT_EQ(server.ClientCount(), 1);
    EXPECT_LE(server.PendingCount(), settings.MaxPending);

    // A second authorised client is one too many.
    NtripClient second;
    ASSERT_TRUE(second.Start(s));
    // With the single place taken, the second client's error must carry status 503.
    ASSERT_TRUE(WaitUntil([&] { return !second.Status().Error.empty(); }, 3000));
    EXPECT_NE(second.Status().Error.find("503"), std::string::npos) << second.Status().Error;

    // Every idle connection must be closed by the server's request time-out. The authorised client
    // must stay connected and stay the only counted client.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::all_of(idle.begin(), idle.end(), [](const auto& socket) {
                return socket->state() == QAbstractSocket::UnconnectedState;
            });
        },
        5000));
    EXPECT_EQ(server.PendingCount(), 0);
    EXPECT_EQ(server.ClientCount(), 1);
    EXPECT_EQ(client.Status().Phase, NtripPhase::Connected);
}

TEST(StreamServerTest, CasterRefusalsAndItsSourcetable) {
    StreamServer server;
    ASSERT_TRUE(server.Listen(Caster("base", "pw"), nullptr));
    NtripClient client;
    NtripClientSettings s;
    // Wrong password first, expecting 401. Then the right password with an unknown mountpoint,
    // expecting "Mountpoint not found".
    s.Request = {"127.0.0.1", server.Port(), "BASE", "base", "wrong", NtripVersion::V2};
    ASSERT_TRUE(client.Start(s));
    ASSERT_TRUE(WaitUntil([&] { return client.Status().Phase == NtripPhase::Failed; }, 3000));
    EXPECT_NE(client.Status().Error.find("401 Unauthorized"), std::string::npos);

    s.Request.Password = "pw";
    s.Request.Mountpoint = "OTHER";
    ASSERT_TRUE(client.Start(s));
    ASSERT_TRUE(WaitUntil([&] { return client.Status().Phase == NtripPhase::Failed; }, 3000));
    EXPECT_NE(client.Status().Error.find("Mountpoint not found"), std::string::npos);

    // The handler is connected before FetchSourcetable so the table cannot arrive unobserved.
    std::optional<Sourcetable> table;
    QObject::connect(&client, &NtripClient::SourcetableReady,
                     [&](const Sourcetable& t) { table = t; });
    // An NMEA receiver's stream, with no client taking it: the table still learns from it.
    Publish(server, QByteArray("$GPGGA,120000.00,5006.0000,N,00836.0000,E,1,08,1.0,120.0,M,,M,,"
                               "*00\r\n")
                        .repeated(30));
    // The table must show the latitude set here, 50.1, together with the caster's mountpoint,
    // format and 'B' authentication.
    server.SetStationPosition(50.1, 8.6);
    ASSERT_TRUE(client.FetchSourcetable(s));
    ASSERT_TRUE(WaitUntil([&] { return table.has_value(); }, 3000));
    ASSERT_EQ(table->Streams.size(), 1u);
    EXPECT_EQ(table->Streams[0].Mountpoint, "BASE");
    EXPECT_EQ(table->Streams[0].Authentication, 'B');
    EXPECT_DOUBLE_EQ(table->Streams[0].Latitude, 50.1);
    EXPECT_EQ(table->Streams[0].Format, "NMEA");

    // Garbage gets 400 and the connection ends.
    auto raw = ConnectTo(server.Port());
    raw->write("HELLO\r\n\r\n");
    QByteArray answer;
    ASSERT_TRUE(WaitUntil(
        [&] {
            answer += raw->readAll();
            return raw->state() == QAbstractSocket::UnconnectedState;
        },
        3000));
    answer += raw->readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.0 400 Bad Request")) << answer.toStdString();
    // A connection refused with 400 is never counted as a client.
    EXPECT_EQ(server.ClientCount(), 0);
}

} // namespace
} // namespace veltrano
