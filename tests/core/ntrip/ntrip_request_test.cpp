// ntrip:// addresses, Base64 and the request texts.
#include <gtest/gtest.h>

#include <string>

#include "core/ntrip/ntrip_request.h"
#include "core/ntrip/ntrip_url.h"

namespace veltrano {
namespace {

TEST(NtripUrlTest, ParsesAddresses) {
    const struct {
        const char* Text;
        NtripUrl Want;
    } cases[] = {
        {"ntrip://caster.example.org/MOUNT1", {"", "caster.example.org", 2101, "MOUNT1"}},
        {"ntrip://bob@caster.example.org:2102/M", {"bob", "caster.example.org", 2102, "M"}},
        {"ntrip://me@mail.example@10.0.0.1:80/RTCM3", {"me@mail.example", "10.0.0.1", 80, "RTCM3"}},
        {"ntrip://[::1]:2103/X", {"", "[::1]", 2103, "X"}},
        {"ntrip://[::1]/X", {"", "[::1]", 2101, "X"}},
        {"ntrip://caster.example.org", {"", "caster.example.org", 2101, ""}},
        {"ntrip://caster.example.org/", {"", "caster.example.org", 2101, ""}},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::optional<NtripUrl> url = ParseNtripUrl(c.Text, error);
        ASSERT_TRUE(url) << c.Text << ": " << error;
        EXPECT_EQ(*url, c.Want) << c.Text;
        // Written back (as when a mountpoint is picked from the table), it reads the same.
        EXPECT_EQ(ParseNtripUrl(NtripUrlText(*url), error), url) << NtripUrlText(*url);
    }
}

TEST(NtripUrlTest, RefusesBadAddressesWithoutEchoingSecrets) {
    const struct {
        const char* Text;
        const char* ErrorPart;
    } cases[] = {
        {"http://caster/M", "ntrip://"},
        {"ntrip://bob:hunter2@caster/M", "password"},
        {"ntrip://caster:0/M", "port"},
        {"ntrip://caster:65536/M", "port"},
        {"ntrip://caster:21x/M", "port"},
        {"ntrip://caster:/M", "port"},
        {"ntrip:///M", "host"},
        {"ntrip://cas ter/M", "host"},
        {"ntrip://caster/M\r\nX-Evil: 1", "mountpoint"},
        {"ntrip://caster/A/B", "mountpoint"},
        {"ntrip://caster/M?x=1", "mountpoint"},
        {"ntrip://bo\nb@caster/M", "user"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseNtripUrl(c.Text, error)) << c.Text;
        EXPECT_NE(error.find(c.ErrorPart), std::string::npos) << c.Text << ": " << error;
        EXPECT_EQ(error.find("hunter2"), std::string::npos);
    }
}

TEST(Base64Test, KnownVectors) {
    using namespace std::string_view_literals;
    const std::pair<std::string_view, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\x00"sv, "//4A"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Base64(in), out);
}

NtripRequestFields Fields(NtripVersion v) {
    NtripRequestFields f;
    f.Host = "caster.example.org";
    f.Mountpoint = "MOUNT1";
    f.User = "bob";
    f.Password = "s3cret pass";
    f.Version = v;
    return f;
}

TEST(NtripRequestTest, Version1And2Texts) {
    const std::string agent = "User-Agent: " + NtripUserAgent() + "\r\n";
    EXPECT_TRUE(NtripUserAgent().starts_with("NTRIP Veltrano/"));
    const std::string auth = "Authorization: Basic " + Base64("bob:s3cret pass") + "\r\n";
    std::string error;
    EXPECT_EQ(BuildNtripRequest(Fields(NtripVersion::V1), error),
              "GET /MOUNT1 HTTP/1.0\r\n" + agent + auth + "\r\n");
    EXPECT_EQ(BuildNtripRequest(Fields(NtripVersion::V2), error),
              "GET /MOUNT1 HTTP/1.1\r\nHost: caster.example.org:2101\r\n"
              "Ntrip-Version: Ntrip/2.0\r\n" +
                  agent + auth + "Connection: close\r\n\r\n");
    NtripRequestFields anonymous = Fields(NtripVersion::V2);
    anonymous.User.clear();
    anonymous.Port = 80;
    EXPECT_EQ(BuildSourcetableRequest(anonymous, error),
              "GET / HTTP/1.1\r\nHost: caster.example.org\r\nNtrip-Version: Ntrip/2.0\r\n" + agent +
                  "Connection: close\r\n\r\n");
    EXPECT_EQ(BuildSourcetableRequest(Fields(NtripVersion::V1), error),
              "GET / HTTP/1.0\r\n" + agent + auth + "\r\n");
}

// Outside text must never add a line, a header or another target to the request.
TEST(NtripRequestTest, RefusesInjectionInEveryField) {
    using Field = std::string NtripRequestFields::*;
    const Field fields[] = {&NtripRequestFields::Host, &NtripRequestFields::Mountpoint,
                            &NtripRequestFields::User, &NtripRequestFields::Password};
    for (const Field field : fields) {
        const std::string bads[] = {"a\r\nX-Evil: 1",       "a\nb",  "a\rb",
                                    std::string("a\0b", 3), "a\x7f", "a\tb"};
        for (const std::string& bad : bads) {
            for (const NtripVersion v : {NtripVersion::V1, NtripVersion::V2}) {
                NtripRequestFields f = Fields(v);
                f.*field = bad;
                if (field == &NtripRequestFields::Password) f.Password = "top\r\nsecret";
                std::string error;
                EXPECT_FALSE(BuildNtripRequest(f, error)) << bad;
                EXPECT_FALSE(error.empty());
                EXPECT_EQ(error.find("secret"), std::string::npos) << error;
            }
        }
    }
    NtripRequestFields f = Fields(NtripVersion::V2);
    std::string error;
    f.User = "bo:b";
    EXPECT_FALSE(BuildNtripRequest(f, error));
    f = Fields(NtripVersion::V2);
    f.Mountpoint = "M HTTP/1.0";
    EXPECT_FALSE(BuildNtripRequest(f, error));
    f = Fields(NtripVersion::V2);
    f.Port = 0;
    EXPECT_FALSE(BuildNtripRequest(f, error));
}

} // namespace
} // namespace veltrano
