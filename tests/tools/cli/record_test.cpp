// veltrano-cli record as a whole process against the simulator on a pseudo-terminal and a TCP
// port, and against a pseudo-terminal the test writes itself: what it keeps after kill -9, a
// disk that fills, a clean end by signal, a device that goes away, and its errors.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/raw_pty.h"
#include "tools/sim/sim_process.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using sim::test::SimProcess;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class RecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() /
              ("veltrano_record_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Previous = fs::current_path();
        fs::current_path(Dir);
    }
    void TearDown() override {
        fs::current_path(Previous);
        fs::remove_all(Dir);
    }

    // Starts the recorder; its status lines go to Dir/record.log.
    std::unique_ptr<SimProcess> Record(std::vector<std::string> args) {
        args.insert(args.begin(), "record");
        return std::make_unique<SimProcess>(std::move(args), (Dir / "record.log").string(),
                                            VELTRANO_CLI);
    }
    std::string Log() const { return ReadText(Dir / "record.log"); }
    // Waits until the recorder's log holds `text`.
    bool LogHas(const std::string& text, int ms = 10000) const {
        for (int waited = 0; waited < ms; waited += 20) {
            if (Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The files of the folder with this extension, by name.
    std::vector<fs::path> Files(const std::string& extension) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(Dir))
            if (entry.path().extension() == extension) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path Dir;
    fs::path Previous;
};

// The simulator recorded over each kind of link: a clean end after the duration, every byte
// counted in the summary on disk, no errors, and for binary data the NMEA file beside it.
TEST_F(RecordTest, RecordsTheSimulatorOverAPseudoTerminalAndTcp) {
    struct Case {
        const char* Protocol;
        bool Tcp;
        const char* Extension;
    };
    for (const Case c :
         {Case{"binr2", false, ".b2"}, Case{"binr", false, ".dat"}, Case{"nmea", true, ".nme"}}) {
        SCOPED_TRACE(c.Protocol);
        for (const auto& entry : fs::directory_iterator(Dir))
            fs::remove(entry.path());
        std::vector<std::string> simArgs = {"--rate", "10", "--protocol", c.Protocol};
        if (c.Tcp) {
            simArgs.insert(simArgs.end(), {"--tcp", "0"});
        } else {
            simArgs.push_back("--pty");
        }
        SimProcess sim(simArgs);
        const std::string where = sim.NextLine();
        ASSERT_FALSE(where.empty());
        const std::string device = c.Tcp ? "tcp://" + where : where;
        auto recorder = Record({"--protocol", c.Protocol, "--duration", "3", device});
        const std::string summary = recorder->NextLine(20000);
        EXPECT_EQ(recorder->Wait(), 0) << Log();
        const std::vector<fs::path> records = Files(c.Extension);
        ASSERT_EQ(records.size(), 1u) << Log();
        const uintmax_t size = fs::file_size(records.front());
        EXPECT_GT(size, 1000u);
        EXPECT_NE(summary.find(", " + std::to_string(size) + " bytes"), std::string::npos)
            << summary;
        EXPECT_NE(summary.find("err 0 "), std::string::npos) << summary;
        // Named after the receiver's version answer, as the program names it.
        EXPECT_EQ(records.front().filename().string().rfind("SIMRX_c", 0), 0u);
        if (c.Extension != std::string(".nme")) {
            const fs::path nmea = fs::path(records.front()).replace_extension(".nme");
            ASSERT_TRUE(fs::exists(nmea));
            const std::string text = ReadText(nmea);
            EXPECT_NE(text.find("GGA,"), std::string::npos);
            EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        }
    }
}

// -o names the file in any folder: the stamp goes into the file's name, before its extension
// or at its end, never before a dot of a folder; the NMEA file goes beside it.
TEST_F(RecordTest, OutputInAFolderWithADotIsStampedInItsName) {
    fs::create_directories(Dir / "rec.d");
    const struct {
        std::string Given;
        std::string Record; // the record file's name, as a pattern
        std::string Nmea;
    } kCases[] = {
        {"./rec.d/x.b2", R"(x_20\d{6}_\d{6}\.b2)", R"(x_20\d{6}_\d{6}\.nme)"},
        {"../" + Dir.filename().string() + "/rec.d/noext", R"(noext_20\d{6}_\d{6})",
         R"(noext_20\d{6}_\d{6}\.nme)"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Given);
        for (const auto& entry : fs::directory_iterator(Dir / "rec.d"))
            fs::remove(entry.path());
        SimProcess sim({"--rate", "10", "--protocol", "binr2", "--pty"});
        const std::string device = sim.NextLine();
        ASSERT_FALSE(device.empty());
        auto recorder = Record({"--protocol", "binr2", "--duration", "2", "-o", c.Given, device});
        recorder->NextLine(20000);
        EXPECT_EQ(recorder->Wait(), 0) << Log();
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir / "rec.d"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names.size(), 2u) << Log();
        EXPECT_TRUE(std::regex_match(names[0], std::regex(c.Record))) << names[0];
        EXPECT_TRUE(std::regex_match(names[1], std::regex(c.Nmea))) << names[1];
        EXPECT_GT(fs::file_size(Dir / "rec.d" / names[0]), 1000u);
    }
}

