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

// One demo recording per input format, each taken through every export and report test below.
const char* const kDemos[] = {"demo.b2", "demo.dat", "demo_nmea.nme"};

// The sample's path single-quoted, for the argument strings.
std::string Sample(const char* name) {
    return "'" + (fs::path(VELTRANO_SAMPLES) / name).string() + "'";
}

// Standard output of a shell command.
std::string ShellOutput(const std::string& command) {
    // Reads the command's whole standard output in blocks of 64 KiB; the exit status of the
    // command must be 0, so a failing Python assert or gpsbabel run fails the test. A popen that
    // cannot start gives an empty string, with no failure recorded here.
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
    // Each non-empty line gives one point: the latitude is read from the start, and the longitude
    // just past the one character that ends it, which is expected to be a comma; anything after
    // the longitude is ignored.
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
    // The counts must agree before any point is compared; 1e-7 degrees is about a centimetre of
    // latitude, well within the nine decimals of Style.
    ASSERT_EQ(read.size(), expected.size()) << what;
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_NEAR(read[i].Lat, expected[i].Lat, 1e-7) << what << " point " << i;
        ASSERT_NEAR(read[i].Lon, expected[i].Lon, 1e-7) << what << " point " << i;
    }
}

// A number of the stats document, by its key.
double JsonNumber(const std::string& json, const std::string& key) {
    // Takes the first occurrence of "key": and reads the number after it; the + 3 skips the two
    // quotes and the colon, so for "n_count" the number starts 10 bytes after the match. A missing
    // key records a failure and gives NaN.
    const size_t at = json.find("\"" + key + "\":");
    EXPECT_NE(at, std::string::npos) << key;
    if (at == std::string::npos) return NAN;
    return std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

// A cell of the report's table by its id ("all-count").
std::string Cell(const std::string& html, const std::string& id) {
    std::smatch match;
    // A missing cell gives a text that EXPECT_EQ shows in its failure message; std::atof reads
    // that text as 0.
    if (!std::regex_search(html, match, std::regex("<td id=\"" + id + "\">([^<]*)</td>")))
        return "(no cell " + id + ")";
    return match[1];
}

std::string Fixed(double value, int decimals) {
    char text[64];
    // Rounds to the given decimals as printf does: Fixed(48.1234567894, 9) is "48.123456789".
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

class ExportTest : public CliTest {
protected:
    // gpsbabel's own CSV writer with nine decimals (its unicsv writes six).
    std::string Style() {
        // The style file is written once into the test's folder and reused by every later call; it
        // makes gpsbabel print one "lat,lon" line per point, the form Points reads.
        const fs::path style = Dir / "points.style";
        if (!fs::exists(style)) {
            std::FILE* f = std::fopen(style.c_str(), "w");
            std::fputs("FIELD_DELIMITER COMMA\nRECORD_DELIMITER NEWLINE\nBADCHARS COMMA\n"
                       "IFIELD LAT_DECIMAL, \"\", \"%.9f\"\nIFIELD LON_DECIMAL, \"\", \"%.9f\"\n",
                       f);
            std::fclose(f);
        }
        // The value for gpsbabel's -o, with the style file's path quoted.
        return "xcsv,style='" + style.string() + "'";
    }
};

TEST_F(ExportTest, DemoTracksReadBackByGpsbabelAndPython) {
    for (const char* demo : kDemos) {
        // The stats document's n_count is the number of accepted solutions, which every export
        // must report and every format must hold.
        const CliRun stats = Cli("stats " + Sample(demo));
        ASSERT_EQ(stats.Exit, 0) << stats.Err;
        const auto accepted = static_cast<size_t>(JsonNumber(stats.Out, "n_count"));
        ASSERT_GT(accepted, 0u) << demo;

        const fs::path base = Dir / demo;
        for (const char* format : {"gpx", "kml", "csv"}) {
            const CliRun run = Cli(std::string("export --format ") + format + " " + Sample(demo) +
                                   " -o '" + base.string() + "." + format + "'");
            ASSERT_EQ(run.Exit, 0) << demo << " " << format << ": " << run.Err;
            // Each format's run reports the same number of solutions written, out of the number
            // read.
            EXPECT_NE(run.Out.find("solutions: " + std::to_string(accepted) + " of "),
                      std::string::npos)
                << run.Out;
        }

        // One row per accepted solution, every row complete, as Python's csv module reads it.
        const std::string csv = ShellOutput(
            "python3 -c 'import csv, sys\n"
            "rows = list(csv.reader(open(sys.argv[1], newline=\"\")))\n"
            "assert rows[0][:6] == [\"utc\", \"time_of_day\", \"latitude_deg\", \"longitude_deg\", "
            "\"height_m\", \"solution_type\"], rows[0]\n"
            "assert all(len(r) == len(rows[0]) for r in rows)\n"
            "for r in rows[1:]: print(r[2] + \",\" + r[3])' '" +
            base.string() + ".csv'");
        // The points as the CSV file gives them, read by Python's csv module, are the reference
        // for reading back the GPX and KML files.
        const std::vector<Point> expected = Points(csv);
        ASSERT_EQ(expected.size(), accepted) << demo;

        // -t makes gpsbabel read the GPX tracks, and -F - writes its output to standard output.
        const std::string gpx = ShellOutput("gpsbabel -t -i gpx -f '" + base.string() +
                                            ".gpx' -o " + Style() + " -F -");
        ExpectSamePoints(Points(gpx), expected, std::string(demo) + " GPX");
        // The KML is read twice, once with waypoints dropped and once with tracks dropped: both
        // its track and its separate points must hold every solution.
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
        // Each demo is checked both unfiltered and with an HDOP limit and 3D fixes only, the same
        // filters given to stats and to report.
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
            // The count is compared as an integer, latitude and longitude at nine decimals, the
            // figures in metres at three, matching the decimals of the report's cells.
            EXPECT_EQ(Cell(page, "all-count"),
                      std::to_string(static_cast<int>(JsonNumber(json, "n_count"))))
                << legend;
            EXPECT_EQ(Cell(page, "all-lat_deg"), Fixed(JsonNumber(json, "lat_deg"), 9)) << legend;
            EXPECT_EQ(Cell(page, "all-lon_deg"), Fixed(JsonNumber(json, "lon_deg"), 9)) << legend;
            EXPECT_EQ(Cell(page, "all-height_m"), Fixed(JsonNumber(json, "alt_m"), 3)) << legend;
            EXPECT_EQ(Cell(page, "all-panel_rms2d_m"), Fixed(JsonNumber(json, "rms2D_m"), 3))
                << legend;
            EXPECT_EQ(Cell(page, "all-panel_rmsh_m"), Fixed(JsonNumber(json, "rmsH_m"), 3))
                << legend;
        }
    }
}

TEST_F(ExportTest, TypesAndTimeSpanSelectSolutions) {
    const fs::path all = Dir / "all.csv";
    ASSERT_EQ(Cli("export --format csv " + Sample("demo.b2") + " -o '" + all.string() + "'").Exit,
              0);
    // rows[0] is the header, so row i is the i-th solution.
    const std::vector<std::string> rows = Lines(ReadFile(all));
    ASSERT_GT(rows.size(), 200u);
    // The span of rows 100 to 199, by their own times.
    const std::string from = rows[100].substr(0, rows[100].find(','));
    const std::string to = rows[199].substr(0, rows[199].find(','));
    const fs::path part = Dir / "part.csv";
    // No --format here: the run succeeds with only the .csv name of -o to go by.
    const CliRun run = Cli("export " + Sample("demo.b2") + " --from " + from + " --to " + to +
                           " -o '" + part.string() + "'");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const std::vector<std::string> selected = Lines(ReadFile(part));
    // --from and --to both include their own times: rows 100 to 199 are 100 rows, and the header
    // makes 101.
    ASSERT_EQ(selected.size(), 101u); // the header and 100 rows
    EXPECT_EQ(selected[1], rows[100]);
    EXPECT_EQ(selected[100], rows[199]);

    // The types, by the labels of the full export.
    const fs::path chosen = Dir / "chosen.csv";
    ASSERT_EQ(
        Cli("export --types diff,fixed " + Sample("demo.b2") + " -o '" + chosen.string() + "'")
            .Exit,
        0);
    // The expected selection is built from the full export: the header, then every row labelled
    // 3Ddiff or Fix, the labels that the types diff and fixed stand for.
    std::vector<std::string> expected = {rows[0]};
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].find(",3Ddiff,") != std::string::npos ||
            rows[i].find(",Fix,") != std::string::npos)
            expected.push_back(rows[i]);
    }
    // The selection must keep some rows and drop others, so that it really selects.
    EXPECT_GT(expected.size(), 1u);
    EXPECT_LT(expected.size(), rows.size());
    EXPECT_EQ(Lines(ReadFile(chosen)), expected);
}

