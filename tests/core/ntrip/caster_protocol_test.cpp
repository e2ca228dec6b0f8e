// The caster's side: client requests read, the sourcetable of our one stream, answer heads.
#include <gtest/gtest.h>

#include <string>

#include "core/ntrip/caster_protocol.h"
#include "core/ntrip/ntrip_request.h"
#include "core/ntrip/ntrip_response.h"
#include "core/ntrip/sourcetable.h"

namespace veltrano {
namespace {

// The client's builder makes each request and the caster's parser reads it back.
TEST(CasterProtocolTest, RequestsOfBothVersionsAndTheirCredentials) {
    // Requests as our own client builds them are read back to what it was given.
    for (const NtripVersion version : {NtripVersion::V1, NtripVersion::V2}) {
        NtripRequestFields fields;
        fields.Host = "caster.example";
        fields.Mountpoint = "BASE1";
        fields.User = "ann";
        fields.Password = "p:a ss";
        fields.Version = version;
        std::string error;
        const std::string text = BuildNtripRequest(fields, error).value();
        // Data appended after the head shows that the parser stops at the blank line and HeadSize
        // covers only the request head.
        const std::optional<CasterRequest> request = ParseCasterRequest(text + "$GPGGA,...");
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->Error, "");
        EXPECT_EQ(request->Mountpoint, "BASE1");
        EXPECT_EQ(request->Version, version);
        EXPECT_TRUE(request->HasAuthorization);
        EXPECT_EQ(request->User, "ann");
        EXPECT_EQ(request->Password, "p:a ss"); // only the first ':' splits
        EXPECT_EQ(request->HeadSize, text.size());
    }
}

// A head without its blank line is incomplete and yields no result until it grows too long; then
// it is answered with an error rather than awaited. A complete head with an error still yields a
// result, whose Error text is matched by substring. A query after the mountpoint is dropped, and
// bare LF line ends are read. A mountpoint holding an escaped slash and dots is refused.
TEST(CasterProtocolTest, IncompleteMalformedAndHostileRequests) {
    const struct {
        std::string Text;
        bool Complete;
        const char* ErrorPart; // nullptr: served
        std::string Mountpoint;
    } cases[] = {
        {"GET /A HTTP/1.0\r\nUser-Agent: x\r\n", false, nullptr, ""},
        {"GET / HTTP/1.1\r\n\r\n", true, nullptr, ""},
        {"GET /A?x=1 HTTP/1.0\n\n", true, nullptr, "A"},
        {"SOURCE pw /A\r\n\r\n", true, "not a GET", ""},
        {"GET /A HTTP/2\r\n\r\n", true, "not an HTTP", ""},
        {"GET /A%2F../x HTTP/1.0\r\n\r\n", true, "malformed mountpoint", ""},
        {"GET /A HTTP/1.0\r\nX: " + std::string(9000, 'a') + "\r\n\r\n", true, "too long", ""},
        {"GET /" + std::string(9000, 'a'), true, "too long", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 40));
        const std::optional<CasterRequest> r = ParseCasterRequest(c.Text);
        ASSERT_EQ(r.has_value(), c.Complete);
        // Nothing more to check for a head that is still incomplete.
        if (!r) continue;
        if (c.ErrorPart == nullptr) {
            EXPECT_EQ(r->Error, "");
            EXPECT_EQ(r->Mountpoint, c.Mountpoint);
        } else {
            EXPECT_NE(r->Error.find(c.ErrorPart), std::string::npos) << r->Error;
        }
    }
    // A credential that is not Base64 or has no ':' is no authorization at all.
    for (const char* bad : {"Basic !!!!", "Basic YWJj", "Digest abc"}) {
        const auto r = ParseCasterRequest(std::string("GET /A HTTP/1.0\r\nAuthorization: ") + bad +
                                          "\r\n\r\n");
        ASSERT_TRUE(r.has_value());
        EXPECT_FALSE(r->HasAuthorization) << bad;
    }
}

// Any text, non-ASCII and control bytes included, survives encoding and decoding. A length that is
// no multiple of four, or padding before the end, is refused.
TEST(CasterProtocolTest, Base64DecodesWhatItsEncoderMade) {
    for (const std::string text : {"", "a", "ab", "abc", "user:pässwörd\x01\xff"})
        EXPECT_EQ(Base64Decode(Base64(text)), text);
    EXPECT_FALSE(Base64Decode("abc").has_value());
    EXPECT_FALSE(Base64Decode("a=bc").has_value());
    EXPECT_FALSE(Base64Decode("ab=c").has_value());
}

