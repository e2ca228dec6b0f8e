// veltrano-cli stats as a whole process: the panels after the demo recordings, the strip after
// real NMEA logs against their own GSV sentences, the statistic's options, live input and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/json_check.h"
#include "support/nmea_line.h"
#include "tools/sim/sim_process.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::CliTest;
using test::Lines;
using test::ReadFile;

// The line of one panel ("snr", "statistic", ...) without its separating comma.
std::string PanelLine(const std::string& out, const std::string& key) {
    for (std::string line : Lines(out)) {
        if (line.rfind('{', 0) == 0) line.erase(0, 1);
        if (line.rfind("\"" + key + "\":", 0) != 0) continue;
        if (!line.empty() && line.back() == ',') line.pop_back();
        return line;
    }
    return {};
}

// The reviewed documents of the three demo recordings, byte for byte.
TEST_F(CliTest, StatsMatchesGoldenFiles) {
    const fs::path samples(VELTRANO_SAMPLES);
    const fs::path golden = fs::path(VELTRANO_TEST_DATA) / "golden";
    for (const auto& [sample, expected] :
         std::map<std::string, std::string>{{"demo.b2", "stats_demo_b2.json"},
                                            {"demo.dat", "stats_demo_dat.json"},
                                            {"demo_nmea.nme", "stats_demo_nmea.json"}}) {
        const CliRun run = Cli("stats '" + (samples / sample).string() + "'");
        ASSERT_EQ(run.Exit, 0) << sample << ": " << run.Err;
        EXPECT_TRUE(test::JsonCheck::IsValid(run.Out)) << sample;
        EXPECT_EQ(run.Out, ReadFile(golden / expected)) << sample;
    }
}

// --- The strip after a real log: its last complete GSV cycle, read from the log's own text. ---

struct StripSatellite {
    std::string System;
    int Number = 0;
    int Snr = 0;
};

std::vector<std::string> SplitFields(const std::string& body) {
    std::vector<std::string> fields(1);
    for (const char c : body) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The sentence between '$' and '*' when its checksum (if it has one) holds, else empty.
std::string CheckedBody(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (line.size() < 2 || line[0] != '$') return {};
    const size_t star = line.find('*');
    if (star == std::string::npos) return line.substr(1);
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i)
        sum ^= static_cast<unsigned char>(line[i]);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    std::string given = line.substr(star + 1, 2);
    for (char& c : given)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return given == hex ? line.substr(1, star - 1) : std::string();
}

// System and number of a satellite ID as GSV talkers number them (0: an empty entry).
StripSatellite Identify(const std::string& talker, int id, bool glonassTalkerSeen) {
    if (talker == "GA" && id <= 64) return {"Galileo", id};
    if (talker == "BD" && id <= 64) return {"BeiDou", id};
    if (id <= 32) return {"GPS", id};
    if (id > 64 && talker == "GP" && glonassTalkerSeen) return {"Q", id - 64};
    if (id >= 64 && id <= 94) return {"GLONASS", id - 64};
    if (id < 64) return {"SBAS", id + 87};
    if (id >= 151 && id <= 200) return {"Galileo", id - 150};
    if (id >= 201) return {"BeiDou", id - 200};
    ADD_FAILURE() << "satellite ID " << id << " names no system";
    return {};
}

int Number(const std::string& field) {
    return field.empty() ? 0 : std::atoi(field.c_str());
}

// The GPGSV, GLGSV, GAGSV and BDGSV sentences in order. A GPS, GLONASS or Galileo sentence whose
// talker already sent the last part of its group ends the cycle before it; that cycle is the
// complete one. BeiDou never ends one. At most 64 entries are kept.
std::vector<StripSatellite> LastCompleteCycle(const std::string& log) {
    std::vector<StripSatellite> running, complete;
    std::vector<std::string> ended;
    bool glonassTalkerSeen = false;
    for (const std::string& line : Lines(log)) {
        const std::string body = CheckedBody(line);
        const std::vector<std::string> f = SplitFields(body);
        const std::string& address = f[0];
        if (address != "GPGSV" && address != "GLGSV" && address != "GAGSV" && address != "BDGSV")
            continue;
        const std::string talker = address.substr(0, 2);
        if (talker == "GL") glonassTalkerSeen = true;
        const bool closes = talker != "BD";
        if (closes && std::find(ended.begin(), ended.end(), talker) != ended.end()) {
            complete = running;
            running.clear();
            ended.clear();
        }
        if (closes && f.size() > 2 && Number(f[1]) == Number(f[2])) ended.push_back(talker);
        // Groups of four after the three counts, the last one possibly cut short; a lone
        // trailing field is a signal ID, no satellite.
        const size_t groups = f.size() >= 3 ? (f.size() - 3) / 4 : 0;
        for (size_t i = 4; i < 4 + 4 * groups && running.size() < 64; i += 4) {
            const int id = Number(f[i]);
            StripSatellite s = id == 0 ? StripSatellite{} : Identify(talker, id, glonassTalkerSeen);
            s.Snr = i + 3 < f.size() ? std::min(Number(f[i + 3]), 255) : 0;
            running.push_back(s);
        }
    }
    return complete;
}

