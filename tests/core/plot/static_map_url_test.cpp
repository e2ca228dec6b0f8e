// Tests of the static map URL: centre numbers, key encoding and which host settings are usable.
#include "core/geo/units.h"
#include "core/plot/static_map_url.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// The centre is written as degrees with six decimals, the zoom as given, and the size as a fixed
// 307x307. Each case checks only for a substring, so the query fragments can stop early.
TEST(StaticMapUrlTest, CentreZoomAndSize) {
    const struct {
        const char* Legend;
        double LatDeg;
        double LonDeg;
        int Zoom;
        const char* Query;
    } kCases[] = {
        {"north east", 55.75, 37.61, 15, "center=55.750000,37.610000&zoom=15&size=307x307"},
        {"south west", -33.856784, -151.215297, 0,
         "center=-33.856784,-151.215297&zoom=0&size=307x307"},
        {"equator, antimeridian", 0.0, 180.0, 28, "center=0.000000,180.000000&zoom=28"},
        {"rounding to six decimals", 12.3456789, -0.0000004, 3, "center=12.345679,-0.000000"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        // StaticMapUrl takes radians, so the degree inputs are converted here.
        const std::string url = StaticMapUrl("maps.example.net", c.LatDeg * kDegToRad,
                                             c.LonDeg * kDegToRad, c.Zoom, "K");
        EXPECT_NE(url.find(c.Query), std::string::npos) << url;
    }
}

// Pins the scheme, the path and the parameter order: center, zoom, size, format=jpg,
// maptype=roadmap, key. The characters - _ . ~ in the key pass through unencoded.
TEST(StaticMapUrlTest, WholeUrl) {
    EXPECT_EQ(
        StaticMapUrl("maps.example.net", 55.75 * kDegToRad, 37.61 * kDegToRad, 15, "AIza-key_1.~"),
        "https://maps.example.net/maps/api/staticmap?center=55.750000,37.610000&zoom=15"
        "&size=307x307&format=jpg&maptype=roadmap&key=AIza-key_1.~");
}

// A key with query syntax in it must stay one value of the key parameter.
TEST(StaticMapUrlTest, KeyIsPercentEncoded) {
    // The space becomes %20, the reserved characters and % itself become upper-case %XX, and each
    // byte of a non-ASCII character is encoded separately.
    EXPECT_EQ(PercentEncode("a b&c=d/e?f#g+h%i\xC3\xA9"),
              "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25i%C3%A9");
    const std::string url = StaticMapUrl("maps.example.net", 0, 0, 1, "k&zoom=0");
    // The encoded & and = keep the key from adding a second zoom parameter.
    EXPECT_EQ(url.substr(url.find("&key=")), "&key=k%26zoom%3D0");
}

// Under a decimal-comma C locale (as a Qt program on such a system runs) the centre keeps its
// point, or the service would read four numbers.
TEST(StaticMapUrlTest, CommaLocale) {
    // The test is skipped where the locale is not installed.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8";
    const std::string url = StaticMapUrl("h", 55.75 * kDegToRad, 37.61 * kDegToRad, 15, "K");
    // The C locale is restored right after the call, so later tests do not run under the comma
    // locale.
    std::setlocale(LC_ALL, "C");
    EXPECT_NE(url.find("center=55.750000,37.610000&"), std::string::npos) << url;
}

// A host setting is trimmed and keeps its case, and it defaults to https. http is kept only for
// loopback hosts and is otherwise upgraded to https. A setting with a path, query, user part,
// fragment, blank, bad port (empty, 0, above 65535 or not all digits), broken brackets or an
// unknown scheme gives no URL at all.
TEST(StaticMapUrlTest, HostSetting) {
    const struct {
        const char* Setting;
        const char* Prefix; // "" when no request may be made
    } kCases[] = {
        {"maps.example.net", "https://maps.example.net/maps/api/staticmap?"},
        {"  Maps.Example.NET:8443/ ", "https://Maps.Example.NET:8443/maps/api/staticmap?"},
        {"https://maps.example.net", "https://maps.example.net/maps/api/staticmap?"},
        {"HTTP://127.0.0.1:8080", "http://127.0.0.1:8080/maps/api/staticmap?"},
        {"http://localhost", "http://localhost/maps/api/staticmap?"},
        {"http://[::1]:9000/", "http://[::1]:9000/maps/api/staticmap?"},
        // Plain HTTP elsewhere would show the key to the network.
        {"http://maps.example.net", "https://maps.example.net/maps/api/staticmap?"},
        {"http://127.0.0.2", "https://127.0.0.2/maps/api/staticmap?"},
        {"http://localhost.example.net", "https://localhost.example.net/maps/api/staticmap?"},
        {"https://[2001:db8::1]", "https://[2001:db8::1]/maps/api/staticmap?"},
        {"", ""},
        {"ftp://maps.example.net", ""},
        {"maps.example.net/other?", ""},
        {"user@maps.example.net", ""},
        {"127.0.0.1@maps.example.net", ""},
        {"maps.example.net#", ""},
        {"maps example.net", ""},
        {"maps.example.net:", ""},
        {"maps.example.net:0", ""},
        {"maps.example.net:65536", ""},
        {"maps.example.net:80x", ""},
        {"[::1", ""},
        {"[]", ""},
        {"[::1]x", ""},
        {"http://", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Setting);
        const std::string url = StaticMapUrl(c.Setting, 0, 0, 1, "K");
        // An empty expected prefix means StaticMapUrl must return an empty string.
        if (*c.Prefix == '\0')
            EXPECT_EQ(url, "");
        else
            EXPECT_EQ(url.substr(0, std::string(c.Prefix).size()), c.Prefix);
    }
}

// A NaN or infinite centre produces no URL.
TEST(StaticMapUrlTest, NonFiniteCentreMakesNoUrl) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(StaticMapUrl("h", nan, 0, 1, "K"), "");
    EXPECT_EQ(StaticMapUrl("h", 0, -inf, 1, "K"), "");
}

TEST(StaticMapUrlTest, Loopback) {
    for (const char* host : {"127.0.0.1", "localhost", "LocalHost", "::1", "[::1]"})
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    for (const char* host : {"", "127.0.0.10", "localhost.", "0.0.0.0", "::", "[::2]"})
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
}

} // namespace
} // namespace veltrano
