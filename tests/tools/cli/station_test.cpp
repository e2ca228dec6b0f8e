// veltrano-cli station as a whole process against the simulator on a pseudo-terminal and a
// pseudo-terminal the test writes itself: files cut at the receiver's hour and midnight,
// nothing lost to kill -9 and a restart going on in the same hour, and retention on a small
// disk of its own.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_process_test.h"
#include "core/review/seek_index.h"
#include "support/raw_pty.h"
#include "tools/sim/sim_process.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using sim::test::SimProcess;

using test::ReadText;

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class StationTest : public test::CliProcessTest {
protected:
    StationTest() : CliProcessTest("station") {}
    std::unique_ptr<SimProcess> Station(std::vector<std::string> args) {
        return Start(std::move(args));
    }
    // The files below `folder` with `extension`, by name (which is by time).
    static std::vector<fs::path> Below(const fs::path& folder, const std::string& extension) {
        std::vector<fs::path> found;
        if (!fs::exists(folder)) return found;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.path().extension() == extension) found.push_back(e.path());
        std::sort(found.begin(), found.end());
        return found;
    }
    static std::string Joined(const std::vector<fs::path>& files) {
        std::string all;
        for (const fs::path& f : files)
            all += ReadText(f);
        return all;
    }
};

// The simulator's stream across a full hour (BINR2 at 20 Hz) and a midnight (NMEA, daily
// files), recorded from a pseudo-terminal: the second file starts with the first epoch of the
// new period, and its NMEA file beside binary data with the same epoch.
TEST_F(StationTest, CutsAtTheReceiversHourAndMidnight) {
    struct Case {
        const char* Protocol;
        const char* Start;
        const char* Rotate;
        const char* Extension;
        const char* First;
        const char* Second;
        double BoundaryS;
    };
    for (const Case c : {
             Case{"binr2", "2026-12-17T12:59:53Z", "hour", ".b2",
                  "2026/12/17/st_20261217_120000.b2", "2026/12/17/st_20261217_130000.b2",
                  1797512400.0},
             Case{"nmea", "2026-12-17T23:59:53Z", "day", ".nme",
                  "2026/12/17/st_20261217_000000.nme", "2026/12/18/st_20261218_000000.nme",
                  1797552000.0},
         }) {
        SCOPED_TRACE(c.Protocol);
        fs::remove_all(Dir / "st");
        SimProcess sim({"--pty", "--protocol", c.Protocol, "--rate", "20", "--sentences", "all",
                        "--start-time", c.Start});
        const std::string device = sim.NextLine();
        ASSERT_FALSE(device.empty());
        auto station = Station({"--protocol", c.Protocol, "--dir", "st", "--name", "st", "--rotate",
                                c.Rotate, "--duration", "12", device});
        EXPECT_EQ(station->Wait(), 0) << Log();
        const std::vector<fs::path> files = Below(Dir / "st", c.Extension);
        ASSERT_EQ(files.size(), 2u) << Log() << testing::PrintToString(files);
        EXPECT_EQ(fs::relative(files[0], Dir / "st").string(), c.First);
        EXPECT_EQ(fs::relative(files[1], Dir / "st").string(), c.Second);
        EXPECT_NE(Log().find("complete; "), std::string::npos) << Log();
        // The cut is exactly where the first epoch of the new period starts in the stream.
        const std::string all = Joined(files);
        SeekIndexBuilder index(c.Protocol == std::string("binr2") ? kProtocolBinr2 : kProtocolNmea);
        index.Feed({reinterpret_cast<const uint8_t*>(all.data()), all.size()});
        const std::optional<SeekPoint> first = FindSeekPoint(index.Points(), c.BoundaryS);
        ASSERT_TRUE(first);
        EXPECT_EQ(fs::file_size(files[0]), first->Offset);
        if (c.Extension == std::string(".b2")) {
            const std::vector<fs::path> nmea = Below(Dir / "st", ".nme");
            ASSERT_EQ(nmea.size(), 2u);
            const std::string text = ReadText(nmea[1]);
            const size_t gga = text.find("GGA,");
            ASSERT_NE(gga, std::string::npos);
            EXPECT_EQ(text.substr(gga + 4, 6), "130000") << text.substr(0, 300);
            EXPECT_EQ(ReadText(nmea[0]).find("GGA,130000"), std::string::npos);
        }
    }
}

