// NtripClient against a test caster on 127.0.0.1: both protocol versions, chunked or not,
// GGA upload, sourcetable, and the faults a user meets (wrong password, unknown mountpoint,
// a caster that drops the stream, refuses or never answers).
#include "io/ntrip_client.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include "core/rtcm/rtcm3.h"
#include "link_test_support.h"
#include "support/test_caster.h"

namespace veltrano {
namespace {

using test::TestCaster;
using test::WaitUntil;

// `count` 1005 frames with station ids 1 ... count.
QByteArray RtcmFrames(int count) {
    std::vector<uint8_t> bytes;
    for (int i = 1; i <= count; ++i) {
        Rtcm1005 m;
        m.StationId = static_cast<uint16_t>(i);
        // X is offset by the index, so frames differ in payload as well as station id; for example
        // i = 3 gives StationId 3 and X 38000000003.
        m.X = 38000000000LL + i;
        AppendRtcm3Frame(bytes, EncodeRtcm1005(m));
    }
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Points the client at the test caster on loopback; the default mountpoint and password are the
// pair the success cases use, and the refusal cases pass other values to be turned away.
NtripClientSettings To(const TestCaster& caster, const char* mountpoint = "RTCM3",
                       const char* password = "s3cret") {
    NtripClientSettings s;
    s.Request.Host = "127.0.0.1";
    s.Request.Port = caster.Port();
    s.Request.Mountpoint = mountpoint;
    s.Request.User = "rover";
    s.Request.Password = password;
    return s;
}

// Appends every Data emission in order, so the result is the byte stream exactly as the client
// passed it on.
struct Received {
    QByteArray Bytes;
    explicit Received(NtripClient& client) {
        QObject::connect(&client, &NtripClient::Data,
                         [this](const QByteArray& data) { Bytes.append(data); });
    }
};

TEST(NtripClientTest, EveryFrameArrivesIntactInEachDialect) {
    const struct {
        bool Version2, Chunked;
    } cases[] = {{false, false}, {true, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version2 ? (c.Chunked ? "2.0 chunked" : "2.0 plain") : "1.0");
        TestCaster caster;
        caster.Version2 = c.Version2;
        caster.Chunked = c.Chunked;
        caster.Payload = RtcmFrames(40);
        ASSERT_TRUE(caster.Listen());
        NtripClient client;
        Received got(client);
        NtripClientSettings settings = To(caster);
        settings.Request.Version = c.Version2 ? NtripVersion::V2 : NtripVersion::V1;
        ASSERT_TRUE(client.Start(settings));
        // The wait stops once at least as many bytes as the payload have arrived, and the exact
        // equality that follows then catches extra bytes, such as chunk headers leaking through.
        ASSERT_TRUE(WaitUntil([&] { return got.Bytes.size() >= caster.Payload.size(); }, 5000));
        EXPECT_EQ(got.Bytes, caster.Payload);
        const NtripClientStatus status = client.Status();
        EXPECT_EQ(status.Phase, NtripPhase::Connected);
        EXPECT_EQ(status.Bytes, static_cast<uint64_t>(caster.Payload.size()));
        // A positive rate and a last-data age show that the status counters were updated as data
        // arrived.
        EXPECT_GT(status.RateBytesPerS, 0);
        ASSERT_TRUE(status.LastDataAgeS.has_value());
        int good = 0;
        Rtcm3Scanner scanner;
        // Scanning the received bytes again counts frames that are both CRC-good and type 1005;
        // adding the bool adds 1 for each good frame, so 40 means no frame was damaged or lost.
        scanner.Feed(std::span(reinterpret_cast<const uint8_t*>(got.Bytes.constData()),
                               static_cast<size_t>(got.Bytes.size())),
                     [&](const Rtcm3Frame& f) { good += f.CrcGood && f.MessageType == 1005; });
        EXPECT_EQ(good, 40);
        client.Stop();
    }
}

TEST(NtripClientTest, GgaOnlyAfterAPositionAndThenEveryPeriod) {
    TestCaster caster;
    caster.Payload = RtcmFrames(1);
    ASSERT_TRUE(caster.Listen());
    NtripClient client;
    NtripClientSettings settings = To(caster);
    // A GGA period of 1 s lets the test see several uploads within its waits.
    settings.GgaEveryS = 1;
    ASSERT_TRUE(client.Start(settings));
    ASSERT_TRUE(WaitUntil([&] { return client.Status().Phase == NtripPhase::Connected; }, 3000));
    // The spin lasts 1.3 s, longer than one GGA period, so a GGA sent without a position would
    // already have arrived.
    test::Spin(1300);
    // value(0) is the first connection's received bytes, or an empty array if none has come yet.
    EXPECT_FALSE(caster.Received.value(0).contains("GGA")) << "no GGA before a first fix";

    client.SetPosition(50.1, 8.6, 120.5);
    // With a 1 s period, three sentences within 4 s show that GGA repeats once a position is
    // known.
    ASSERT_TRUE(WaitUntil([&] { return caster.Received.value(0).count("$GPGGA") >= 3; }, 4000))
        << caster.Received.value(0).toStdString();
    const QByteArray request = caster.Received.value(0);
    // This takes the first GGA line up to '\n', so a CR LF ending leaves '\r' as its last byte.
    const QByteArray gga = request.mid(request.indexOf("$GPGGA")).split('\n').front();
    // Worked example: 50.1° is 50° 6.0', giving 5006.00000,N, and 8.6° is 8° 36.0', giving
    // 00836.00000,E.
    EXPECT_TRUE(gga.contains(",5006.00000,N,00836.00000,E,")) << gga.toStdString();
    EXPECT_TRUE(gga.endsWith("\r")) << "CR LF ends each sentence";
    // The checksum is the XOR of the bytes between '$' and '*'.
    const qsizetype star = gga.indexOf('*');
    uint8_t sum = 0;
    // The loop starts at index 1 to skip '$' and stops before '*'.
    for (qsizetype i = 1; i < star; ++i)
        sum ^= static_cast<uint8_t>(gga[i]);
    // The sum is formatted as two upper-case hex digits, so a sum of 0x0A becomes "0A" and the
    // case of the sentence's digits does not matter.
    EXPECT_EQ(gga.mid(star + 1, 2).toUpper(),
              QByteArray::number(sum, 16).rightJustified(2, '0').toUpper());
    // Every GGA the caster has seen must appear in the client's GgaSent counter.
    EXPECT_EQ(client.Status().GgaSent, static_cast<uint64_t>(request.count("$GPGGA")));
}

TEST(NtripClientTest, RefusalsThatTryingAgainCannotMend) {
    const struct {
        const char* Mountpoint;
        const char* Password;
        const char* Error;
        NtripErrorKind Kind;
    } cases[] = {{"RTCM3", "wrong", "401 Unauthorized", NtripErrorKind::Unauthorized},
                 {"NOPE", "s3cret", "Mountpoint not found", NtripErrorKind::MountpointNotFound}};
    for (const auto& c : cases) {
        TestCaster caster;
        caster.Payload = RtcmFrames(3);
        ASSERT_TRUE(caster.Listen());
        NtripClient client;
        Received got(client);
        ASSERT_TRUE(client.Start(To(caster, c.Mountpoint, c.Password)));
        // Both refusals must end in Failed, not Reconnecting, because trying again would get the
        // same answer.
        ASSERT_TRUE(WaitUntil([&] { return client.Status().Phase == NtripPhase::Failed; }, 3000));
        EXPECT_NE(client.Status().Error.find(c.Error), std::string::npos) << client.Status().Error;
        EXPECT_EQ(client.Status().ErrorKind, c.Kind);
        EXPECT_FALSE(client.Active());
        // The spin lasts 1.5 s, longer than the 1 s retry used after a drop, so a reconnect would
        // already have shown as a second connection.
        test::Spin(1500);
        EXPECT_EQ(caster.Connections, 1) << "no reconnect";
        EXPECT_TRUE(got.Bytes.isEmpty());
        // The status text must never contain the password.
        EXPECT_EQ(NtripStatusText(client.Status()).find(c.Password), std::string::npos);
    }
}

// Old casters refuse with one line and close, with no blank line after it; a line cut in the
// middle is no verdict but a drop, tried again.
TEST(NtripClientTest, OldCastersRefuseWithOneLineAndClose) {
    const struct {
        const char* Answer;
        NtripPhase Phase;
        const char* Error;
        NtripErrorKind Kind;
    } cases[] = {
        {"HTTP/1.0 401 Unauthorized\r\n", NtripPhase::Failed,
         "401 Unauthorized: check the user and password", NtripErrorKind::Unauthorized},
        {"HTTP/1.0 403 Forbidden\r\n", NtripPhase::Failed, "403 Forbidden",
         NtripErrorKind::Forbidden},
        {"ERROR - Bad Password\r\n", NtripPhase::Failed,
         "ERROR - Bad Password: check the user and password", NtripErrorKind::Unauthorized},
        {"ERROR - Bad Mountpoint\r\n", NtripPhase::Failed,
         "ERROR - Bad Mountpoint: no such mountpoint", NtripErrorKind::MountpointNotFound},
        {"HTTP/1.0 401 Unauth", NtripPhase::Reconnecting, "the caster closed the connection",
         NtripErrorKind::Dropped},
        {"HTTP/1.1 200 OK\r\n", NtripPhase::Reconnecting, "the caster closed the connection",
         NtripErrorKind::Dropped},
    };
    // The last two answers are a cut-off status line and a 200 OK followed by a close; both count
    // as a drop and are tried again, while the full refusal lines are final.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        TestCaster caster;
        caster.AnswerThenClose = c.Answer;
        ASSERT_TRUE(caster.Listen());
        NtripClient client;
        ASSERT_TRUE(client.Start(To(caster)));
        ASSERT_TRUE(WaitUntil([&] { return client.Status().Phase == c.Phase; }, 3000))
            << NtripStatusText(client.Status());
        // rfind with position 0 checks that Error starts with the expected text, which may be
        // followed by more detail.
        EXPECT_EQ(client.Status().Error.rfind(c.Error, 0), 0u) << client.Status().Error;
        EXPECT_EQ(client.Status().ErrorKind, c.Kind);
        if (c.Phase == NtripPhase::Reconnecting) {
            // A drop must lead to a second connection within 2.5 s.
            ASSERT_TRUE(WaitUntil([&] { return caster.Connections == 2; }, 2500));
        } else {
            test::Spin(1500);
            EXPECT_EQ(caster.Connections, 1) << "no reconnect";
        }
        client.Stop();
    }
}

TEST(NtripClientTest, DroppedStreamReconnectsAfterOneSecond) {
    TestCaster caster;
    caster.Version2 = true;
    caster.Payload = RtcmFrames(10);
    caster.DropAfterBytes = 5 * 25; // two of the ten frames' worth and then some
    ASSERT_TRUE(caster.Listen());
    NtripClient client;
    Received got(client);
    std::vector<std::string> texts;
    QObject::connect(&client, &NtripClient::StatusChanged,
                     [&] { texts.push_back(NtripStatusText(client.Status())); });
    ASSERT_TRUE(client.Start(To(caster)));
    // The caster drops the stream after DropAfterBytes, and the first drop must give Reconnecting
    // with a 1 s retry.
    ASSERT_TRUE(WaitUntil([&] { return client.Status().Phase == NtripPhase::Reconnecting; }, 3000));
    EXPECT_EQ(client.Status().RetryInS, 1);
    EXPECT_EQ(client.Status().ErrorKind, NtripErrorKind::Dropped);
    // -1 stops the dropping, so the second connection carries the whole payload.
    caster.DropAfterBytes = -1;
    ASSERT_TRUE(WaitUntil([&] { return caster.Connections == 2; }, 2500));
    // endsWith is used because the bytes from before the drop come first, followed by the full
    // payload from the second connection.
    ASSERT_TRUE(WaitUntil([&] { return got.Bytes.endsWith(caster.Payload); }, 3000));
    EXPECT_EQ(client.Status().Phase, NtripPhase::Connected);
    // Every StatusChanged is recorded as text, so the user-visible "reconnecting in 1 s" message
    // can be checked even after the phase has moved on.
    EXPECT_NE(
        std::find_if(texts.begin(), texts.end(),
                     [](const std::string& t) { return t.starts_with("reconnecting in 1 s"); }),
        texts.end());
}

TEST(NtripClientTest, RefusedAndSilentCastersBackOff) {
    // A port nobody listens on: refused, then 1 s, then 2 s.
    QTcpServer closed;
    // Listening and then closing at once yields a loopback port that is expected to refuse
    // connections.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    NtripClient client;
    NtripClientSettings settings;
    settings.Request.Host = "127.0.0.1";
    settings.Request.Port = port;
    settings.Request.Mountpoint = "X";
    ASSERT_TRUE(client.Start(settings));
    // A refused connection leads to retrying, not to Failed, so the client stays active.
    ASSERT_TRUE(WaitUntil([&] { return client.Status().Phase == NtripPhase::Reconnecting; }, 3000));
    EXPECT_EQ(client.Status().Error, "connection refused");
    EXPECT_EQ(client.Status().ErrorKind, NtripErrorKind::ConnectionRefused);
    EXPECT_TRUE(client.Active());
    EXPECT_EQ(client.Status().RetryInS, 1);
    // The second retry waits 2 s instead of 1 s.
    ASSERT_TRUE(WaitUntil([&] { return client.Status().RetryInS == 2; }, 3000));
    // Stop returns the client to Idle, and the same client is started again below.
    client.Stop();
    EXPECT_EQ(client.Status().Phase, NtripPhase::Idle);
    EXPECT_FALSE(client.Active());

    // A server that accepts and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    settings.Request.Port = silent.serverPort();
    // A 300 ms connect timeout lets the silent server time out well within the 3 s wait.
    settings.ConnectTimeoutMs = 300;
    ASSERT_TRUE(client.Start(settings));
    ASSERT_TRUE(WaitUntil([&] { return client.Status().Phase == NtripPhase::Reconnecting; }, 3000));
    EXPECT_EQ(client.Status().Error, "timed out waiting for the caster");
    EXPECT_EQ(client.Status().ErrorKind, NtripErrorKind::Timeout);
}

TEST(NtripClientTest, SourcetableFetched) {
    for (const bool version2 : {false, true}) {
        TestCaster caster;
        caster.Version2 = version2;
        ASSERT_TRUE(caster.Listen());
        NtripClient client;
        std::optional<Sourcetable> table;
        QObject::connect(&client, &NtripClient::SourcetableReady,
                         [&](const Sourcetable& t) { table = t; });
        // An empty mountpoint together with FetchSourcetable asks the caster for its table.
        NtripClientSettings settings = To(caster, "");
        settings.Request.Version = version2 ? NtripVersion::V2 : NtripVersion::V1;
        ASSERT_TRUE(client.FetchSourcetable(settings));
        ASSERT_TRUE(WaitUntil([&] { return table.has_value(); }, 3000));
        ASSERT_EQ(table->Streams.size(), 1u);
        EXPECT_EQ(table->Streams[0].Mountpoint, "RTCM3");
        EXPECT_TRUE(table->Streams[0].Nmea);
        // "GET / HTTP/1." matches both 1.0 and 1.1 request lines, so the check covers both
        // versions in the loop.
        EXPECT_TRUE(caster.Received.value(0).startsWith("GET / HTTP/1."));
    }
}

} // namespace
} // namespace veltrano
