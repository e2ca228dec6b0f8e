// The station's Prometheus text: key lines, label escaping, unknown values left out, and the
// whole page as Prometheus's own checker reads it.
#include "core/station/station_metrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace veltrano {
namespace {

// A snapshot with every field known, which the other cases start from and alter. Its numbers show
// up digit for digit in the expected lines, for example BytesReceived 123456789012 and
// DiskFreeBytes 987654321098.
StationSnapshot Realistic() {
    StationSnapshot s;
    s.Name = "roof-north";
    s.ReceiverConnected = true;
    s.SolutionType = 4;
    s.SolutionText = "RTK fixed";
    s.Systems[kStationGps] = {9, 12};
    s.Systems[kStationGlonass] = {6, 8};
    s.Systems[kStationGalileo] = {5, 7};
    s.Systems[kStationBeidou] = {4, 10};
    s.Systems[kStationSbas] = {0, 2};
    s.Hdop = 0.7;
    s.Vdop = 1.1;
    s.Rms2D = 0.0123;
    s.RmsHeight = 0.021;
    s.RmsSpeed = 0.004;
    s.MeanSnr = 43.25;
    s.SolutionAge = 0.2;
    s.BytesReceived = 123456789012ULL;
    s.Errors = 3;
    s.RecordFileBytes = 52428800;
    s.Rotations = 17;
    s.DiskFreeBytes = 987654321098ULL;
    s.SharingClients = 2;
    s.NtripBytesReceived = 4567890;
    s.CorrectionsAge = 1.5;
    s.EventsByKind = {{"snr-drop", 2}, {"position-jump", 1}};
    s.ActiveEvents = 1;
    return s;
}

// Putting "\n" in front lets the first line match too, and requiring "\n" after it makes the match
// cover a whole line, so "…} 1" cannot match "…} 12". The last line matches only if the text ends
// with a newline.
bool HasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// A case lists full lines that must appear, plus texts that must appear nowhere in the page.
struct LineCase {
    const char* What;
    StationSnapshot Snapshot;
    std::vector<std::string> Present;
    std::vector<std::string> Absent; // metric name prefixes that must not appear at all
};

TEST(StationMetrics, KeyLines) {
    StationSnapshot quoted = Realistic();
    quoted.Name = "a\"b\\c\nd";
    quoted.SolutionText = "say \"float\"";

    StationSnapshot unknown;
    unknown.Name = "new";
    unknown.SolutionText = "none";
    // A NaN HDOP counts as unknown, like the fields this snapshot leaves unset. The case expects
    // neither an hdop line nor the text "NaN".
    unknown.Hdop = std::nan("");

    // The realistic case also expects a zero line for an event kind that EventsByKind does not
    // hold ("time-jump" 0). The "unknowns left out" case expects counts such as satellites_used
    // and ntrip_received_bytes_total to stay at 0, while values that can be unknown disappear
    // entirely.
    const std::vector<LineCase> cases = {
        {"realistic",
         Realistic(),
         {"# TYPE veltrano_received_bytes_total counter",
          "veltrano_received_bytes_total{station=\"roof-north\"} 123456789012",
          "veltrano_receiver_connected{station=\"roof-north\"} 1",
          "veltrano_solution_info{station=\"roof-north\",type=\"RTK fixed\"} 1",
          "veltrano_satellites_used{station=\"roof-north\",system=\"glonass\"} 6",
          "veltrano_satellites_in_view{station=\"roof-north\",system=\"beidou\"} 10",
          "veltrano_solution_hdop{station=\"roof-north\"} 0.7",
          "veltrano_statistic_rms_2d_meters{station=\"roof-north\"} 0.0123",
          "veltrano_disk_free_bytes{station=\"roof-north\"} 987654321098",
          "veltrano_ntrip_corrections_age_seconds{station=\"roof-north\"} 1.5",
          "# TYPE veltrano_events_total counter",
          "veltrano_events_total{station=\"roof-north\",kind=\"snr-drop\"} 2",
          "veltrano_events_total{station=\"roof-north\",kind=\"position-jump\"} 1",
          "veltrano_events_total{station=\"roof-north\",kind=\"time-jump\"} 0",
          "veltrano_events_active{station=\"roof-north\"} 1"},
         {}},
        {"escaped labels",
         quoted,
         {"veltrano_errors_total{station=\"a\\\"b\\\\c\\nd\"} 3",
          "veltrano_solution_info{station=\"a\\\"b\\\\c\\nd\",type=\"say \\\"float\\\"\"} 1"},
         {}},
        {"unknowns left out",
         unknown,
         {"veltrano_receiver_connected{station=\"new\"} 0",
          "veltrano_satellites_used{station=\"new\",system=\"sbas\"} 0",
          "veltrano_ntrip_received_bytes_total{station=\"new\"} 0"},
         {"veltrano_solution_hdop", "veltrano_solution_vdop", "veltrano_statistic_",
          "veltrano_snr_mean", "veltrano_solution_age", "veltrano_disk_free",
          "veltrano_ntrip_corrections_age", "NaN"}},
    };
    // SCOPED_TRACE tags every failure with the case's name, and each failure message prints the
    // whole page for inspection.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string text = StationMetricsText(c.Snapshot);
        for (const auto& line : c.Present)
            EXPECT_TRUE(HasLine(text, line)) << line << "\n" << text;
        for (const auto& name : c.Absent)
            EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
    }
}

