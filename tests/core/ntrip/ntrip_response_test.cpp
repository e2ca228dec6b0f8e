// Heads of caster answers.
#include <gtest/gtest.h>

#include <string>

#include "core/ntrip/ntrip_response.h"

namespace veltrano {
namespace {

TEST(NtripResponseTest, HeadsAndWhatTheyMean) {
    const struct {
        std::string Head;
        std::string Body;
        bool WantTable;
        NtripReplyKind Kind;
        int Status;
        bool Chunked;
        const char* ErrorPart; // nullptr: no error
        NtripErrorKind ErrorKind;
    } cases[] = {
        {"ICY 200 OK\r\n", "\xD3\x00", false, NtripReplyKind::Stream, 200, false, nullptr,
         NtripErrorKind::None},
        {"HTTP/1.1 200 OK\r\nNtrip-Version: Ntrip/2.0\r\nContent-Type: gnss/data\r\n"
         "transfer-encoding:  Chunked \r\n\r\n",
         "1a\r\n", false, NtripReplyKind::Stream, 200, true, nullptr, NtripErrorKind::None},
        {"HTTP/1.0 200 OK\r\n\r\n", "\xD3", false, NtripReplyKind::Stream, 200, false, nullptr,
         NtripErrorKind::None},
        {"SOURCETABLE 200 OK\r\nServer: X\r\nContent-Type: text/plain\r\n\r\n", "STR;A;", false,
         NtripReplyKind::Sourcetable, 200, false, "Mountpoint not found",
         NtripErrorKind::MountpointNotFound},
        {"SOURCETABLE 200 OK\r\n\r\n", "CAS;", true, NtripReplyKind::Sourcetable, 200, false,
         nullptr, NtripErrorKind::None},
        {"HTTP/1.1 200 OK\r\nContent-Type: gnss/sourcetable\r\n\r\n", "STR;", true,
         NtripReplyKind::Sourcetable, 200, false, nullptr, NtripErrorKind::None},
        {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n\r\n", "", false,
         NtripReplyKind::Unauthorized, 401, false, "401 Unauthorized",
         NtripErrorKind::Unauthorized},
        {"HTTP/1.1 404 Not Found\r\n\r\n", "", false, NtripReplyKind::Failed, 404, false,
         "404 Not Found", NtripErrorKind::MountpointNotFound},
        {"HTTP/1.1 503 Busy\x1b[2J\r\n\r\n", "", false, NtripReplyKind::Failed, 503, false,
         "503 Busy?[2J", NtripErrorKind::CasterError},
        {"ICY 200 OK\n", "", true, NtripReplyKind::Stream, 200, false, "not its sourcetable",
         NtripErrorKind::BadAnswer},
        {"SSH-2.0-OpenSSH\r\n", "", false, NtripReplyKind::Failed, 0, false, "not an NTRIP",
         NtripErrorKind::BadAnswer},
        {"HTTP/1.1 2x0 OK\r\n", "", false, NtripReplyKind::Failed, 0, false, "malformed",
         NtripErrorKind::BadAnswer},
        {"SOURCETABLE 500 Err\r\n", "", false, NtripReplyKind::Failed, 0, false, "unexpected",
         NtripErrorKind::BadAnswer},
    };
    for (const auto& c : cases) {
        const std::optional<NtripResponse> r = ParseNtripResponseHead(c.Head + c.Body, c.WantTable);
        ASSERT_TRUE(r) << c.Head;
        EXPECT_EQ(r->Kind, c.Kind) << c.Head;
        EXPECT_EQ(r->Status, c.Status) << c.Head;
        EXPECT_EQ(r->Chunked, c.Chunked) << c.Head;
        if (r->Kind != NtripReplyKind::Failed || r->Status != 0) {
            EXPECT_EQ(r->HeadSize, c.Head.size()) << c.Head;
        }
        if (c.ErrorPart == nullptr)
            EXPECT_EQ(r->Error, "") << c.Head;
        else
            EXPECT_NE(r->Error.find(c.ErrorPart), std::string::npos) << c.Head << r->Error;
        EXPECT_EQ(r->ErrorKind, c.ErrorKind) << c.Head;
    }
}

TEST(NtripResponseTest, WaitsForTheWholeHeadAndBoundsIt) {
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t n = 0; n < head.size(); ++n)
        EXPECT_FALSE(ParseNtripResponseHead(head.substr(0, n), false)) << n;
    EXPECT_TRUE(ParseNtripResponseHead(head, false));

