// veltrano-cli skymap as a whole process: the demo recordings' cells, the picture, the site
// profile read by Python's json module, a hand-made log with an obstructed sector, the errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/nmea_line.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::CliTest;
using test::Lines;
using test::NmeaLine;
using test::ReadFile;

// Wraps the sample's path in single quotes so that the shell command built by Cli keeps it as one
// word, even when the path holds spaces.
std::string Sample(const char* name) {
    return "'" + (fs::path(VELTRANO_SAMPLES) / name).string() + "'";
}

// Splits on every comma and keeps empty fields. A blocked row such as "gps,1,105,40,,,0,1" still
// gives eight fields.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
        const size_t comma = line.find(',', from);
        // When no comma is left, comma - from wraps to a huge count, so substr takes the rest of
        // the line.
        fields.push_back(line.substr(from, comma - from));
        if (comma == std::string::npos) return fields;
        from = comma + 1;
    }
}

using SkymapTest = CliTest;

// Each demo recording gives a CSV header and then one row per cell. Every row must lie on the 5°
// grid within [0,360) × [0,90).
TEST_F(SkymapTest, DemoRecordingsGivePlausibleCells) {
    for (const char* demo : {"demo.b2", "demo.dat", "demo_nmea.nme"}) {
        SCOPED_TRACE(demo);
        const CliRun run = Cli("skymap " + Sample(demo));
        ASSERT_EQ(run.Exit, 0) << run.Err;
        const std::vector<std::string> lines = Lines(run.Out);
        ASSERT_GT(lines.size(), 20u);
        EXPECT_EQ(lines[0], "system,band,az,el,mean,min,count,blocked");
        std::map<std::string, int> systems;
        for (size_t i = 1; i < lines.size(); ++i) {
            // Skips blank lines, such as the one a trailing newline leaves.
            if (lines[i].empty()) continue;
            const std::vector<std::string> f = Fields(lines[i]);
            ASSERT_EQ(f.size(), 8u) << lines[i];
            ++systems[f[0]];
            const int az = std::stoi(f[2]);
            const int el = std::stoi(f[3]);
            EXPECT_TRUE(az >= 0 && az < 360 && az % 5 == 0) << lines[i];
            EXPECT_TRUE(el >= 0 && el < 90 && el % 5 == 0) << lines[i];
            // Blocked rows are skipped before their S/N fields are parsed, because those fields
            // may be empty.
            if (f[7] == "1") continue;
            const double mean = std::stod(f[4]);
            const double min = std::stod(f[5]);
            // The S/N of a cell must lie above 5 and below 70, with its minimum no greater than
            // its mean.
            EXPECT_TRUE(min > 5 && min <= mean && mean < 70) << lines[i];
            EXPECT_GT(std::stoi(f[6]), 0) << lines[i];
        }
        // operator[] inserts a zero count when no gps row appeared, so the test fails here instead
        // of throwing.
        EXPECT_GT(systems["gps"], 0);
    }
}