// The position and format details set on the stream appear in its record. Authentication set gives
// 'B', and the format reads RTCM 3.
TEST(CasterProtocolTest, SourcetableCarriesTheStreamAndReadsBack) {
    CasterStream stream;
    stream.Mountpoint = "BASE;1";
    stream.HasPosition = true;
    stream.Latitude = 55.75;
    stream.Longitude = -37.61;
    stream.FormatDetails = "1005,1077";
    stream.Authentication = true;
    const Sourcetable table = ParseSourcetable(CasterSourcetable(stream));
    EXPECT_TRUE(table.Complete);
    ASSERT_EQ(table.Streams.size(), 1u);
    const SourcetableStream& s = table.Streams[0];
    EXPECT_EQ(s.Mountpoint, "BASE 1"); // the separator cannot split the record
    EXPECT_EQ(s.Format, "RTCM 3");
    EXPECT_EQ(s.FormatDetails, "1005,1077");
    EXPECT_TRUE(s.HasPosition);
    EXPECT_DOUBLE_EQ(s.Latitude, 55.75);
    EXPECT_DOUBLE_EQ(s.Longitude, -37.61);
    EXPECT_EQ(s.Authentication, 'B');
    EXPECT_FALSE(s.Nmea);
}

// No zero coordinates are written, so the record reads back without a position. The row built for
// a rover then shows no distance.
TEST(CasterProtocolTest, SourcetableWithoutAPositionClaimsNone) {
    CasterStream stream;
    stream.Mountpoint = "BASE";
    const std::string text = CasterSourcetable(stream);
    EXPECT_EQ(text.find("0.0000"), std::string::npos) << text;
    const Sourcetable table = ParseSourcetable(text);
    ASSERT_EQ(table.Streams.size(), 1u);
    const SourcetableStream& s = table.Streams[0];
    EXPECT_FALSE(s.HasPosition);
    // The fields after the empty ones are where they belong.
    EXPECT_EQ(s.Generator, "Veltrano");
    EXPECT_EQ(s.Authentication, 'N');
    const std::vector<SourcetableRow> rows = SourcetableRows(table, RoverDegrees{48.09, 11.54});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Distance, "");
}

// The client's head parser reads each answer head the caster writes to the expected kind and
// status. Busy and bad-request answers both read as failures, with 503 and 400.
TEST(CasterProtocolTest, AnswerHeadsReadByOurClient) {
    const struct {
        CasterAnswer Answer;
        NtripVersion Version;
        bool WantTable;
        NtripReplyKind Kind;
        int Status;
    } cases[] = {
        {CasterAnswer::Stream, NtripVersion::V1, false, NtripReplyKind::Stream, 200},
        {CasterAnswer::Stream, NtripVersion::V2, false, NtripReplyKind::Stream, 200},
        {CasterAnswer::Sourcetable, NtripVersion::V1, true, NtripReplyKind::Sourcetable, 200},
        {CasterAnswer::Sourcetable, NtripVersion::V2, true, NtripReplyKind::Sourcetable, 200},
        {CasterAnswer::Unauthorized, NtripVersion::V2, false, NtripReplyKind::Unauthorized, 401},
        {CasterAnswer::Busy, NtripVersion::V1, false, NtripReplyKind::Failed, 503},
        {CasterAnswer::BadRequest, NtripVersion::V2, false, NtripReplyKind::Failed, 400},
    };
    for (const auto& c : cases) {
        const std::string head = CasterAnswerHead(c.Answer, c.Version, 12, "M");
        const std::optional<NtripResponse> r = ParseNtripResponseHead(head, c.WantTable);
        ASSERT_TRUE(r.has_value()) << head;
        EXPECT_EQ(r->Kind, c.Kind) << head;
        EXPECT_EQ(r->Status, c.Status) << head;
        // HeadSize equal to the whole text shows the head ends exactly there, with no body bytes,
        // and no chunked coding is announced.
        EXPECT_EQ(r->HeadSize, head.size()) << head;
        EXPECT_FALSE(r->Chunked);
    }
}

// Strings compare equal only when their whole contents and lengths match: a prefix does not pass,
// and two empty strings do.
TEST(CasterProtocolTest, SecretsCompareWhole) {
    EXPECT_TRUE(SecretsEqual("abc", "abc"));
    EXPECT_TRUE(SecretsEqual("", ""));
    EXPECT_FALSE(SecretsEqual("abc", "abd"));
    EXPECT_FALSE(SecretsEqual("abc", "abcd"));
    EXPECT_FALSE(SecretsEqual("abc", ""));
}

} // namespace
} // namespace veltrano