// Killed with SIGKILL while the stream flows, the recorder has lost nothing it had read: the
// file and what was still waiting unread are, together, exactly what was sent.
TEST_F(RecordTest, KillNineLosesNothingThatWasRead) {
    test::RawPty pty;
    ASSERT_TRUE(pty.Ok());
    const std::string stream = ReadText(fs::path(VELTRANO_SAMPLES) / "demo_nmea.nme");
    ASSERT_GT(stream.size(), 60000u);
    auto recorder = Record({"--baud", "115200", "-o", "kill.nme", pty.SlavePath});
    ASSERT_TRUE(LogHas("recording kill_")) << Log();
    // Sent in small pieces, as a receiver would; killed part-way.
    size_t sent = 0;
    while (sent < stream.size() / 2) {
        const size_t piece = std::min<size_t>(512, stream.size() - sent);
        const ssize_t n = ::write(pty.Master, stream.data() + sent, piece);
        ASSERT_TRUE(n > 0 || errno == EAGAIN);
        if (n > 0) sent += static_cast<size_t>(n);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(recorder->End(SIGKILL), 128 + SIGKILL);
    const std::vector<fs::path> records = Files(".nme");
    ASSERT_EQ(records.size(), 1u);
    const std::string recorded = ReadText(records.front());
    // The recorder's start command ($POVER) went the other way; the file has only the input.
    EXPECT_GT(recorded.size(), 0u);
    EXPECT_EQ(recorded + pty.Unread(), stream.substr(0, sent));
}

// A disk that fills (here a file size limit) ends the recording on the failing chunk with the
// reason and a failure exit; the file keeps what was written before it.
TEST_F(RecordTest, FullDiskEndsWithAClearMessageAndFailure) {
    SimProcess sim({"--pty", "--protocol", "binr2", "--rate", "20"});
    const std::string device = sim.NextLine();
    ASSERT_FALSE(device.empty());
    // The limit and the ignored SIGXFSZ are inherited by the recorder only.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 6000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto recorder = Record({"--protocol", "binr2", "--duration", "30", device});
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(recorder->Wait(), 1);
    EXPECT_NE(Log().find("File write error: File too large"), std::string::npos) << Log();
    const std::vector<fs::path> records = Files(".b2");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_GT(fs::file_size(records.front()), 0u);
    EXPECT_LE(fs::file_size(records.front()), 6000u);
}

// SIGTERM ends the recording as Stop does: the receiver hears the end command, both files are
// complete and the summary is printed; the exit is a success.
TEST_F(RecordTest, SigtermEndsCleanly) {
    SimProcess sim({"--pty", "--protocol", "binr2", "--rate", "10"}, (Dir / "sim.log").string());
    const std::string device = sim.NextLine();
    auto recorder = Record({"--protocol", "binr2", device});
    ASSERT_TRUE(LogHas("NMEA file ")) << Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(recorder->End(SIGTERM), 0);
    EXPECT_NE(recorder->NextLine().find(" bytes, "), std::string::npos);
    EXPECT_NE(ReadText(Dir / "sim.log").find("all output off"), std::string::npos);
    const std::vector<fs::path> nmea = Files(".nme");
    ASSERT_EQ(nmea.size(), 1u);
    const std::string text = ReadText(nmea.front());
    ASSERT_GT(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// A device that goes away is synchronised again and the recording goes on in a new file.
TEST_F(RecordTest, LostDeviceGoesOnInANewFile) {
    const std::string link = (Dir / "gps").string();
    SimProcess sim({"--pty", "--link", link, "--protocol", "binr2", "--drop-after", "2"});
    ASSERT_FALSE(sim.NextLine().empty());
    auto recorder = Record({"--protocol", "binr2", "--duration", "6", link});
    EXPECT_EQ(recorder->Wait(), 0) << Log();
    EXPECT_NE(Log().find("Connection lost: synchronising again"), std::string::npos) << Log();
    const std::vector<fs::path> records = Files(".b2");
    ASSERT_EQ(records.size(), 2u) << Log();
    for (const fs::path& record : records)
        EXPECT_GT(fs::file_size(record), 0u);
}

// What goes wrong before a recording starts says what it is, with a failure or usage exit.
TEST_F(RecordTest, ErrorsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> Args;
        int Exit;
        const char* Message;
    };
    const Case cases[] = {
        {{"--baud", "9600", "/dev/veltrano-no-such-device"},
         1,
         "No device /dev/veltrano-no-such-device"},
        {{"--baud", "9600", "tcp://127.0.0.1:1"}, 1, "127.0.0.1:1: Connection refused"},
        {{"--baud", "fast", "/dev/ttyUSB0"}, 2, "--baud takes a rate in baud or 'auto'"},
        {{"--protocol", "binr3", "/dev/ttyUSB0"}, 2, "unknown protocol 'binr3'"},
        {{"tcp://nohost"}, 2, "is not of the form tcp://HOST:PORT"},
        {{}, 2, "no DEVICE given"},
    };
    for (const Case& c : cases) {
        auto recorder = Record(c.Args);
        EXPECT_EQ(recorder->Wait(), c.Exit) << c.Message;
        EXPECT_NE(Log().find(c.Message), std::string::npos) << Log();
    }
    // Nothing is left behind by a recording that never started.
    EXPECT_TRUE(Files(".nme").empty());
}

} // namespace
} // namespace veltrano
