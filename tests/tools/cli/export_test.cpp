// veltrano-cli export and report as whole processes: the demo recordings' tracks read back by
// gpsbabel and Python's csv module, the report's figures against the stats document, the
// selection options and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/cli_run.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::CliTest;
using test::Lines;
using test::ReadFile;
using test::WriteFile;

const char* const kDemos[] = {"demo.b2", "demo.dat", "demo_nmea.nme"};

std::string Sample(const char* name) {
    return "'" + (fs::path(VELTRANO_SAMPLES) / name).string() + "'";
}

// Standard output of a shell command.
std::string ShellOutput(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    return out;
}

struct Point {
    double Lat, Lon;
};

// "lat,lon..." lines to points.
std::vector<Point> Points(const std::string& text) {
    std::vector<Point> points;
    for (const std::string& line : Lines(text)) {
        if (line.empty()) continue;
        char* end = nullptr;
        const double lat = std::strtod(line.c_str(), &end);
        const double lon = std::strtod(end + 1, nullptr);
        points.push_back({lat, lon});
    }
    return points;
}

void ExpectSamePoints(const std::vector<Point>& read, const std::vector<Point>& expected,
                      const std::string& what) {
    ASSERT_EQ(read.size(), expected.size()) << what;
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_NEAR(read[i].Lat, expected[i].Lat, 1e-7) << what << " point " << i;
        ASSERT_NEAR(read[i].Lon, expected[i].Lon, 1e-7) << what << " point " << i;
    }
}

// A number of the stats document, by its key.
double JsonNumber(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\":");
    EXPECT_NE(at, std::string::npos) << key;
    if (at == std::string::npos) return NAN;
    return std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