TEST_F(ExportTest, DefaultOutputBesideTheInputIsNeverReplacedSilently) {
    // The input is copied into the test's folder, so the default output lands there beside it, as
    // demo.kml.
    const fs::path input = Dir / "demo.dat";
    fs::copy_file(fs::path(VELTRANO_SAMPLES) / "demo.dat", input);
    const std::string args = "export --format kml '" + input.string() + "'";
    const CliRun first = Cli(args);
    ASSERT_EQ(first.Exit, 0) << first.Err;
    EXPECT_TRUE(fs::exists(Dir / "demo.kml"));
    // A second run would replace the first output: exit 1 and the advice to give --force, which
    // then succeeds.
    const CliRun again = Cli(args);
    EXPECT_EQ(again.Exit, 1);
    EXPECT_NE(again.Err.find("exists; give --force"), std::string::npos) << again.Err;
    EXPECT_EQ(Cli(args + " --force").Exit, 0);
}

TEST_F(ExportTest, UsageAndInputErrorsSayWhatToDo) {
    const fs::path input = Dir / "track.csv";
    // An input named .csv that holds NMEA, so an -o onto the input's own path is an export's valid
    // output name as well.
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
        {"report --reference 48.1,11.5 " + Sample("demo.b2"), 2, "--reference takes LAT,LON,H"},
        {"report --reference 91,11.5,500 " + Sample("demo.b2"), 2, "not '91,11.5,500'"},
        {"report " + Sample("demo.b2") + " --reference", 2, "--reference takes LAT,LON,H"},
        {"report '" + (Dir / "missing.nme").string() + "'", 1, "give a readable recording"},
        {"export --protocol nmea --format csv '" + input.string() + "' -o '" + input.string() + "'",
         1, "would overwrite the input"},
    };
    // The help cases give an empty message, which find always finds at 0; for them standard output
    // must hold the usage instead.
    for (const Case& c : cases) {
        const CliRun run = Cli(c.Args);
        EXPECT_EQ(run.Exit, c.Exit) << c.Args << ": " << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Args << ": " << run.Err;
        if (c.Exit == 0) EXPECT_NE(run.Out.find("usage: veltrano-cli "), std::string::npos);
    }
}

