// The sky grid on a synthetic sky: cells, mean and minimum per system and band, the
// obstruction mask, and the site profile written and read back, with its bad files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/panels/satellite_entry.h"
#include "core/skymap/site_profile.h"
#include "core/skymap/sky_grid.h"
#include "core/skymap/snr_colour.h"
#include "core/text/json_value.h"

namespace veltrano {
namespace {

// An snr2 of 0 is the default, and the grid treats 0 as no value for that band.
SatelliteEntry Sat(uint8_t system, uint8_t number, int az, int el, uint8_t snr1, uint8_t snr2 = 0) {
    SatelliteEntry s;
    s.SystemCode = system;
    s.Number = number;
    s.Azimuth = az;
    s.Elevation = el;
    s.Snr1 = snr1;
    s.Snr2 = snr2;
    return s;
}

// The whole vector goes in as one epoch, through its data pointer and count.
void Take(SkyGrid& grid, const std::vector<SatelliteEntry>& sky) {
    grid.TakeSatellites(sky.data(), static_cast<int>(sky.size()));
}

TEST(SkyGridTest, KeepsMeanAndMinimumPerCellSystemAndBand) {
    SkyGrid grid;
    Take(grid, {Sat(kSystemGps, 1, 42, 33, 40, 30), Sat(kSystemGlonass, 2, 42, 33, 20)});
    Take(grid, {Sat(kSystemGps, 1, 44, 34, 46, 0), Sat(kSystemGps, 3, 47, 33, 50)});
    // 42° and 44° share the cell [40, 45) × [30, 35); 47° is the next one.
    EXPECT_DOUBLE_EQ(*grid.Mean(kStationGps, 1, 40, 30), 43);
    // Any point inside a cell selects it: 44.9, 34.9 still lies in [40, 45) × [30, 35), where the
    // band-1 values are 40 and 46, giving a minimum of 40 and a mean of 43.
    EXPECT_DOUBLE_EQ(*grid.Min(kStationGps, 1, 44.9, 34.9), 40);
    EXPECT_EQ(grid.Count(kStationGps, 1, 41, 31), 2u);
    // Only the first epoch's band-2 value of 30 counts, because the second epoch's 0 is skipped.
    EXPECT_DOUBLE_EQ(*grid.Mean(kStationGps, 2, 40, 30), 30); // a missing band-2 value is none
    EXPECT_EQ(grid.Count(kStationGps, 2, 40, 30), 1u);
    EXPECT_DOUBLE_EQ(*grid.Mean(kStationGlonass, 1, 40, 30), 20);
    // Satellite 3 at 47° falls alone into the [45, 50) column.
    EXPECT_DOUBLE_EQ(*grid.Mean(kStationGps, 1, 45, 30), 50);
    EXPECT_FALSE(grid.Mean(kStationGalileo, 1, 40, 30));
    EXPECT_FALSE(grid.Min(kStationGps, 1, 50, 30));
    const std::vector<SkyCell> cells = grid.Cells();
    EXPECT_EQ(cells.size(), 4u); // GPS band 1 twice, GPS band 2, GLONASS band 1
}

TEST(SkyGridTest, PlacesEdgesZenithAndOddAnglesOnTheGrid) {
    SkyGrid grid;
    Take(grid, {Sat(kSystemGps, 1, 359, 90, 41), Sat(kSystemGps, 2, 360, 12, 42),
                Sat(kSystemGps, 3, 0, 0, 43),    // no place given: left out
                Sat(kSystemGps, 4, 10, -3, 44),  // below the horizon
                Sat(kSystemNone, 5, 10, 40, 45), // no system
                Sat(kSystemGps, 6, 10, 91, 46)});
    EXPECT_DOUBLE_EQ(*grid.Mean(kStationGps, 1, 355, 85), 41); // the zenith is in the top row
    EXPECT_DOUBLE_EQ(*grid.Mean(kStationGps, 1, 0, 10), 42);   // 360° is north
    // An azimuth of -358 wraps to 2, which lies in the same [0, 5) column as 360.
    EXPECT_DOUBLE_EQ(*grid.Mean(kStationGps, 1, -358, 12), 42) << "azimuth wraps";
    // Only satellites 1 and 2 make cells, so elevation 91 is left out as well.
    EXPECT_EQ(grid.Cells().size(), 2u);
    EXPECT_FALSE(grid.Mean(kStationGps, 1, 0, 95));
}

// Satellites listed all round the sky for `epochs` solutions; those with azimuths in
// [90, 180) have no S/N.
SkyGrid BlockedEast(int epochs) {
    SkyGrid grid;
    for (int t = 0; t < epochs; ++t) {
        std::vector<SatelliteEntry> sky;
        // Eighteen satellites sit at azimuths 2, 22, … 342. The four at 102, 122, 142 and 162 have
        // S/N 0, so in the blocked test only those azimuths should come out obstructed.
        for (int az = 2; az < 360; az += 20)
            sky.push_back(Sat(kSystemGps, static_cast<uint8_t>(az / 20 + 1), az, 42,
                              az >= 90 && az < 180 ? 0 : 44));
        sky.push_back(Sat(kSystemGps, 30, 120, 7, 0)); // below the mask: says nothing
        Take(grid, sky);
    }
    return grid;
}

TEST(SkyGridTest, MarksCellsListedButNeverTrackedAsObstructed) {
    const SkyGrid grid = BlockedEast(12);
    for (int az = 2; az < 360; az += 20)
        EXPECT_EQ(grid.Blocked(az, 42), az >= 90 && az < 180) << az;
    EXPECT_FALSE(grid.Blocked(120, 7)) << "below the elevation mask";
    EXPECT_FALSE(grid.Blocked(30, 70)) << "never listed";
    EXPECT_TRUE(grid.Seen(122, 42));
    // Twelve epochs are enough to mark these cells obstructed, but three are not.
    EXPECT_FALSE(BlockedEast(3).Blocked(122, 42)) << "too few sightings to judge";

    // Tracked now and then, far less often than listed: still obstructed; often: not.
    SkyGrid sometimes = BlockedEast(20);
    Take(sometimes, {Sat(kSystemGps, 7, 122, 42, 30)});
    // One tracking against 20 untracked listings leaves the cell obstructed. After eleven
    // trackings it no longer is.
    EXPECT_TRUE(sometimes.Blocked(122, 42));
    for (int i = 0; i < 10; ++i)
        Take(sometimes, {Sat(kSystemGps, 7, 122, 42, 30)});
    EXPECT_FALSE(sometimes.Blocked(122, 42));

    SkyGridSettings low;
    low.ElevationMaskDeg = 5;
    SkyGrid masked(low);
    for (int i = 0; i < 12; ++i)
        Take(masked, {Sat(kSystemGps, 30, 120, 7, 0)});
    EXPECT_TRUE(masked.Blocked(120, 7)) << "above a lower mask";
}

TEST(SkyGridTest, CsvHasOneRowPerCellAndTheObstructedOnes) {
    SkyGrid grid = BlockedEast(12);
    const std::string csv = grid.CsvText();
    EXPECT_EQ(csv.rfind("system,band,az,el,mean,min,count,blocked\n", 0), 0u);
    // The satellite at 2°, 42° was tracked in all 12 epochs at 44, so its cell 0, 40 has mean and
    // minimum 44.0 and is not obstructed.
    EXPECT_NE(csv.find("\ngps,1,0,40,44.0,44.0,12,0\n"), std::string::npos) << csv;
    // A cell that was listed but never tracked still gets a row: empty mean and minimum, count 0
    // and blocked 1.
    EXPECT_NE(csv.find("\ngps,1,120,40,,,0,1\n"), std::string::npos) << csv;
    EXPECT_EQ(csv.find(",0,5,"), std::string::npos) << "nothing below the mask is blocked";
}

TEST(SiteProfileTest, RoundTripKeepsCellsAndObstructions) {
    SkyGrid grid = BlockedEast(12);
    // The two Galileo epochs share the cell [200, 205) × [60, 65). Band 1 averages 47 and 45 to
    // 46, and band 2 has a minimum of 39 over a count of 2.
    Take(grid, {Sat(kSystemGalileo, 4, 200, 60, 47, 39), Sat(kSystemGalileo, 4, 201, 61, 45, 41)});
    const std::string text = SiteProfileText(grid);
    std::string error;
    ASSERT_TRUE(ParseJson(text, error)) << error;
    const std::optional<SkyGrid> read = ReadSiteProfile(text, error);
    ASSERT_TRUE(read) << error;
    EXPECT_DOUBLE_EQ(*read->Mean(kStationGalileo, 1, 200, 60), 46);
    EXPECT_DOUBLE_EQ(*read->Min(kStationGalileo, 2, 200, 60), 39);
    EXPECT_EQ(read->Count(kStationGalileo, 2, 200, 60), 2u);
    EXPECT_DOUBLE_EQ(*read->Mean(kStationGps, 1, 22, 42), 44);
    EXPECT_TRUE(read->Blocked(122, 42));
    EXPECT_FALSE(read->Blocked(22, 42));
    // Writing the read grid gives identical text, so nothing written is lost on reading.
    EXPECT_EQ(SiteProfileText(*read), text);
}

TEST(SiteProfileTest, BadFilesSayWhatIsWrong) {
    const std::string good =
        R"({"version":1,"cell_deg":5,"cells":[)"
        R"({"system":"gps","band":1,"az":0,"el":5,"mean":45.2,"min":40.0,"count":3}]})";
    std::string error;
    // The good text must read, so each failure below comes from its one change alone.
    ASSERT_TRUE(ReadSiteProfile(good, error)) << error;
    const struct {
        const char* Legend;
        std::string Text;
        const char* Says;
    } cases[] = {
        {"empty", "", "JSON is broken"},
        {"cut short", good.substr(0, good.size() - 3), "JSON is broken"},
        {"trailing text", good + "x", "after the end"},
        {"an array", "[1,2]", "not a JSON object"},
        {"no version", R"({"cell_deg":5,"cells":[]})", "no \"version\""},
        {"newer version", R"({"version":2,"cell_deg":5,"cells":[]})", "version 2"},
        {"other grid", R"({"version":1,"cell_deg":10,"cells":[]})", "\"cell_deg\" must be 5"},
        {"no cells", R"({"version":1,"cell_deg":5})", "no \"cells\""},
        {"unknown system",
         R"({"version":1,"cell_deg":5,"cells":[{"system":"irnss","band":1,"az":0,"el":5,"mean":4,"min":4,"count":1}]})",
         "cell 1 of the site profile has no known \"system\""},
        {"off the grid",
         R"({"version":1,"cell_deg":5,"cells":[{"system":"gps","band":1,"az":7,"el":5,"mean":4,"min":4,"count":1}]})",
         "on the 5° grid"},
        {"band 3",
         R"({"version":1,"cell_deg":5,"cells":[{"system":"gps","band":3,"az":0,"el":5,"mean":4,"min":4,"count":1}]})",
         "\"band\" 1 or 2"},
        {"min above mean",
         R"({"version":1,"cell_deg":5,"cells":[{"system":"gps","band":1,"az":0,"el":5,"mean":4,"min":9,"count":1}]})",
         "min not above mean"},
        {"text for a number",
         R"({"version":1,"cell_deg":5,"cells":[{"system":"gps","band":1,"az":0,"el":5,"mean":"4","min":4,"count":1}]})",
         "S/N \"mean\""},
        {"bad blocked", R"({"version":1,"cell_deg":5,"cells":[],"blocked":[{"az":0}]})",
         "blocked cell"},
        {"deep nesting", std::string(200, '[') + std::string(200, ']'), "nesting too deep"},
    };
    // Every message names its fault and also carries the same command hint checked on the last
    // line.
    for (const auto& c : cases) {
        error.clear();
        EXPECT_FALSE(ReadSiteProfile(c.Text, error)) << c.Legend;
        EXPECT_NE(error.find(c.Says), std::string::npos) << c.Legend << ": " << error;
        EXPECT_NE(error.find("veltrano-cli skymap"), std::string::npos) << c.Legend;
    }
}

TEST(SiteProfileTest, LoadsFromAFileAndNamesItInErrors) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("veltrano_profile_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path good = dir / "site.json";
    const std::filesystem::path bad = dir / "bad.json";
    std::ofstream(good) << SiteProfileText(BlockedEast(12));
    // The bad file stops inside the object, so it is broken JSON rather than a bad profile.
    std::ofstream(bad) << "{\"version\":1";
    std::string error;
    const std::optional<SkyGrid> grid = LoadSiteProfile(good.string(), error);
    ASSERT_TRUE(grid) << error;
    EXPECT_TRUE(grid->Blocked(122, 42));
    const struct {
        std::filesystem::path Path;
        const char* Says;
    } cases[] = {
        {dir / "missing.json", "cannot read the site profile"},
        {dir, "not a regular file"},
        {bad, "JSON is broken"},
    };
    // Each failure, whether a missing path, a directory or broken JSON, names its path in the
    // error.
    for (const auto& c : cases) {
        EXPECT_FALSE(LoadSiteProfile(c.Path.string(), error)) << c.Path;
        EXPECT_NE(error.find(c.Says), std::string::npos) << error;
        EXPECT_NE(error.find(c.Path.string()), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}

TEST(JsonValueTest, ReadsEscapesNumbersAndRefusesBadForms) {
    std::string error;
    const auto doc =
        ParseJson(R"( {"a":[true,false,null,-1.5e2,0],"s":"x\"\u00e9\ud83d\ude00"} )", error);
    ASSERT_TRUE(doc) << error;
    const JsonValue* a = doc->Find("a");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->Items.size(), 5u);
    EXPECT_TRUE(a->Items[0].Flag);
    EXPECT_EQ(a->Items[2].Type, JsonValue::Kind::Null);
    EXPECT_DOUBLE_EQ(a->Items[3].Number, -150);
    EXPECT_EQ(doc->Find("s")->Text, "x\"\xC3\xA9\xF0\x9F\x98\x80");
    // The parser refuses a leading zero, a trailing dot, a bare minus, a missing colon, a trailing
    // comma, a raw newline in a string, an unknown escape, a cut literal, a lone surrogate and a
    // number beyond double range.
    for (const char* bad : {"01", "1.", "-", "{\"a\" 1}", "[1,]", "\"a\nb\"", "\"\\x\"", "tru",
                            "\"\\ud800\"", "1e999"})
        EXPECT_FALSE(ParseJson(bad, error)) << bad;
}

TEST(SnrColourTest, RunsFromRedThroughYellowToBlue) {
    // Values outside the scale take its end colours, as 10 and 99 show.
    EXPECT_EQ(SnrColour(10), SnrColour(kSnrScaleLowDb));
    EXPECT_EQ(SnrColour(99), SnrColour(kSnrScaleHighDb));
    EXPECT_GT(SnrColour(20).Red, SnrColour(20).Blue);
    EXPECT_GT(SnrColour(55).Blue, SnrColour(55).Red);
    // The middle of the scale has both red and green high, which makes it yellow.
    const Rgb yellow = SnrColour(38);
    EXPECT_GT(yellow.Green, 200);
    EXPECT_GT(yellow.Red, 200);
}

} // namespace
} // namespace veltrano