// A value that is not a short decimal still reads back to the same double.
TEST(StationMetrics, NumbersRoundTrip) {
    StationSnapshot s = Realistic();
    s.Rms2D = 0.1 + 0.2;
    const std::string text = StationMetricsText(s);
    const std::string name = "veltrano_statistic_rms_2d_meters{station=\"roof-north\"} ";
    const auto at = text.find(name);
    ASSERT_NE(at, std::string::npos);
    // The value runs from the end of the name to the end of that line. 0.1 + 0.2 must print as all
    // 17 significant digits, "0.30000000000000004", so that it parses back to the same double; a
    // shorter form such as 0.3 would read back as a different value.
    const std::string value = text.substr(at + name.size(), text.find('\n', at) - at - name.size());
    EXPECT_EQ(value, "0.30000000000000004");
}

// Tries each PATH directory in turn for an executable promtool, and falls back to /usr/bin:/bin
// when PATH is unset. When no ':' is left, std::min clamps npos to the string's end, so the last
// entry is still tried; start then passes the end and the loop stops. An empty entry yields a bare
// relative "promtool". An empty result means nothing was found.
std::string FindPromtool() {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / "promtool";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

// Prometheus's own checker parses the page and lints names, types, units and help texts.
TEST(StationMetrics, PromtoolFindsNoProblems) {
    const std::string promtool = FindPromtool();
    ASSERT_FALSE(promtool.empty())
        << "promtool is not installed: run scripts/setup (Debian package prometheus)";

    StationSnapshot s = Realistic();
    // A name holding a quote, a backslash and a newline makes promtool check the label escaping as
    // well.
    s.Name = "roof \"north\" \\ 2\nspare";
    // The process id in the file name keeps test runs that happen at the same time from sharing
    // one file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("veltrano-metrics-" + std::to_string(::getpid()) + ".txt");
    {
        // The inner scope closes the stream, so the file is fully written before promtool reads
        // it.
        std::ofstream out(file, std::ios::binary);
        out << StationMetricsText(s);
    }
    // Both paths are ours (PATH lookup and the temp folder), quoted for the shell.
    const std::string command = "'" + promtool + "' check metrics < '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    // Reads the pipe in 512-byte pieces until fread returns 0 at the end of the stream.
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // pclose waits for the shell and returns its wait status, so 0 means promtool exited with 0.
    // The file is removed only after this, once promtool has finished reading it.
    const int status = ::pclose(pipe);
    std::filesystem::remove(file);
    EXPECT_EQ(status, 0) << output;
    // Requiring empty output catches any message promtool prints, not only failures that change
    // the exit status.
    EXPECT_EQ(output, "");
}

} // namespace
} // namespace veltrano