// An NMEA log's epochs read on their own: the sentences from one time (GGA, RMC, GNS, ZDA) to
// the next, with the VDOP of their GSA, course and speed of their RMC and the RMS sentence's value.
// Every exported row must carry its own epoch's values, none where the epoch gave none, in the
// CSV and the GPX alike; one row per epoch; one form of time per column.
constexpr char kEpochCheck[] = R"py(
import csv, sys, xml.etree.ElementTree as ET
log, table, gpx, dating = sys.argv[1:5]
def tod(f):
    if len(f) < 6 or not f[:6].isdigit(): return None
    return round((int(f[0:2]) * 3600 + int(f[2:4]) * 60 + float(f[4:])) * 1000)
epochs, cur, pre = {}, None, {}
for line in open(log, encoding="latin-1"):
    if not line.startswith("$"): continue
    f = line.strip()[1:].split("*")[0].split(",")
    kind = f[0] if f[0].startswith("P") else f[0][2:]
    if kind in ("GGA", "RMC", "GNS", "ZDA") and tod(f[1]) is not None and tod(f[1]) != cur:
        cur = tod(f[1])
        epochs[cur] = dict(pre) if not epochs else {}
    e = epochs[cur] if cur is not None else pre
    if kind == "GSA":
        v = f[17] if len(f) == 19 else f[-1]
        if v: e["vdop"] = float(v)
    elif kind == "RMC":
        e["course"] = float(f[8]) if f[8] else None
        e["speed"] = float(f[7]) * 1852 / 3600 if f[7] else None
    elif kind == "PORZD":
        e["rms"] = float(f[2]) if f[2] else None
