// Tests of the interactive map's tile layer: the key placeholder, the https rule for keys and
// the attribution.
#include "core/plot/map_tile_url.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// The default template is built with an empty user attribution and no key, so the attribution and
// its link come only from the server.
TEST(MapTileUrlTest, DefaultServerWithItsAttribution) {
    const MapTileLayer layer = MakeMapTileLayer(kDefaultMapTileUrl, "", std::nullopt);
    EXPECT_EQ(layer.Url, "https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    EXPECT_EQ(layer.Attribution, "\u00A9 OpenStreetMap contributors");
    EXPECT_EQ(layer.AttributionLink, "https://www.openstreetmap.org/copyright");
    // An unusable template falls back to the same layer.
    const MapTileLayer fallback = MakeMapTileLayer("ftp://x/{z}/{x}/{y}", "", std::nullopt);
    // A template with an ftp scheme is not used as given; its URL and link come out equal to those
    // of the default layer above.
    EXPECT_EQ(fallback.Url, layer.Url);
    EXPECT_EQ(fallback.AttributionLink, layer.AttributionLink);
}

// Each case holds a template, the key the user has (nullopt for none) and the URL the layer must
// end with. An empty expected URL means the layer fetches no tiles.
TEST(MapTileUrlTest, KeyRules) {
    const struct {
        const char* Legend;
        const char* Template;
        std::optional<std::string> Key;
        const char* Url;
    } kCases[] = {
        {"no key asked", "https://t.example/{z}/{x}/{y}.png", std::nullopt,
         "https://t.example/{z}/{x}/{y}.png"},
        {"plain http without key stays", "http://t.example/{z}/{x}/{y}.png", "K",
         "http://t.example/{z}/{x}/{y}.png"},
        {"key filled in, encoded", "https://t.example/{z}/{x}/{y}.png?key={key}", "a b&c",
         "https://t.example/{z}/{x}/{y}.png?key=a%20b%26c"},
        {"key asked but missing: no tiles", "https://t.example/{z}/{x}/{y}?k={key}", std::nullopt,
         ""},
        {"key asked but empty: no tiles", "https://t.example/{z}/{x}/{y}?k={key}", "", ""},
        {"key never in clear to a remote host", "http://t.example:81/{z}/{x}/{y}?k={key}", "K",
         "https://t.example:81/{z}/{x}/{y}?k=K"},
        {"loopback test server keeps http", "http://localhost:8082/{key}/{z}/{x}/{y}", "K",
         "http://localhost:8082/K/{z}/{x}/{y}"},
        {"loopback v6", "http://[::1]:8082/{z}/{x}/{y}?a={key}&b={key}", "K",
         "http://[::1]:8082/{z}/{x}/{y}?a=K&b=K"},
    };
    // SCOPED_TRACE adds the legend to any failure inside the loop, so a failing case is named by
    // its text and not by its index.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        // The attribution argument is empty in every case, so only the key and the scheme decide
        // the URL. The key a b&c is percent-encoded to a%20b%26c before it replaces {key}. Every
        // {key} in a template is replaced. A remote http template that asks for a key is moved to
        // https, keeping its port 81. The localhost and [::1] test servers stay on http.
        EXPECT_EQ(MakeMapTileLayer(c.Template, "", c.Key).Url, c.Url);
    }
}

// The OpenStreetMap attribution belongs to its server, and stays whatever the user wrote; other
// servers get the user's text.
TEST(MapTileUrlTest, AttributionFollowsTheServer) {
    // The user text Tiles by me is passed with the default server, yet the layer still carries the
    // OSM attribution constants.
    const MapTileLayer osm = MakeMapTileLayer(kDefaultMapTileUrl, "Tiles by me", std::nullopt);
    EXPECT_EQ(osm.Attribution, kOsmAttribution);
    EXPECT_EQ(osm.AttributionLink, kOsmCopyrightLink);
    // A key is given but the template has no {key}. No text was written, so the layer gets neither
    // an attribution nor a link.
    const MapTileLayer other = MakeMapTileLayer("https://t.example/{z}/{x}/{y}.png", "", "K");
    EXPECT_EQ(other.Attribution, "");
    EXPECT_EQ(other.AttributionLink, "");
    const MapTileLayer own =
        MakeMapTileLayer("https://t.example/{z}/{x}/{y}.png", "Tiles by me", std::nullopt);
    EXPECT_EQ(own.Attribution, "Tiles by me");
    EXPECT_EQ(own.AttributionLink, "");
}

} // namespace
} // namespace veltrano
