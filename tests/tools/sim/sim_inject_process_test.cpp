// veltrano-sim --inject and --truth as a user runs them: the truth file is JSON lines that
// python3's parser reads, written at once for a step and kept when a live run is stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "inject_run.h"
#include "sim_process.h"
#include "support/text_file.h"

namespace veltrano::sim::test {
namespace {

// kind start_s end_s start end, one line per event, as python3's json module reads the file.
std::string TruthSummary(const std::string& path) {
    // Python prints JSON null as None, so an event with no end shows "None" in both end columns.
    const std::string command =
        "python3 -c 'import json, sys\n"
        "for line in open(sys.argv[1]):\n"
        "    e = json.loads(line)\n"
        "    print(e[\"kind\"], e[\"start_s\"], e[\"end_s\"], e[\"start\"], e[\"end\"])' " +
        path;
    FILE* pipe = popen(command.c_str(), "r");
    // Failures return marker text instead of stopping, so the comparison in the test shows what
    // went wrong.
    if (pipe == nullptr) return "cannot run python3";
    std::string output;
    char buffer[4096];
    // Reads until fread returns 0, at end of output or on error.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    // A nonzero exit, such as a JSON parse error, keeps any lines already printed and appends the
    // marker.
    if (pclose(pipe) != 0) output += "python3 failed";
    return output;
}

TEST(SimInjectProcess, RecordingAndTruthFileAgree) {
    // The process id keeps concurrent runs from sharing files.
    const std::string dir =
        ::testing::TempDir() + "veltrano_sim_inject_" + std::to_string(getpid());
    const std::string recording = dir + ".b2", truth = dir + ".truth.jsonl";
    // The fixed start time makes the truth times exact: jam@5+10 ends at 15 s, shown as 12:00:15.
    // The blockage has no duration, so in a 25 s run it is still on at the end.
    SimProcess sim({"--out", recording, "--duration", "25", "--protocol", "binr2", "--start-time",
                    "2025-06-01T12:00:00Z", "--inject", "jam@5+10,jump:m=100@12,blockage@20",
                    "--truth", truth});
    ASSERT_EQ(sim.Wait(), 0);
    const std::string summary = TruthSummary(truth);
    // Steps go out as they happen, lasting effects as they end; one still on has no end.
    EXPECT_EQ(summary, "jump 12 None 2025-06-01T12:00:12.000Z None\n"
                       "jam 5 15 2025-06-01T12:00:05.000Z 2025-06-01T12:00:15.000Z\n"
                       "blockage 20 None 2025-06-01T12:00:20.000Z None\n");

    // The recording itself steps by the distance at the jump's time.
    const std::string text = veltrano::test::ReadInputFile(recording);
    // Decodes the recording with the program's own pipeline and looks for the jump in the
    // solutions themselves.
    auto pipe = std::make_unique<Pipeline>();
    StartPanelRun(*pipe);
    double lastTime = -1, jumpTime = TimeOfDayOf("2025-06-01T12:00:12.000Z");
    std::optional<AcceptedSolution> last;
    int steps = 0;
    pipe->Feed(kProtocolBinr2, Bytes(text.begin(), text.end()), false,
               [&](size_t, const PipelineStep& step) {
                   if (!step.Accepted) return true;
                   const SolutionTime t = SolutionTimeOf(*pipe, kProtocolBinr2, step.Message);
                   // Only the first solution at exactly the jump time, coming after an earlier
                   // one, counts as the step. `steps` must then be 1.
                   if (last && t.TimeOfDay() == jumpTime && lastTime < jumpTime) {
                       // Scaling latitude and longitude differences by the earth radius gives
                       // metres for angles in radians; the east part shrinks by cos(latitude).
                       const double north = (step.Accepted->Latitude - last->Latitude) * 6378137.0;
                       const double east = (step.Accepted->Longitude - last->Longitude) *
                                           6378137.0 * std::cos(last->Latitude);
                       EXPECT_NEAR(std::hypot(north, east), 100, 5);
                       ++steps;
                   }
                   last = step.Accepted;
                   lastTime = t.TimeOfDay();
                   return true;
               });
    EXPECT_EQ(steps, 1);
    std::remove(recording.c_str());
    std::remove(truth.c_str());
}

TEST(SimInjectProcess, LiveTruthIsWrittenAsEventsHappenAndKeptOnStop) {
    const std::string truth =
        ::testing::TempDir() + "veltrano_sim_live_truth_" + std::to_string(getpid()) + ".jsonl";
    // A port of 0 and no --out make this a live run that does not end by itself.
    SimProcess sim(
        {"--tcp", "0", "--rate", "10", "--inject", "jam@0+60,clock:s=-2@0.3", "--truth", truth});
    // Waits for the process's first line of output before polling the file.
    ASSERT_FALSE(sim.NextLine().empty());
    std::string text;
    // Polls up to 50 times, 100 ms apart (about 5 s), until the clock step at 0.3 s shows. As a
    // step, it is written at once.
    for (int i = 0; i < 50 && text.find("clock") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        text = veltrano::test::ReadInputFile(truth);
    }
    EXPECT_NE(text.find("\"kind\":\"clock\""), std::string::npos) << text;
    // The jam lasts 60 s, so while the run is still on, it must not be in the file yet.
    EXPECT_EQ(text.find("jam"), std::string::npos) << "the jam is still on: " << text;
    // After SIGTERM the process exits with 0 and writes the jam still on, with null end fields and
    // its default share and dB.
    EXPECT_EQ(sim.End(SIGTERM), 0);
    text = veltrano::test::ReadInputFile(truth);
    EXPECT_NE(text.find("{\"kind\":\"jam\",\"start\":\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"end\":null,\"start_s\":0,\"end_s\":null,\"share\":0.7,\"db\":15"),
              std::string::npos)
        << text;
    std::remove(truth.c_str());
}

TEST(SimInjectProcess, AnUnwritableTruthFileIsAnError) {
    const std::string log = ::testing::TempDir() + "veltrano_sim_truth_error.log";
    // The second argument names the file that receives the process's log, read back through
    // `Log()`.
    SimProcess sim({"--out", ::testing::TempDir() + "never.nme", "--duration", "1", "--inject",
                    "jump@0", "--truth", "/nonexistent/dir/truth.jsonl"},
                   log);
    // Exit status 1 shows a truth file that cannot be created fails the run rather than being
    // skipped.
    EXPECT_EQ(sim.Wait(), 1);
    EXPECT_NE(sim.Log().find("cannot create /nonexistent/dir/truth.jsonl: No such file or"),
              std::string::npos)
        << sim.Log();
}

} // namespace
} // namespace veltrano::sim::test