rows = list(csv.DictReader(open(table, newline="")))
assert rows, "no rows"
seen = set()
def same(cell, want, tolerance, what):
    if want is None: assert cell == "", (what, cell)
    else: assert cell != "" and abs(float(cell) - want) <= tolerance, (what, cell, want)
for r in rows:
    h, m, sec = r["time_of_day"].split(":")
    t = round((int(h) * 3600 + int(m) * 60 + float(sec)) * 1000)
    assert t not in seen, ("two rows of one epoch", r["time_of_day"])
    seen.add(t)
    e = epochs[t]
    same(r["vdop"], e.get("vdop"), 0.0051, "vdop " + r["time_of_day"])
    same(r["course_deg"], e.get("course"), 0.051, "course " + r["time_of_day"])
    same(r["speed_mps"], e.get("speed"), 0.00051, "speed " + r["time_of_day"])
    same(r["rms_2d_m"], e.get("rms"), 0.00051, "rms " + r["time_of_day"])
    if r["utc"]: assert r["utc"][11:23] == r["time_of_day"], r
dated = [bool(r["utc"]) for r in rows]
assert all(dated) if dating == "dated" else not any(dated), dating
ns = {"g": "http://www.topografix.com/GPX/1/1"}
points = ET.parse(gpx).getroot().findall(".//g:trkpt", ns)
assert len(points) == len(rows), (len(points), len(rows))
for p, r in zip(points, rows):
    for tag in ("vdop", "hdop"):
        element = p.find("g:" + tag, ns)
        assert (element is None) == (r[tag] == ""), (tag, r["time_of_day"])
        if element is not None: assert element.text == r[tag], (tag, element.text, r[tag])
    assert (p.find("g:time", ns) is None) == (r["utc"] == ""), r["time_of_day"]
print("ok", len(rows))
)py";