// The strip with "All Satellites" unticked: a column per satellite above 10 dB-Hz, by system
// (GPS, GLONASS, Galileo, BeiDou, SBAS, Q) and number.
std::string StripLine(std::vector<StripSatellite> sats) {
    const std::vector<std::string> order = {"GPS", "GLONASS", "Galileo", "BeiDou", "SBAS", "Q"};
    auto rank = [&](const StripSatellite& s) {
        return std::find(order.begin(), order.end(), s.System) - order.begin();
    };
    std::stable_sort(sats.begin(), sats.end(), [&](const auto& a, const auto& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a.Number < b.Number;
    });
    std::string line = "\"snr\":[";
    bool first = true;
    for (const StripSatellite& s : sats) {
        if (s.System.empty() || s.Snr <= 10) continue;
        if (!first) line += ',';
        first = false;
        line += R"({"number":)" + std::to_string(s.Number) + R"(,"system":")" + s.System +
                R"(","snr1":)" + std::to_string(s.Snr) + "}";
    }
    return line + "]";
}

TEST_F(CliTest, StatsStripShowsTheLastCompleteGsvCycleOfRealLogs) {
    const fs::path logs = fs::path(VELTRANO_TEST_DATA) / "nmea-logs";
    int withColumns = 0;
    for (const auto& entry : fs::directory_iterator(logs)) {
        if (entry.path().extension() != ".log") continue;
        SCOPED_TRACE(entry.path().filename().string());
        // The collection's comment lines are no receiver output.
        std::string stream;
        for (const std::string& line : Lines(ReadFile(entry.path()))) {
            if (line.rfind('#', 0) != 0) stream += line + "\n";
        }
        test::WriteFile(Dir / "log.nme", Bytes(stream.begin(), stream.end()));
        const CliRun run = Cli("stats '" + (Dir / "log.nme").string() + "'");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        const std::string expected = StripLine(LastCompleteCycle(stream));
        EXPECT_EQ(PanelLine(run.Out, "snr"), expected);
        if (expected != "\"snr\":[]") ++withColumns;
    }
    EXPECT_EQ(withColumns, 19); // every log but nmea-rtk.log, which has no GSV sentence
}