// A cell of the report's table by its id ("all-count").
std::string Cell(const std::string& html, const std::string& id) {
    std::smatch match;
    if (!std::regex_search(html, match, std::regex("<td id=\"" + id + "\">([^<]*)</td>")))
        return "(no cell " + id + ")";
    return match[1];
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

class ExportTest : public CliTest {
protected:
    // gpsbabel's own CSV writer with nine decimals (its unicsv writes six).
    std::string Style() {
        const fs::path style = Dir / "points.style";
        if (!fs::exists(style)) {
            std::FILE* f = std::fopen(style.c_str(), "w");
            std::fputs("FIELD_DELIMITER COMMA\nRECORD_DELIMITER NEWLINE\nBADCHARS COMMA\n"
                       "IFIELD LAT_DECIMAL, \"\", \"%.9f\"\nIFIELD LON_DECIMAL, \"\", \"%.9f\"\n",
                       f);
            std::fclose(f);
        }
        return "xcsv,style='" + style.string() + "'";
    }
};

TEST_F(ExportTest, DemoTracksReadBackByGpsbabelAndPython) {
    for (const char* demo : kDemos) {
        const CliRun stats = Cli("stats " + Sample(demo));
        ASSERT_EQ(stats.Exit, 0) << stats.Err;
        const auto accepted = static_cast<size_t>(JsonNumber(stats.Out, "n_count"));
        ASSERT_GT(accepted, 0u) << demo;

        const fs::path base = Dir / demo;
        for (const char* format : {"gpx", "kml", "csv"}) {
            const CliRun run = Cli(std::string("export --format ") + format + " " + Sample(demo) +
                                   " -o '" + base.string() + "." + format + "'");
            ASSERT_EQ(run.Exit, 0) << demo << " " << format << ": " << run.Err;
            EXPECT_NE(run.Out.find("solutions: " + std::to_string(accepted) + " of "),
                      std::string::npos)
                << run.Out;
        }

        // One row per accepted solution, every row complete, as Python's csv module reads it.
        const std::string csv = ShellOutput(
            "python3 -c 'import csv, sys\n"
            "rows = list(csv.reader(open(sys.argv[1], newline=\"\")))\n"
            "assert rows[0][:5] == [\"utc\", \"latitude_deg\", \"longitude_deg\", \"height_m\", "
            "\"solution_type\"], rows[0]\n"
            "assert all(len(r) == len(rows[0]) for r in rows)\n"
            "for r in rows[1:]: print(r[1] + \",\" + r[2])' '" +
            base.string() + ".csv'");
        const std::vector<Point> expected = Points(csv);
        ASSERT_EQ(expected.size(), accepted) << demo;

        const std::string gpx = ShellOutput("gpsbabel -t -i gpx -f '" + base.string() +
                                            ".gpx' -o " + Style() + " -F -");
        ExpectSamePoints(Points(gpx), expected, std::string(demo) + " GPX");
        const std::string kmlTrack =
            ShellOutput("gpsbabel -i kml -f '" + base.string() +
                        ".kml' -x nuketypes,waypoints -o " + Style() + " -F -");
        ExpectSamePoints(Points(kmlTrack), expected, std::string(demo) + " KML track");
        const std::string kmlPoints =
            ShellOutput("gpsbabel -i kml -f '" + base.string() + ".kml' -x nuketypes,tracks -o " +
                        Style() + " -F -");
        ExpectSamePoints(Points(kmlPoints), expected, std::string(demo) + " KML points");
    }
}

TEST_F(ExportTest, ReportFiguresEqualTheStatsDocument) {
    for (const char* demo : kDemos) {
        for (const std::string filters : {"", "--max-hdop 0.7 --3d"}) {
            const std::string legend = std::string(demo) + " " + filters;
            const CliRun stats = Cli("stats " + filters + " " + Sample(demo));
            ASSERT_EQ(stats.Exit, 0) << stats.Err;
            const fs::path html = Dir / (std::string(demo) + ".html");
            const CliRun run =
                Cli("report " + filters + " " + Sample(demo) + " -o '" + html.string() + "'");
            ASSERT_EQ(run.Exit, 0) << legend << ": " << run.Err;
            const std::string page = ReadFile(html);
            const std::string& json = stats.Out;
            EXPECT_EQ(Cell(page, "all-count"),
                      std::to_string(static_cast<int>(JsonNumber(json, "n_count"))))
                << legend;
            EXPECT_EQ(Cell(page, "all-lat_deg"), Fixed(JsonNumber(json, "lat_deg"), 9)) << legend;
            EXPECT_EQ(Cell(page, "all-lon_deg"), Fixed(JsonNumber(json, "lon_deg"), 9)) << legend;
            EXPECT_EQ(Cell(page, "all-height_m"), Fixed(JsonNumber(json, "alt_m"), 3)) << legend;
            EXPECT_EQ(Cell(page, "all-std_north_m"), Fixed(JsonNumber(json, "rmsNorth_m"), 3))
                << legend;
            EXPECT_EQ(Cell(page, "all-std_east_m"), Fixed(JsonNumber(json, "rmsEast_m"), 3))
                << legend;
            EXPECT_EQ(Cell(page, "all-std_up_m"), Fixed(JsonNumber(json, "rmsH_m"), 3)) << legend;
            EXPECT_EQ(Cell(page, "all-drms_m"), Fixed(JsonNumber(json, "rms2D_m"), 3)) << legend;
            EXPECT_EQ(Cell(page, "all-2drms_m"), Fixed(2 * JsonNumber(json, "rms2D_m"), 3))
                << legend;
        }
    }
}

TEST_F(ExportTest, TypesAndTimeSpanSelectSolutions) {
    const fs::path all = Dir / "all.csv";
    ASSERT_EQ(Cli("export --format csv " + Sample("demo.b2") + " -o '" + all.string() + "'").Exit,
              0);
    const std::vector<std::string> rows = Lines(ReadFile(all));
    ASSERT_GT(rows.size(), 200u);
    // The span of rows 100 to 199, by their own times.
    const std::string from = rows[100].substr(0, rows[100].find(','));
    const std::string to = rows[199].substr(0, rows[199].find(','));
    const fs::path part = Dir / "part.csv";
    const CliRun run = Cli("export " + Sample("demo.b2") + " --from " + from + " --to " + to +
                           " -o '" + part.string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const std::vector<std::string> selected = Lines(ReadFile(part));
    ASSERT_EQ(selected.size(), 101u); // the header and 100 rows
    EXPECT_EQ(selected[1], rows[100]);
    EXPECT_EQ(selected[100], rows[199]);

    // The types, by the labels of the full export.
    const fs::path chosen = Dir / "chosen.csv";
    ASSERT_EQ(
        Cli("export --types diff,fixed " + Sample("demo.b2") + " -o '" + chosen.string() + "'")
            .Exit,
        0);
    std::vector<std::string> expected = {rows[0]};
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].find(",3Ddiff,") != std::string::npos ||
            rows[i].find(",Fix,") != std::string::npos)
            expected.push_back(rows[i]);
    }
    EXPECT_GT(expected.size(), 1u);
    EXPECT_LT(expected.size(), rows.size());
    EXPECT_EQ(Lines(ReadFile(chosen)), expected);
}