// Each log is checked by the Python script kEpochCheck, which rebuilds every epoch from the log
// itself and matches every CSV row and every GPX point against it.
TEST_F(ExportTest, NmeaRowsCarryTheirOwnEpochsValues) {
    const fs::path logs = fs::path(VELTRANO_TEST_DATA) / "nmea-logs";
    const std::string demo = (fs::path(VELTRANO_SAMPLES) / "demo_nmea.nme").string();
    // The demo without RMC has no date at all; without its first RMC sentences its first
    // epochs take the date of the later ones.
    const fs::path undated = Dir / "undated.nme";
    const fs::path lateDate = Dir / "late-date.nme";
    // grep -v drops the matching lines: every RMC, which carries the date, or only the RMC
    // sentences of 09:31:23 to 09:31:29; grep exits 0 only when it writes some line, so an empty
    // result fails here.
    ASSERT_EQ(std::system(("grep -v RMC '" + demo + "' >'" + undated.string() + "'").c_str()), 0);
    ASSERT_EQ(std::system(
                  ("grep -v 'RMC,09312[3-9]' '" + demo + "' >'" + lateDate.string() + "'").c_str()),
              0);
    const fs::path script = Dir / "epochs.py";
    // sizeof minus 1 leaves the string's terminating NUL out of the script file.
    WriteFile(script, Bytes(kEpochCheck, kEpochCheck + sizeof kEpochCheck - 1));
    const struct {
        std::string Log;
        const char* Dating;
    } cases[] = {
        {demo, "dated"},                              // GGA before its RMC, GSA and RMS
        {(logs / "garmin15x.log").string(), "dated"}, // RMC first, then GGA
        {(logs / "ericsson-gru04-02-70sec.log").string(), "dated"}, // GNS, no GSA
        {(logs / "mt3339.log").string(), "dated"},                  // GGA before its RMC
        {undated.string(), "undated"},
        {lateDate.string(), "dated"},
    };
    for (const auto& c : cases) {
        // The same two output names serve every case, so each export needs --force; the extension
        // of -o chooses the format.
        const std::string csv = (Dir / "out.csv").string(), gpx = (Dir / "out.gpx").string();
        for (const std::string& out : {csv, gpx}) {
            const CliRun run =
                Cli("export --protocol nmea --force '" + c.Log + "' -o '" + out + "'");
            ASSERT_EQ(run.Exit, 0) << c.Log << ": " << run.Err;
        }
        // The script takes the log, the CSV file, the GPX file and whether the rows must all have
        // a date or none, and prints "ok" and the row count when every assert holds.
        const std::string checked = ShellOutput("python3 '" + script.string() + "' '" + c.Log +
                                                "' '" + csv + "' '" + gpx + "' " + c.Dating);
        EXPECT_EQ(checked.rfind("ok ", 0), 0u) << c.Log << ": " << checked;
        // gpsbabel reads the track whichever elements its points have.
        const size_t rows = Lines(ReadFile(csv)).size() - 1;
        EXPECT_EQ(Points(ShellOutput("gpsbabel -t -i gpx -f '" + gpx + "' -o " + Style() + " -F -"))
                      .size(),
                  rows)
            << c.Log;
    }
}

