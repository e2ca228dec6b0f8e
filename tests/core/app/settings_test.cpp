// Tests of reading and writing the user settings, also under a decimal-comma locale.
#include "core/app/settings.h"

#include <clocale>
#include <functional>
#include <locale>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// Parses the text as an INI file and converts it, as the program does when it loads the settings
// file.
Settings ReadText(const std::string& text) {
    IniFile ini;
    ini.Parse(text);
    return ReadSettings(ini);
}

// Every field differs from its default, and several sit at an edge of their range, so writing and
// reading cover each key and its clamps.
Settings NonDefaultSettings() {
    Settings s;
    s.Left = -20;
    s.Top = 310;
    s.BaudComboBoxIndex = 5;
    s.ProtComboBoxIndex = 2;
    s.RawDataChecked = true;
    s.AllComChecked = true;
    s.TcpHost = "192.168.0.7";
    s.TcpPort = "5001";
    s.StoredMaxAlt = 35;
    // Zero differs from the default of 22 and is the lowest zoom that is still allowed.
    s.StoredR = 0;
    s.RefLatitude = 0.9773843811168246;
    s.RefLongitude = -0.6457718232379019;
    s.RefHeight = 151.25;
    // Without this flag, the reference keys would not be written.
    s.HasReference = true;
    s.StoredAllSat = true;
    s.StaticMapHost = "http://127.0.0.1:8081";
    s.MapBackground = true;
    s.MapTileUrl = "https://tiles.example.net/{z}/{x}/{y}.png?api_key={key}";
    s.MapTileAttribution = "Tiles by Example";
    s.MapCacheMegabytes = 1024;
    s.SoundEnabled = true;
    // The largest point count that survives reading; larger values are cut to it.
    s.MaxPoints = 999999;
    s.PositionChecked = true;
    s.StatisticChecked = true;
    s.SatellitesChecked = true;
    s.VisualChecked = true;
    s.ProfileChecked = true;
    s.SnrChecked = true;
    s.AlertsChecked = true;
    s.AlertsOpenOnEvent = true;
    s.SkySnrLayer = true;
    s.NtripUrl = "ntrip://rover@caster.example:2102/NEAR1";
    s.NtripVersion = 1;
    // Zero is the lowest allowed GGA interval, so it must survive both writing and reading.
    s.NtripGgaEvery = 0;
    s.ServeAddress = "0.0.0.0";
    s.ServePort = 5010;
    s.ServeMaxClients = 12;
    s.CasterMount = "BASE";
    s.CasterUser = "share";
    return s;
}