TEST_F(ExportTest, DefaultOutputBesideTheInputIsNeverReplacedSilently) {
    const fs::path input = Dir / "demo.dat";
    fs::copy_file(fs::path(VELTRANO_SAMPLES) / "demo.dat", input);
    const std::string args = "export --format kml '" + input.string() + "'";
    const CliRun first = Cli(args);
    ASSERT_EQ(first.Exit, 0) << first.Err;
    EXPECT_TRUE(fs::exists(Dir / "demo.kml"));
    const CliRun again = Cli(args);
    EXPECT_EQ(again.Exit, 1);
    EXPECT_NE(again.Err.find("exists; give --force"), std::string::npos) << again.Err;
    EXPECT_EQ(Cli(args + " --force").Exit, 0);
}

TEST_F(ExportTest, UsageAndInputErrorsSayWhatToDo) {
    const fs::path input = Dir / "track.csv";
    fs::copy_file(fs::path(VELTRANO_SAMPLES) / "demo_nmea.nme", input);
    struct Case {
        std::string Args;
        int Exit;
        const char* Message;
    } cases[] = {
        {"export --help", 0, ""},
        {"report --help", 0, ""},
        {"export " + Sample("demo.b2"), 2, "give --format gpx, kml or csv"},
        {"export --format svg " + Sample("demo.b2"), 2, "--format takes gpx, kml or csv"},
        {"export --format csv --types 3d,rtk " + Sample("demo.b2"), 2,
         "unknown solution type 'rtk'"},
        {"report --from 9:31 " + Sample("demo.b2"), 2, "--from takes a UTC time"},
        {"report --max-hdop 7 " + Sample("demo.b2"), 2, "one digit, a point and one digit"},
        {"report --protocol nmea -", 2, "reading standard input needs -o OUT"},
        {"report '" + (Dir / "missing.nme").string() + "'", 1, "give a readable recording"},
        {"export --protocol nmea --format csv '" + input.string() + "' -o '" + input.string() + "'",
         1, "would overwrite the input"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.Args);
        EXPECT_EQ(run.Exit, c.Exit) << c.Args << ": " << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Args << ": " << run.Err;
        if (c.Exit == 0) EXPECT_NE(run.Out.find("usage: veltrano-cli "), std::string::npos);
    }
}

// A replaced output is written beside and renamed: a write that fails (a file-size limit stands
// in for a full disk) or a process killed midway leaves the earlier output whole.
TEST_F(ExportTest, AFailedWriteLeavesTheEarlierOutputWhole) {
    const fs::path input = Dir / "demo.b2";
    fs::copy_file(fs::path(VELTRANO_SAMPLES) / "demo.b2", input);
    const struct {
        const char* Args;
        const char* Output;
    } kCommands[] = {{"export --force --format gpx", "demo.gpx"},
                     {"report --force", "demo.html"},
                     {"convert --force", "demo.nme"}};
    // 16 blocks of 512 bytes; each output is far larger.
    const struct {
        const char* Legend;
        const char* Shell;
        bool Killed;
    } kFaults[] = {{"write fails", "trap '' XFSZ; ulimit -f 16; exec ", false},
                   {"process killed", "ulimit -f 16; exec ", true}};
    const std::string earlier = "an earlier output, whole\n";
    for (const auto& c : kCommands) {
        for (const auto& f : kFaults) {
            SCOPED_TRACE(std::string(c.Args) + ", " + f.Legend);
            const fs::path output = Dir / c.Output;
            WriteFile(output, Bytes(earlier.begin(), earlier.end()));
            const std::string command = std::string(f.Shell) + "'" + VELTRANO_CLI + "' " + c.Args +
                                        " '" + input.string() + "' 2>/dev/null";
            const int status = std::system(("sh -c \"" + command + "\" >/dev/null").c_str());
            EXPECT_NE(status, 0);
            const std::string now = ReadFile(output);
            EXPECT_TRUE(now == earlier) << "replaced by " << now.size() << " bytes";
            if (f.Killed) continue;
            EXPECT_EQ(WEXITSTATUS(status), 1);
            // A killed process cannot clean up; one that failed does.
            for (const auto& entry : fs::directory_iterator(Dir))
                EXPECT_NE(entry.path().filename().string().rfind(std::string(".") + c.Output, 0),
                          0u)
                    << "left beside: " << entry;
        }
        const CliRun run = Cli(std::string(c.Args) + " '" + input.string() + "'");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_GT(fs::file_size(Dir / c.Output), 16u * 512);
    }
}

} // namespace
} // namespace veltrano