// The report's standard deviations are those of the population about the mean, as Python's
// statistics module computes them from the exported positions (metres by the same WGS-84
// radii); two seconds of the demo are where the panel's running fold reads 12 % low.
TEST_F(ExportTest, ReportStandardDeviationsOfThePopulation) {
    // The script sets its own mean latitude and longitude, turns each position into metres north
    // and east of that mean by the meridian radius a(1 - e2)/w^3 + h and the prime-vertical radius
    // a/w + h times cos lat, and prints the population deviations north, east and up, then their
    // hypotenuse as DRMS.
    constexpr char kDeviations[] = R"py(
import csv, math, statistics, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
a, e2 = 6378137.0, 0.00669437999
north, east, up = [], [], []
lat0 = statistics.fmean(float(r["latitude_deg"]) for r in rows)
lon0 = statistics.fmean(float(r["longitude_deg"]) for r in rows)
for r in rows:
    lat, lon = math.radians(float(r["latitude_deg"])), float(r["longitude_deg"])
    h = float(r["height_m"])
    w = math.sqrt(1 - e2 * math.sin(lat) ** 2)
    north.append((lat - math.radians(lat0)) * (a * (1 - e2) / w ** 3 + h))
    east.append(math.radians(lon - lon0) * (a / w + h) * math.cos(lat))
    up.append(h)
n, e = statistics.pstdev(north), statistics.pstdev(east)
print(n, e, statistics.pstdev(up), math.hypot(n, e))
)py";
    const fs::path script = Dir / "deviations.py";
    WriteFile(script, Bytes(kDeviations, kDeviations + sizeof kDeviations - 1));
    // A two-second span of the NMEA demo, then each whole demo.
    const struct {
        const char* Demo;
        std::string Span;
    } cases[] = {
        {"demo_nmea.nme", "--from 09:31:30 --to 09:31:32"},
        {"demo_nmea.nme", ""},
        {"demo.b2", ""},
        {"demo.dat", ""},
    };
    for (const auto& c : cases) {
        const std::string legend = std::string(c.Demo) + " " + c.Span;
        const fs::path csv = Dir / "span.csv", html = Dir / "span.html";
        // The same CSV and HTML names serve every case, hence --force; export and report get the
        // same span, so both see the same solutions.
        ASSERT_EQ(Cli("export --force --format csv " + c.Span + " " + Sample(c.Demo) + " -o '" +
                      csv.string() + "'")
                      .Exit,
                  0)
            << legend;
        ASSERT_EQ(
            Cli("report --force " + c.Span + " " + Sample(c.Demo) + " -o '" + html.string() + "'")
                .Exit,
            0)
            << legend;
        const std::string page = ReadFile(html);
        double expected[4] = {NAN, NAN, NAN, NAN};
        const std::string figures =
            ShellOutput("python3 '" + script.string() + "' '" + csv.string() + "'");
        // All four figures must be read, or the script's output is shown.
        ASSERT_EQ(std::sscanf(figures.c_str(), "%lf %lf %lf %lf", &expected[0], &expected[1],
                              &expected[2], &expected[3]),
                  4)
            << legend << ": " << figures;
        const char* cells[] = {"all-std_north_m", "all-std_east_m", "all-std_up_m", "all-drms_m"};
        // 0.0015 m leaves room for the report's three printed decimals; 2DRMS, being twice DRMS,
        // gets twice the margin.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(std::atof(Cell(page, cells[i]).c_str()), expected[i], 0.0015)
                << legend << " " << cells[i];
        EXPECT_NEAR(std::atof(Cell(page, "all-2drms_m").c_str()), 2 * expected[3], 0.003) << legend;
    }
}

// The demo drives (2 m/s) and the NMEA demo stands still: the warning on the first only.
// Measured against its own mean position as the known point, the NMEA demo's radii about the
// point are those about the mean, and the offset none.
TEST_F(ExportTest, ReportWarnsOfMovementAndMeasuresAgainstAKnownPoint) {
    const fs::path html = Dir / "report.html";
    // The same HTML file is rewritten for each report, hence --force; each run must succeed, and
    // its page is returned.
    const auto report = [&](const std::string& args) {
        const CliRun run = Cli("report --force " + args + " -o '" + html.string() + "'");
        EXPECT_EQ(run.Exit, 0) << args << ": " << run.Err;
        return ReadFile(html);
    };
    for (const auto& [demo, moving] : {std::pair{"demo.b2", true}, std::pair{"demo.dat", true},
                                       std::pair{"demo_nmea.nme", false}}) {
        const std::string page = report(Sample(demo));
        // The movement warning must appear exactly when the demo is moving, and without
        // --reference every page says that no known point was given.
        EXPECT_EQ(page.find("the figures describe a moving track") != std::string::npos, moving)
            << demo;
        EXPECT_NE(page.find("none given: precision about the mean position only"),
                  std::string::npos);
    }
    const std::string own = report(Sample("demo_nmea.nme"));
    // The NMEA demo's mean position, as its report prints it, becomes the known point of the next
    // report.
    const std::string point =
        Cell(own, "all-lat_deg") + "," + Cell(own, "all-lon_deg") + "," + Cell(own, "all-height_m");
    const std::string known = report("--reference " + point + " " + Sample("demo_nmea.nme"));
    EXPECT_NE(known.find("<th>Known point</th><td>" + Cell(own, "all-lat_deg")), std::string::npos);
    // The offsets from that point are within 2 mm of zero, the slack left by the printed decimals
    // of the mean.
    for (const char* offset : {"all-ref_north_m", "all-ref_east_m", "all-ref_up_m"})
        EXPECT_NEAR(std::atof(Cell(known, offset).c_str()), 0, 0.002) << offset;
    // Each radius about the known point must equal the matching radius about the mean, within the
    // same 2 mm.
    for (const char* radius : {"cep50_m", "r95_m", "3d95_m"}) {
        EXPECT_NEAR(std::atof(Cell(known, std::string("all-ref_") + radius).c_str()),
                    std::atof(Cell(own, std::string("all-") + radius).c_str()), 0.002)
            << radius;
    }
}