// Killed with SIGKILL while the stream flows, the station has lost nothing it had read; started
// again, it reads on into a new file of the same hour, and all the files joined are the stream.
TEST_F(StationTest, KillNineLosesNothingAndARestartGoesOnInTheSameHour) {
    test::RawPty pty;
    ASSERT_TRUE(pty.Ok());
    const std::string stream = ReadText(fs::path(VELTRANO_SAMPLES) / "demo_nmea.nme");
    ASSERT_GT(stream.size(), 60000u);
    const std::vector<std::string> args = {"--baud", "115200", "--dir",      "st",
                                           "--name", "k",      pty.SlavePath};
    const auto send = [&](size_t from, size_t to) {
        for (size_t sent = from; sent < to;) {
            const size_t piece = std::min<size_t>(512, to - sent);
            const ssize_t n = ::write(pty.Master, stream.data() + sent, piece);
            ASSERT_TRUE(n > 0 || errno == EAGAIN);
            if (n > 0) sent += static_cast<size_t>(n);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    auto station = Station(args);
    ASSERT_TRUE(LogHas("recording ")) << Log();
    const size_t half = stream.size() / 2;
    send(0, half);
    EXPECT_EQ(station->End(SIGKILL), 128 + SIGKILL);
    const std::vector<fs::path> before = Below(Dir / "st", ".nme");
    ASSERT_FALSE(before.empty());
    {
        const std::string got = Joined(before) + pty.Unread();
        std::string files;
        for (const fs::path& f : before)
            files += f.string() + " " + std::to_string(fs::file_size(f)) + "\n";
        size_t diff = 0;
        while (diff < got.size() && diff < half && got[diff] == stream[diff])
            ++diff;
        EXPECT_TRUE(got == stream.substr(0, half))
            << files << got.size() << " vs " << half << " first difference at " << diff << "\n"
            << Log();
    }

    fs::remove(LogPath());
    station = Station(args);
    ASSERT_TRUE(LogHas("recording ")) << Log();
    send(half, stream.size());
    // Everything sent is read before the end.
    for (int i = 0; i < 500 && !pty.Unread().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(station->End(SIGTERM), 0) << Log();
    const std::vector<fs::path> after = Below(Dir / "st", ".nme");
    ASSERT_GT(after.size(), before.size());
    // The new file goes on in the hour the data were in when the station was killed.
    const std::string last = before.back().stem().string();
    EXPECT_TRUE(std::find_if(after.begin(), after.end(),
                             [&](const fs::path& p) { return p.stem().string() == last + "_2"; }) !=
                after.end())
        << Log();
    EXPECT_TRUE(Joined(after) == stream);
}

// On a small disk of its own: --min-free deletes the station's oldest files first and never a
// file it did not write; when its files are gone and the disk is still short it stops with a
// clear message and exit status 1.
TEST_F(StationTest, MinFreeDeletesItsOwnOldestFilesThenStopsCleanly) {
    const fs::path disk = Dir / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=6m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(errno);
    struct Unmount {
        fs::path Path;
        ~Unmount() { ::umount2(Path.c_str(), MNT_DETACH); }
    } unmount{disk};
    const size_t mb = 1024 * 1024;
    WriteText(disk / "foreign.bin", std::string(mb, 'x'));
    WriteText(disk / "2026/12/01/foreign.nme", std::string(mb, 'x'));
    WriteText(disk / "2026/12/01/st_20261201_100000.nme", std::string(mb * 3 / 2, 'x'));
    WriteText(disk / "2026/12/02/st_20261202_100000.nme", std::string(mb * 3 / 2, 'x'));
    WriteText(disk / ".veltrano-station-files",
              "2026/12/01/st_20261201_100000.nme\n2026/12/02/st_20261202_100000.nme\n");
    // Another program fills the disk up to `left` bytes free.
    int fillers = 0;
    const auto fill = [&](uint64_t left) {
        const uint64_t free = fs::space(disk).available;
        ASSERT_GT(free, left);
        WriteText(disk / ("filler" + std::to_string(++fillers)), std::string(free - left, 'f'));
    };

    SimProcess sim({"--pty", "--protocol", "nmea", "--rate", "5"});
    const std::string device = sim.NextLine();
    ASSERT_FALSE(device.empty());
    auto station = Station({"--dir", disk.string(), "--name", "st", "--min-free", "2", device});
    ASSERT_TRUE(LogHas("recording ")) << Log();
    // The oldest of its own went; the other and both foreign files stay.
    EXPECT_FALSE(fs::exists(disk / "2026/12/01/st_20261201_100000.nme"));
    EXPECT_TRUE(fs::exists(disk / "2026/12/02/st_20261202_100000.nme"));

    // The next of its own goes when the disk runs short while it records.
    fill(mb * 3 / 4);
    ASSERT_TRUE(LogHas("deleted " + (disk / "2026/12/02/st_20261202_100000.nme").string()))
        << Log();
    EXPECT_FALSE(fs::exists(disk / "2026/12/02/st_20261202_100000.nme"));
    EXPECT_FALSE(fs::exists(disk / "2026/12/02"));

    // With nothing of its own left to delete, it ends rather than fill what is left.
    fill(mb / 2);
    EXPECT_EQ(station->Wait(), 1) << Log();
    EXPECT_TRUE(fs::exists(disk / "foreign.bin"));
    EXPECT_TRUE(fs::exists(disk / "2026/12/01/foreign.nme"));
    EXPECT_NE(Log().find("--min-free"), std::string::npos) << Log();
    // What it recorded is complete and kept.
    const std::vector<fs::path> recorded = Below(disk, ".nme");
    EXPECT_TRUE(std::any_of(recorded.begin(), recorded.end(), [](const fs::path& p) {
        return p.filename().string().rfind("st_", 0) == 0 && fs::file_size(p) > 0;
    }));
}

} // namespace
} // namespace veltrano

namespace veltrano {
namespace {

// A step of the receiver's clock is an event: in the station's log as it happens, and in the
// events file beside the recording, one complete JSON object a line.
TEST_F(StationTest, EventsGoToTheLogAndBesideTheRecording) {
    SimProcess sim({"--pty", "--protocol", "binr2", "--rate", "5", "--inject", "clock@10"});
    const std::string device = sim.NextLine();
    ASSERT_FALSE(device.empty());
    auto station =
        Station({"--protocol", "binr2", "--dir", "st", "--name", "ev", "--duration", "16", device});
    EXPECT_EQ(station->Wait(), 0) << Log();
    EXPECT_NE(Log().find("event "), std::string::npos) << Log();
    const std::vector<fs::path> events = Below(Dir / "st", ".jsonl");
    ASSERT_EQ(events.size(), 1u) << Log();
    EXPECT_EQ(events[0].string(), Below(Dir / "st", ".b2")[0].string() + ".events.jsonl");
    const std::string text = ReadText(events[0]);
    EXPECT_NE(text.find("\"kind\":\"time-jump\""), std::string::npos) << text;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "an unfinished line: " << text.substr(at);
        EXPECT_EQ(text[at], '{');
        EXPECT_EQ(text[end - 1], '}');
        at = end + 1;
    }
}

} // namespace
} // namespace veltrano