TEST_F(SkymapTest, PictureAndProfileAreReadableFiles) {
    const fs::path png = Dir / "map.png";
    // The extension given to -o selects the output: .png here and .json below.
    CliRun run = Cli("skymap " + Sample("demo.b2") + " -o '" + png.string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // With -o, standard output carries a summary instead of the CSV rows.
    EXPECT_NE(run.Out.find("cells with S/N: "), std::string::npos) << run.Out;
    const std::string bytes = ReadFile(png);
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: a 4-byte length, a 4-byte type,
    // 13 data bytes and a 4-byte CRC. Past that size, be32 can read the width at 16 and the height
    // at 20.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    // Reads a big-endian 32-bit value. Each byte is cast through uint8_t first so that a byte of
    // 0x80 or more does not sign-extend.
    const auto be32 = [&bytes](size_t at) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
               static_cast<uint8_t>(bytes[at + 3]);
    };
    // The IHDR data start with the width (720) and then the height (800).
    EXPECT_EQ(be32(16), 720u);
    EXPECT_EQ(be32(20), 800u);
    EXPECT_GT(bytes.size(), 10000u) << "a picture with cells, rings and texts";

    const fs::path profile = Dir / "site.json";
    run = Cli("skymap " + Sample("demo_nmea.nme") + " -o '" + profile.string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // The Python script exits with 0 only when every assert holds. Any other status fails the
    // EXPECT below, including the one from a missing python3.
    const std::string check =
        "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
        "assert d[\"version\"]==1 and d[\"cell_deg\"]==5 and len(d[\"cells\"])>20; "
        "assert all(c[\"system\"] in (\"gps\",\"glonass\",\"galileo\",\"beidou\",\"sbas\") and "
        "c[\"min\"]<=c[\"mean\"] and c[\"count\"]>0 and c[\"az\"]%5==0 for c in d[\"cells\"])' '" +
        profile.string() + "'";
    // On failure, prints the first 400 bytes of the profile to show what was written.
    EXPECT_EQ(std::system(check.c_str()), 0) << ReadFile(profile).substr(0, 400);
}

// A minute of GGA and GSV from twelve satellites at 40° elevation every 30° of azimuth; those
// at azimuths 90..180 are listed without S/N, as behind a wall to the south-east.
std::string BlockedSectorLog() {
    std::string log;
    const int azimuths[] = {15, 45, 75, 105, 135, 165, 195, 225, 255, 285, 315, 345};
    // Writes 60 epochs, one per second, stamped 120000.00 through 120059.00.
    for (int t = 0; t < 60; ++t) {
        char time[16];
        std::snprintf(time, sizeof time, "1200%02d.00", t);
        log += NmeaLine(std::string("GPGGA,") + time +
                        ",4807.038,N,01131.000,E,1,09,0.9,545.4,M,46.9,M,,");
        // Splits the twelve satellites into three GSV sentences of four entries. Each sentence
        // carries "3,part,12": the number of sentences, this sentence's number and the satellites
        // in view.
        for (int part = 0; part < 3; ++part) {
            std::string body = "GPGSV,3," + std::to_string(part + 1) + ",12";
            for (int k = 0; k < 4; ++k) {
                const int i = part * 4 + k;
                const int az = azimuths[i];
                // Each entry is ID, elevation 40, azimuth and S/N. Of the azimuths, only 105, 135
                // and 165 fall in 90..180, and those get an empty S/N.
                body += "," + std::to_string(i + 1) + ",40," + std::to_string(az) + "," +
                        (az >= 90 && az < 180 ? "" : "44");
            }
            log += NmeaLine(body);
        }
    }
    return log;
}

TEST_F(SkymapTest, MarksASectorWithoutSignalObstructed) {
    const fs::path log = Dir / "wall.nme";
    std::ofstream(log, std::ios::binary) << BlockedSectorLog();
    const CliRun run = Cli("skymap '" + log.string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    int blocked = 0, open = 0;
    for (const std::string& line : Lines(run.Out)) {
        // Skips blank lines and the header row, which starts with "system".
        if (line.empty() || line.rfind("system", 0) == 0) continue;
        const std::vector<std::string> f = Fields(line);
        ASSERT_EQ(f.size(), 8u) << line;
        const int az = std::stoi(f[2]);
        // Every satellite stands at 40°, so every cell must be at elevation 40.
        EXPECT_EQ(f[3], "40") << line;
        if (az >= 90 && az < 180) {
            EXPECT_EQ(f[7], "1") << line;
            EXPECT_EQ(f[4], "") << line;
            ++blocked;
        } else {
            EXPECT_EQ(f[7], "0") << line;
            // The open satellites always report 44, so their mean prints with one decimal as 44.0.
            EXPECT_EQ(f[4], "44.0") << line;
            ++open;
        }
    }
    // The counts expect one cell per satellite: the three at 105, 135 and 165 are blocked and the
    // other nine are open.
    EXPECT_EQ(blocked, 3);
    EXPECT_EQ(open, 9);

    // A mask above the satellites leaves nothing obstructed.
    const CliRun masked = Cli("skymap --elevation-mask 45 '" + log.string() + "'");
    ASSERT_EQ(masked.Exit, 0) << masked.Err;
    // A data row that ends in ",1" would mark a blocked cell. The header ends in "blocked", so it
    // cannot match.
    EXPECT_EQ(masked.Out.find(",1\n"), std::string::npos) << masked.Out;
}

// The simulator's blockage of the sector 90..180 degrees for a whole recording: the cells where
// its satellites stood are obstructed, and only there.
TEST_F(SkymapTest, FindsTheSectorASimulatedBlockageHides) {
    const fs::path rec = Dir / "blocked.b2";
    // Records 900 s at 1 Hz with the blockage injected from second 0 for 900 s. The simulator's
    // own output is discarded.
    const std::string sim = std::string(VELTRANO_SIM) +
                            " --protocol binr2 --rate 1 --inject blockage@0+900 --duration 900"
                            " --out '" +
                            rec.string() + "' > /dev/null";
    ASSERT_EQ(std::system(sim.c_str()), 0) << sim;
    const CliRun run = Cli("skymap '" + rec.string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    int blocked = 0, tracked = 0;
    for (const std::string& line : Lines(run.Out)) {
        if (line.empty() || line.rfind("system", 0) == 0) continue;
        const std::vector<std::string> f = Fields(line);
        ASSERT_EQ(f.size(), 8u) << line;
        const int az = std::stoi(f[2]);
        // A cell across the sector's edge may hold satellites on either side.
        const bool inside = az >= 90 && az < 180;
        if (f[7] == "1") {
            ++blocked;
            // A blocked cell may start at 85, since that cell can hold satellites just past the
            // 90° edge.
            EXPECT_TRUE(az >= 85 && az < 180) << line;
        }
        if (!f[4].empty()) {
            ++tracked;
            // S/N is tolerated in the edge cells at 90 and 175. Only cells from 95 to 170 must
            // hold none.
            EXPECT_FALSE(inside && az >= 95 && az < 175) << "S/N behind the obstacle: " << line;
        }
    }
    // At least two cells must be blocked and more than 20 must have tracked S/N.
    EXPECT_GE(blocked, 2) << run.Out;
    EXPECT_GT(tracked, 20);
}

TEST_F(SkymapTest, ErrorsSayWhatToDo) {
    const fs::path csvNamed = Dir / "wall.csv";
    // The NMEA log is saved under a .csv name. The last case therefore names its protocol and aims
    // -o at the input itself.
    std::ofstream(csvNamed, std::ios::binary) << BlockedSectorLog();
    const fs::path empty = Dir / "empty.nme";
    // A single GGA sentence with no GSV gives a recording with no satellites.
    std::ofstream(empty) << NmeaLine(
        "GPGGA,120000.00,4807.038,N,01131.000,E,1,09,0.9,545.4,M,,M,,");
    // Usage errors are expected to exit with 2 and unusable input with 1. Says need only appear
    // somewhere in standard error.
    const struct {
        std::string Args;
        int Exit;
        const char* Says;
    } cases[] = {
        {"skymap " + Sample("demo.b2") + " -o map.txt", 2, ".csv, .json or .png"},
        {"skymap --band 3 " + Sample("demo.b2"), 2, "--band takes 1 or 2"},
        {"skymap --system irnss " + Sample("demo.b2"), 2, "--system takes gps"},
        {"skymap --elevation-mask 95 " + Sample("demo.b2"), 2, "0 to 80"},
        {"skymap", 2, "usage: veltrano-cli skymap"},
        {"skymap '" + (Dir / "missing.nme").string() + "'", 1, "give a readable recording"},
        {"skymap '" + empty.string() + "'", 1, "no satellites"},
        {"skymap --protocol nmea '" + csvNamed.string() + "' -o '" + csvNamed.string() + "'", 1,
         "would overwrite the input"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(c.Args);
        EXPECT_EQ(run.Exit, c.Exit) << c.Args;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << c.Args << ": " << run.Err;
    }
    const CliRun help = Cli("skymap --help");
    EXPECT_EQ(help.Exit, 0);
    // Help goes to standard output with exit status 0 and documents the elevation-mask option.
    EXPECT_NE(help.Out.find("--elevation-mask DEG"), std::string::npos);
}

} // namespace
} // namespace veltrano