    const std::string endless = "HTTP/1.1 200 OK\r\n" + std::string(kMaxNtripHead, 'x');
    const std::optional<NtripResponse> r = ParseNtripResponseHead(endless, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Kind, NtripReplyKind::Failed);
    EXPECT_NE(r->Error.find("too long"), std::string::npos);
    std::string manyLines = "HTTP/1.1 200 OK\r\n";
    while (manyLines.size() <= kMaxNtripHead)
        manyLines += "X-Filler: 1\r\n";
    EXPECT_EQ(ParseNtripResponseHead(manyLines, false)->Kind, NtripReplyKind::Failed);
}

// What came before the caster closed: a whole line that refuses is final; anything else leaves
// the drop to be retried.
TEST(NtripResponseTest, RefusalAtTheClose) {
    const struct {
        const char* Received;
        bool WantTable;
        bool Refused;
        NtripReplyKind Kind;
        const char* Error;
        NtripErrorKind ErrorKind;
    } cases[] = {
        {"HTTP/1.0 401 Unauthorized\r\n", false, true, NtripReplyKind::Unauthorized,
         "401 Unauthorized: check the user and password", NtripErrorKind::Unauthorized},
        {"HTTP/1.1 401 Unauthorized\r\nWWW-Authen", false, true, NtripReplyKind::Unauthorized,
         "401 Unauthorized", NtripErrorKind::Unauthorized},
        {"HTTP/1.0 403 Forbidden\n", true, true, NtripReplyKind::Failed,
         "403 Forbidden: the caster refuses", NtripErrorKind::Forbidden},
        {"HTTP/1.0 404 Not Found\r\n", false, true, NtripReplyKind::Failed, "no such mountpoint",
         NtripErrorKind::MountpointNotFound},
        {"ERROR - Bad Password\r\n", false, true, NtripReplyKind::Unauthorized,
         "ERROR - Bad Password: check the user and password", NtripErrorKind::Unauthorized},
        {"ERROR - Bad Mountpoint\r\n", false, true, NtripReplyKind::Failed,
         "ERROR - Bad Mountpoint: no such mountpoint", NtripErrorKind::MountpointNotFound},
        {"SOURCETABLE 200 OK\r\n", false, true, NtripReplyKind::Sourcetable, "Mountpoint not found",
         NtripErrorKind::MountpointNotFound},
        {"", false, false, NtripReplyKind::Failed, "", NtripErrorKind::None},
        {"HTTP/1.0 401 Unauth", false, false, NtripReplyKind::Failed, "", NtripErrorKind::None},
        {"HTTP/1.0 4", false, false, NtripReplyKind::Failed, "", NtripErrorKind::None},
        {"HTTP/1.1 200 OK\r\n", false, false, NtripReplyKind::Failed, "", NtripErrorKind::None},
        {"HTTP/1.1 503 Service Unavailable\r\n", false, false, NtripReplyKind::Failed, "",
         NtripErrorKind::None},
        {"ERROR - Too many users\r\n", false, false, NtripReplyKind::Failed, "",
         NtripErrorKind::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Received);
        const std::optional<NtripResponse> r = NtripRefusalAtClose(c.Received, c.WantTable);
        ASSERT_EQ(r.has_value(), c.Refused);
        if (!r) continue;
        EXPECT_TRUE(r->Final());
        EXPECT_EQ(r->Kind, c.Kind);
        EXPECT_EQ(r->ErrorKind, c.ErrorKind);
        EXPECT_NE(r->Error.find(c.Error), std::string::npos) << r->Error;
    }
    // The old casters' error lines are final as soon as they arrive, before any close.
    const std::optional<NtripResponse> early =
        ParseNtripResponseHead("ERROR - Bad Password\r\n", false);
    ASSERT_TRUE(early);
    EXPECT_TRUE(early->Final());
    EXPECT_EQ(early->ErrorKind, NtripErrorKind::Unauthorized);
    EXPECT_EQ(early->Kind, NtripReplyKind::Unauthorized);
}

} // namespace
} // namespace veltrano