// Two time marks 0.99999995 s apart and a connection status: the windows they open.
TEST_F(CliTest, StatsShowsTimeMarksAndConnectionStatus) {
    const std::string stream = test::NmeaLine("PXTME,1,100.000000100") +
                               test::NmeaLine("PXTME,2,101.000000050") +
                               test::NmeaLine("PXCST,2,-70,H,1,1");
    test::WriteFile(Dir / "marks.nme", Bytes(stream.begin(), stream.end()));
    const CliRun run = Cli("stats '" + (Dir / "marks.nme").string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(PanelLine(run.Out, "time_marks"),
              R"("time_marks":{"events":2,"counter":"2 / 1","time":"101.000000050",)"
              R"("delta":"0.999999950","deltaMin":"0.999999950","deltaMax":"0.999999950",)"
              R"("peakToPeak":"0.000000000","chartPoints":1,)"
              R"("lastPoint":{"counter":2,"deviation_ns":-49.99999703159119}})");
    EXPECT_EQ(PanelLine(run.Out, "connection"),
              R"("connection":{"roaming":{"text":"Home Network","colour":"#008000"},)"
              R"("modemStatus":{"text":"Registered","colour":"#00ff00"},)"
              R"("channelStatus":{"text":"Connecting...","colour":"#00ffff"},)"
              R"("rtcmStatus":{"text":"Connecting...","colour":"#00ffff"},)"
              R"("rssi":{"text":"-70 dBm","colour":"#008000"}})");
}

// --- Options, live input, errors. ---

TEST_F(CliTest, StatsFilterOptionsReachTheStatistic) {
    const std::string nmea = (fs::path(VELTRANO_SAMPLES) / "demo_nmea.nme").string();
    const std::string plain = PanelLine(Cli("stats '" + nmea + "'").Out, "statistic");
    const CliRun run =
        Cli("stats --max-hdop 0.6 --max-vdop 9.9 --diff --no-obs --3d '" + nmea + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const std::string filtered = PanelLine(run.Out, "statistic");
    EXPECT_NE(filtered.find("\"filter\":{\"maxHdop\":\"0.6\",\"maxVdop\":\"9.9\",\"diff\":true,"
                            "\"obs\":false,\"3d\":true}"),
              std::string::npos)
        << filtered;
    EXPECT_NE(plain.find("\"n_count\":1140,"), std::string::npos) << plain;
    // Fewer solutions pass; every one is still seen.
    EXPECT_EQ(filtered.find("\"n_count\":1140,"), std::string::npos) << filtered;
    EXPECT_NE(filtered.find("\"nall_count\":1200,"), std::string::npos) << filtered;
}

// Minutes that round up to 60 at the printed precision carry into the degrees, in the
// position and the statistic panel alike.
TEST_F(CliTest, StatsCoordinatesCarrySixtyMinutesIntoTheDegrees) {
    const fs::path input = Dir / "carry.nme";
    std::string text;
    for (const char* time : {"120000.00", "120001.00"}) {
        text += test::NmeaLine(std::string("GPGGA,") + time +
                               ",5559.9999999,N,03759.99999996,W,1,08,0.9,150.0,M,14.0,M,,");
    }
    test::WriteFile(input, Bytes(text.begin(), text.end()));
    const CliRun run = Cli("stats --protocol nmea '" + input.string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    for (const char* panel : {"position", "statistic"}) {
        const std::string line = PanelLine(run.Out, panel);
        EXPECT_NE(line.find("56\u00B000.000000N"), std::string::npos) << line;
        EXPECT_NE(line.find("038\u00B000.000000W"), std::string::npos) << line;
        EXPECT_EQ(line.find("60.000000"), std::string::npos) << line;
    }
}

// A stream that stays open ends with SIGTERM and shows what the file shows.
TEST_F(CliTest, StatsOfALiveStreamEndsOnSignal) {
    const fs::path sample = fs::path(VELTRANO_SAMPLES) / "demo.b2";
    const fs::path out = Dir / "stdout.txt";
    const std::string command = "(cat '" + sample.string() +
                                "'; sleep 3) | timeout --preserve-status -s TERM 1.5 '" +
                                VELTRANO_CLI + "' stats --protocol binr2 - >'" + out.string() + "'";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    EXPECT_EQ(ReadFile(out),
              ReadFile(fs::path(VELTRANO_TEST_DATA) / "golden" / "stats_demo_b2.json"));
}

TEST_F(CliTest, StatsReadsATcpServer) {
    sim::test::SimProcess sim({"--rate", "10", "--protocol", "binr2", "--tcp", "0"});
    const std::string where = sim.NextLine();
    ASSERT_FALSE(where.empty());
    const fs::path out = Dir / "stdout.txt";
    const std::string command = std::string("timeout --preserve-status -s TERM 2 '") +
                                VELTRANO_CLI + "' stats --protocol binr2 tcp://" + where + " >'" +
                                out.string() + "'";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    const std::string document = ReadFile(out);
    EXPECT_TRUE(test::JsonCheck::IsValid(document)) << document;
    const std::string statistic = PanelLine(document, "statistic");
    EXPECT_EQ(statistic.find("\"nall_count\":0,"), std::string::npos) << statistic;
}

TEST_F(CliTest, StatsUsageErrors) {
    struct Case {
        std::string Args;
        int Exit;
        std::string Error; // the first line of standard error
    };
    const std::string demo = "'" + (fs::path(VELTRANO_SAMPLES) / "demo.b2").string() + "'";
    const std::string missing = (Dir / "missing.b2").string();
    const Case cases[] = {
        {"stats --max-hdop 1.55 " + demo, 2,
         "veltrano-cli stats: --max-hdop takes a limit of one digit, a point and one digit "
         "(such as 1.5), not '1.55'"},
        {"stats --max-vdop 2 " + demo, 2,
         "veltrano-cli stats: --max-vdop takes a limit of one digit, a point and one digit "
         "(such as 1.5), not '2'"},
        {"stats --max-hdop 1,5 " + demo, 2,
         "veltrano-cli stats: --max-hdop takes a limit of one digit, a point and one digit "
         "(such as 1.5), not '1,5'"},
        {"stats " + demo + " --max-hdop", 2,
         "veltrano-cli stats: --max-hdop needs a limit such as 1.5"},
        {"stats --verbose " + demo, 2, "veltrano-cli stats: unexpected argument '--verbose'"},
        {"stats --protocol gps " + demo, 2, "veltrano-cli stats: unknown protocol 'gps'"},
        {"stats run.txt", 2,
         "veltrano-cli stats: the name of 'run.txt' tells no protocol; give --protocol"},
        {"stats", 2,
         "usage: veltrano-cli stats [--protocol nmea|binr|binr2] [--max-hdop D.D] "
         "[--max-vdop D.D]"},
        {"stats '" + missing + "'", 1,
         "veltrano-cli stats: cannot open " + missing + ": No such file or directory"},
        {"stats --protocol nmea '" + Dir.string() + "'", 1,
         "veltrano-cli stats: cannot read " + Dir.string() + ": it is a directory"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.Args);
        EXPECT_EQ(run.Exit, c.Exit) << c.Args;
        EXPECT_EQ(run.Out, "") << c.Args;
        const auto lines = Lines(run.Err);
        ASSERT_FALSE(lines.empty()) << c.Args;
        EXPECT_EQ(lines[0], c.Error) << c.Args;
    }
    const CliRun help = Cli("stats --help");
    EXPECT_EQ(help.Exit, 0);
    EXPECT_EQ(help.Out.rfind("usage: veltrano-cli stats", 0), 0u);
    EXPECT_NE(Cli("--help").Out.find("\n  stats "), std::string::npos);
}

} // namespace
} // namespace veltrano