// A file name with control bytes and a byte that is no UTF-8: the GPX and KML stay XML that
// Python's parser and gpsbabel read, the report stays UTF-8, and the name shows the
// replacement character where the stray byte was.
TEST_F(ExportTest, FileNamesWithControlBytesGiveWellFormedFiles) {
    // The name holds the control bytes 0x01 and 0x1b and the byte 0xff, which is not valid UTF-8.
    const fs::path input = Dir / "ctl\x01\x1b\xffname.nme";
    fs::copy_file(fs::path(VELTRANO_SAMPLES) / "demo_nmea.nme", input);
    const std::string quoted = "'" + input.string() + "'";
    for (const char* format : {"gpx", "kml"}) {
        const std::string out = (Dir / (std::string("track.") + format)).string();
        ASSERT_EQ(
            Cli(std::string("export --format ") + format + " " + quoted + " -o '" + out + "'").Exit,
            0);
        // Python's XML parser must read the file, and some element whose tag ends in "name" must
        // hold the name with both control bytes gone and U+FFFD where 0xff was.
        EXPECT_EQ(ShellOutput("python3 -c 'import sys, xml.etree.ElementTree as ET\n"
                              "root = ET.parse(sys.argv[1]).getroot()\n"
                              "names = [e.text for e in root.iter() if e.tag.endswith(\"name\")]\n"
                              "print(\"ctl\\ufffdname.nme\" in names)' '" +
                              out + "'"),
                  "True\n")
            << format;
        // gpsbabel reads the GPX track with -t, the KML with no option; either way it must find
        // some points.
        const std::string babel = std::string(format) == "gpx" ? "-t -i gpx" : "-i kml";
        EXPECT_FALSE(
            Points(ShellOutput("gpsbabel " + babel + " -f '" + out + "' -o " + Style() + " -F -"))
                .empty())
            << format;
    }
    const std::string html = (Dir / "report.html").string();
    ASSERT_EQ(Cli("report " + quoted + " -o '" + html + "'").Exit, 0);
    // Decoding the page as UTF-8 raises on any invalid byte, which fails the command's exit
    // status; the page must show the replacement character and neither control byte.
    EXPECT_EQ(ShellOutput("python3 -c 'import sys\n"
                          "text = open(sys.argv[1], \"rb\").read().decode(\"utf-8\")\n"
                          "print(\"ctl\\ufffdname.nme\" in text, \"\\x01\" in text, \"\\x1b\" in "
                          "text)' '" +
                          html + "'"),
              "True False False\n");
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
            // Each run starts from the same short earlier output, which no run may replace.
            WriteFile(output, Bytes(earlier.begin(), earlier.end()));
            const std::string command = std::string(f.Shell) + "'" + VELTRANO_CLI + "' " + c.Args +
                                        " '" + input.string() + "' 2>/dev/null";
            // exec lets the limited shell become the tool itself, so the status reports the tool's
            // own exit or the signal that killed it.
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
        // Without the limit the same command succeeds, and its output is larger than 16 blocks of
        // 512 bytes, which shows that the limit was really reached in the runs above.
        const CliRun run = Cli(std::string(c.Args) + " '" + input.string() + "'");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_GT(fs::file_size(Dir / c.Output), 16u * 512);
    }
}

} // namespace
} // namespace veltrano