// An empty file must give exactly a default-built Settings; the explicit checks pin the defaults
// that other tests rely on.
TEST(SettingsTest, EmptyFileGivesDefaults) {
    const Settings s = ReadText("");
    EXPECT_EQ(s, Settings{});
    // The window position has no default, so a missing key leaves it empty rather than zero.
    EXPECT_FALSE(s.Left.has_value());
    EXPECT_FALSE(s.Top.has_value());
    EXPECT_EQ(s.BaudComboBoxIndex, 0);
    EXPECT_EQ(s.ProtComboBoxIndex, 0);
    EXPECT_EQ(s.TcpHost, "localhost");
    EXPECT_EQ(s.TcpPort, "8080");
    EXPECT_EQ(s.StoredMaxAlt, 9);
    EXPECT_EQ(s.StoredR, 22);
    EXPECT_TRUE(s.StaticMapHost.empty());
    EXPECT_EQ(s.MapTileUrl, "https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    EXPECT_TRUE(s.MapTileAttribution.empty());
    EXPECT_EQ(s.MaxPoints, 10000);
    EXPECT_FALSE(s.SoundEnabled);
    EXPECT_FALSE(s.VisualChecked);
}

// The expected text pins the section order, the key order and names inside each section, CRLF line
// ends, a blank line between sections, and numbers written with enough digits to read back
// exactly.
TEST(SettingsTest, WritesEveryKeyInOrder) {
    IniFile ini;
    WriteSettings(NonDefaultSettings(), ini);
    EXPECT_EQ(
        ini.Serialize(),
        "[Position]\r\nLeft=-20\r\nTop=310\r\n"
        "\r\n[Port]\r\nBaudComboBox=5\r\nProtComboBox=2\r\n"
        "RawDataCheckBox=1\r\nAllComItem=1\r\n"
        "tcp_host=192.168.0.7\r\ntcp_port=5001\r\n"
        "\r\n[Other]\r\nmaxAltUpDown=35\r\nRUpDown=0\r\n"
        "b_fix=0.9773843811168246\r\nl_fix=-0.6457718232379019\r\n"
        "h_fix=151.25\r\nAllSat=1\r\nStaticMapHost=http://127.0.0.1:8081\r\nMapBackground=1\r\n"
        "MapTileUrl=https://tiles.example.net/{z}/{x}/{y}.png?api_key={key}"
        "\r\nMapTileAttribution=Tiles by Example\r\nMapCacheMB=1024\r\nSkySnrLayer=1\r\n"
        "\r\n[Misc]\r\nsoundEnabled=1\r\nmax_points=999999\r\nalertsOpenOnEvent=1\r\n"
        "\r\n[Checked]\r\nPositionCheckBox=1\r\nStatisticCheckBox=1\r\n"
        "SatellitesCheckBox=1\r\nVisualCheckBox=1\r\nProfileCheckBox=1\r\n"
        "SNRCheckBox=1\r\nAlertsCheckBox=1\r\n"
        "\r\n[Ntrip]\r\nNtripUrl=ntrip://rover@caster.example:2102/NEAR1\r\n"
        "NtripVersion=1\r\nNtripGgaEvery=0\r\nServeAddress=0.0.0.0\r\n"
        "ServePort=5010\r\nServeMaxClients=12\r\nCasterMount=BASE\r\n"
        "CasterUser=share\r\n");
}

// Both the default and the edited settings must come back equal after writing, serializing and
// parsing again.
TEST(SettingsTest, RoundTrip) {
    const Settings cases[] = {Settings{}, NonDefaultSettings()};
    for (const Settings& original : cases) {
        IniFile ini;
        WriteSettings(original, ini);
        // The check depends on Settings' operator== covering every field.
        EXPECT_EQ(ReadText(ini.Serialize()), original);
    }
}

// Writing keeps what else the file holds and leaves a missing window position unwritten.
TEST(SettingsTest, WriteKeepsOtherKeys) {
    IniFile ini;
    ini.Parse("[Misc]\r\nsomething=else\r\n[Later]\r\nkey=value\r\n");
    WriteSettings(Settings{}, ini);
    EXPECT_EQ(ini.Get("Misc", "something"), "else");
    EXPECT_EQ(ini.Get("Later", "key"), "value");
    EXPECT_EQ(ini.Get("Position", "Left"), std::nullopt);
    // Default values are written too; only the optional position and the unset reference are left
    // out.
    EXPECT_EQ(ini.Get("Misc", "max_points"), "10000");
}

// A file without a reference leaves it to the first solution and writes none back; one key of
// the two is enough to count as stored.
TEST(SettingsTest, ReferenceIsStoredOnlyWhenTheFileHadOneOrItWasSet) {
    EXPECT_FALSE(ReadText("").HasReference);
    // A height alone does not count as a stored reference.
    EXPECT_FALSE(ReadText("[Other]\nh_fix=12").HasReference);
    EXPECT_TRUE(ReadText("[Other]\nb_fix=0").HasReference);
    EXPECT_TRUE(ReadText("[Other]\nl_fix=0.5").HasReference);
    IniFile ini;
    WriteSettings(Settings{}, ini);
    EXPECT_EQ(ini.Get("Other", "b_fix"), std::nullopt);
    EXPECT_EQ(ini.Get("Other", "h_fix"), std::nullopt);
}

// Some values are clamped to the nearest edge, others fall back to the default; each case pins
// which of the two applies.
TEST(SettingsTest, OutOfRangeValues) {
    const struct {
        const char* Legend;
        const char* Text;
        std::function<int(const Settings&)> Field;
        int Expected;
    } kCases[] = {
        {"baud index 9 (custom) gives 4800", "[Port]\nBaudComboBox=9",
         [](const Settings& s) { return s.BaudComboBoxIndex; }, 0},
        {"baud index -1 gives 4800", "[Port]\nBaudComboBox=-1",
         [](const Settings& s) { return s.BaudComboBoxIndex; }, 0},
        {"baud index 8 stays", "[Port]\nBaudComboBox=8",
         [](const Settings& s) { return s.BaudComboBoxIndex; }, 8},
        {"protocol 3 gives NMEA", "[Port]\nProtComboBox=3",
         [](const Settings& s) { return s.ProtComboBoxIndex; }, 0},
        {"protocol -1 gives NMEA", "[Port]\nProtComboBox=-1",
         [](const Settings& s) { return s.ProtComboBoxIndex; }, 0},
        {"protocol 2 stays", "[Port]\nProtComboBox=2",
         [](const Settings& s) { return s.ProtComboBoxIndex; }, 2},
        {"height step above 35", "[Other]\nmaxAltUpDown=36",
         [](const Settings& s) { return s.StoredMaxAlt; }, 35},
        {"height step below 0", "[Other]\nmaxAltUpDown=-4",
         [](const Settings& s) { return s.StoredMaxAlt; }, 0},
        {"zoom above 28", "[Other]\nRUpDown=40", [](const Settings& s) { return s.StoredR; }, 28},
        {"zoom below 0", "[Other]\nRUpDown=-1", [](const Settings& s) { return s.StoredR; }, 0},
        {"zero points stays", "[Misc]\nmax_points=0", [](const Settings& s) { return s.MaxPoints; },
         0},
        {"negative points give the default", "[Misc]\nmax_points=-5",
         [](const Settings& s) { return s.MaxPoints; }, 10000},
        {"cache below 16 MB", "[Other]\nMapCacheMB=1",
         [](const Settings& s) { return s.MapCacheMegabytes; }, 16},
        {"cache above 4 GB", "[Other]\nMapCacheMB=100000",
         [](const Settings& s) { return s.MapCacheMegabytes; }, 4096},
        {"too many points are cut", "[Misc]\nmax_points=2000000000",
         [](const Settings& s) { return s.MaxPoints; }, 999999},
        {"points beyond int give the default", "[Misc]\nmax_points=99999999999",
         [](const Settings& s) { return s.MaxPoints; }, 10000},
        {"any non-zero number is true", "[Misc]\nsoundEnabled=-3",
         [](const Settings& s) { return s.SoundEnabled ? 1 : 0; }, 1},
        {"a word is not a boolean", "[Checked]\nVisualCheckBox=yes",
         [](const Settings& s) { return s.VisualChecked ? 1 : 0; }, 0},
        {"NTRIP version 3 gives 2.0", "[Ntrip]\nNtripVersion=3",
         [](const Settings& s) { return s.NtripVersion; }, 2},
        {"GGA every hour at most", "[Ntrip]\nNtripGgaEvery=99999",
         [](const Settings& s) { return s.NtripGgaEvery; }, 3600},
        {"negative GGA interval is off", "[Ntrip]\nNtripGgaEvery=-1",
         [](const Settings& s) { return s.NtripGgaEvery; }, 0},
        {"port 0 gives the default", "[Ntrip]\nServePort=0",
         [](const Settings& s) { return s.ServePort; }, 2101},
        {"port above 65535 gives the default", "[Ntrip]\nServePort=70000",
         [](const Settings& s) { return s.ServePort; }, 2101},
        {"no clients gives one", "[Ntrip]\nServeMaxClients=0",
         [](const Settings& s) { return s.ServeMaxClients; }, 1},
        {"left of any size", "[Position]\nLeft=-2147483648",
         [](const Settings& s) { return s.Left.value_or(0); }, -2147483647 - 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(c.Field(ReadText(c.Text)), c.Expected);
    }
}

// An http(s) XYZ template or an absolute local path is used for the map tiles; anything else
// gives the default server.
TEST(SettingsTest, MapTileUrlTemplates) {
    // The accepted templates must come back unchanged.
    const char* kDefault = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
    const struct {
        const char* Legend;
        const char* Value;
        // The scheme check ignores case, and a drive-letter path counts as absolute.
        const char* Expected;
    } kCases[] = {
        {"https with key", "https://t.example.net/{z}/{x}/{y}.png?k={key}",
         "https://t.example.net/{z}/{x}/{y}.png?k={key}"},
        {"local http server with port", "HTTP://127.0.0.1:8082/{z}/{x}/{y}.png",
         "HTTP://127.0.0.1:8082/{z}/{x}/{y}.png"},
        {"sub-domain placeholder", "https://{s}.tiles.example/{z}/{x}/{y}@2x.png",
         "https://{s}.tiles.example/{z}/{x}/{y}@2x.png"},
        {"other scheme", "ftp://t.example.net/{z}/{x}/{y}.png", kDefault},
        {"script address", "javascript:alert(1)//{z}/{x}/{y}", kDefault},
        {"file address", "file:///tmp/{z}/{x}/{y}.png", kDefault},
        {"tile folder", "/srv/tiles/city", "/srv/tiles/city"},
        {"MBTiles file", "/home/u/maps/Area.MBTiles", "/home/u/maps/Area.MBTiles"},
        {"drive letter path", "D:\\maps\\area.mbtiles", "D:\\maps\\area.mbtiles"},
        {"relative path", "maps/area.mbtiles", kDefault},
        {"control byte in path", "/srv/tiles\x01", kDefault},
        {"no host", "https:///{z}/{x}/{y}.png", kDefault},
        {"no zoom", "https://t.example.net/{x}/{y}.png", kDefault},
        {"blank inside", "https://t.example.net/{z}/{x}/{y} .png", kDefault},
        {"quote inside", "https://t.example.net/{z}/{x}/{y}.png'+alert(1)+'", kDefault},
        {"empty", "", kDefault},
    };
    // Each value is wrapped in the section and key it is read from.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(ReadText(std::string("[Other]\nMapTileUrl=") + c.Value).MapTileUrl, c.Expected);
    }
}

// Garbage lines, repeated keys, missing "=", huge numbers and empty values around every key
// cost only those lines.
TEST(SettingsTest, DamagedFileKeepsEveryGoodKey) {
    // The file starts with a byte-order mark and a comment line, and its last two sections use LF
    // line ends only.
    const Settings s = ReadText("\xEF\xBB\xBF;saved by hand\r\n"
                                "[Position]\r\nLeft=100\r\nTop\r\nTop=\r\n"
                                "[Port]\r\n@@@@\r\nBaudComboBox=4\r\nBaudComboBox=6\r\n"
                                "ProtComboBox=1\r\nRawDataCheckBox=1\r\n= 1\r\n"
                                "tcp_host=gnss.example\r\ntcp_port=\r\n"
                                "[Other]\r\nmaxAltUpDown=99999999999999999999999\r\nRUpDown=17\r\n"
                                "b_fix=0.5\r\nl_fix=1,5\r\nh_fix=1e400\r\nAllSat=1\r\n"
                                "[Misc]\nsoundEnabled=1\nmax_points=500\n"
                                "[Checked]\nVisualCheckBox=1\nSNRCheckBox\n");
    // Left is set but Top is not, because "Top" has no "=" and "Top=" is empty.
    Settings expected;
    expected.Left = 100;
    // Of the two BaudComboBox lines, the first one is kept.
    expected.BaudComboBoxIndex = 4;
    expected.ProtComboBoxIndex = 1;
    expected.RawDataChecked = true;
    expected.TcpHost = "gnss.example";
    // An empty text value is taken as it stands and does not fall back to the default.
    expected.TcpPort = "";
    // The height step is not set: its value overflows an int, so the default stays.
    expected.StoredR = 17;
    // Only b_fix parses: "1,5" and the out-of-range "1e400" leave longitude and height at their
    // defaults, but one parsed key is enough to set HasReference.
    expected.RefLatitude = 0.5;
    expected.HasReference = true;
    expected.StoredAllSat = true;
    expected.SoundEnabled = true;
    expected.MaxPoints = 500;
    // "SNRCheckBox" has no "=", so that box stays unchecked.
    expected.VisualChecked = true;
    EXPECT_EQ(s, expected);
}

// Numbers must keep "." as decimal point whatever locale the program runs under.
class CommaLocaleTest : public ::testing::Test {
protected:
    // Restores both the C++ global locale and the C locale, so later tests run under "C" again.
    void TearDown() override {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }

    // Writing must use a point under the test's locale, reading must give the same doubles back,
    // and a comma value must not parse.
    static void ExpectPointFormat() {
        Settings original;
        original.RefLatitude = 0.9773843811168246;
        original.RefHeight = 151.25;
        original.HasReference = true;
        IniFile ini;
        WriteSettings(original, ini);
        EXPECT_EQ(ini.Get("Other", "b_fix"), "0.9773843811168246");
        EXPECT_EQ(ini.Get("Other", "h_fix"), "151.25");
        const Settings back = ReadText(ini.Serialize());
        EXPECT_EQ(back.RefLatitude, original.RefLatitude);
        EXPECT_EQ(back.RefHeight, original.RefHeight);
        // The comma text is rejected and the height stays 0.0.
        EXPECT_EQ(ReadText("[Other]\nh_fix=151,25").RefHeight, 0.0);
    }
};

TEST_F(CommaLocaleTest, GermanLocale) {
    // The std::locale constructor throws std::runtime_error when the named locale is not
    // available.
    try {
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    }
    // The C locale is set too, and its decimal point is checked, so C-library formatting and
    // parsing also run under a comma.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');
    ExpectPointFormat();
}

// Runs everywhere: a C++ global locale whose decimal point is a comma.
TEST_F(CommaLocaleTest, CommaNumpunct) {
    // Only the decimal point changes; every other rule comes from the classic locale.
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // Only the C++ global locale is changed here; the locale takes ownership of the facet and
    // deletes it.
    std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    ExpectPointFormat();
}

} // namespace
} // namespace veltrano
