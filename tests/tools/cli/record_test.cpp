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

#include "cli_process_test.h"
#include "core/rtcm/rtcm3.h"
#include "support/file_size_limit.h"
#include "support/raw_pty.h"
#include "support/working_folder_test.h"
#include "tools/sim/sim_process.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using sim::test::SimProcess;

using test::ReadText;

class RecordTest : public test::CliProcessTest {
protected:
    RecordTest() : CliProcessTest("record") {}
    std::unique_ptr<SimProcess> Record(std::vector<std::string> args) {
        return Start(std::move(args));
    }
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

// A base station's stream: RTCM 3 frames of a few types, the third with a broken CRC.
std::string Rtcm3Stream() {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> payload(40 + i % 60, static_cast<uint8_t>(i));
        const uint16_t type = i % 2 == 0 ? 1077 : 1005;
        payload[0] = static_cast<uint8_t>(type >> 4);
        payload[1] = static_cast<uint8_t>((type & 0xF) << 4);
        AppendRtcm3Frame(bytes, payload);
        if (i == 2) bytes.back() ^= 0xFF;
    }
    return std::string(bytes.begin(), bytes.end());
}

std::string ProtocolPrefix(const std::string& protocol) {
    std::string upper = protocol;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return upper;
}

// Writes `stream` (up to `upTo` bytes) into the pseudo-terminal in small pieces, as a receiver
// talks, never reading what it is sent; gives up after a second in which nobody reads.
size_t Talk(const test::RawPty& pty, const std::string& stream, size_t upTo, int pauseMs = 2) {
    size_t sent = 0;
    for (int stalled = 0; sent < upTo && stalled * pauseMs < 1000;) {
        const ssize_t n =
            ::write(pty.Master, stream.data() + sent, std::min<size_t>(256, upTo - sent));
        if (n > 0) {
            sent += static_cast<size_t>(n);
            stalled = 0;
        } else {
            ++stalled;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return sent;
}

// A receiver that only talks (a script writing a known stream into a pseudo-terminal) is
// recorded at a given rate byte for byte, however the recording ends: by its duration or
// SIGTERM (whole, exit 0), by kill -9 (what was read is kept), by a full disk (exit 1, what fit).
TEST_F(RecordTest, ReceiverThatDoesNotAnswerIsRecordedAsItTalks) {
    enum class End { Duration, Term, Kill, Disk };
    struct Case {
        const char* Protocol;
        const std::string& Stream;
        const char* Extension;
        End How;
    };
    // The samples were recorded from a receiver that answered: its version answer is left out.
    std::string nmea = ReadText(fs::path(VELTRANO_SAMPLES) / "demo_nmea.nme").substr(0, 30000);
    const size_t version = nmea.find("$POVER,");
    ASSERT_NE(version, std::string::npos);
    nmea.erase(version, nmea.find('\n', version) + 1 - version);
    // The BINR2 sample's first frame is the version answer, 73 bytes.
    const std::string binr2 = ReadText(fs::path(VELTRANO_SAMPLES) / "demo.b2").substr(73, 30000);
    const std::string rtcm3 = Rtcm3Stream();
    const Case cases[] = {
        {"nmea", nmea, ".nme", End::Duration},     {"binr2", binr2, ".b2", End::Duration},
        {"rtcm3", rtcm3, ".rtcm3", End::Duration}, {"binr2", binr2, ".b2", End::Term},
        {"nmea", nmea, ".nme", End::Kill},         {"rtcm3", rtcm3, ".rtcm3", End::Disk},
        {"nmea", nmea, ".nme", End::Disk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Protocol) + " ending " +
                     std::to_string(static_cast<int>(c.How)));
        for (const auto& entry : fs::directory_iterator(Dir))
            fs::remove(entry.path());
        test::RawPty pty;
        ASSERT_TRUE(pty.Ok());
        const std::vector<std::string> args = {"--baud",     "115200",
                                               "--protocol", c.Protocol,
                                               "--duration", c.How == End::Duration ? "2.5" : "30",
                                               pty.SlavePath};
        std::unique_ptr<SimProcess> recorder;
        {
            // The limit and the ignored SIGXFSZ are inherited by the recorder only.
            const test::FileSizeLimit limit(c.How == End::Disk ? 6000 : RLIM_INFINITY);
            recorder = Record(args);
        }
        ASSERT_TRUE(LogHas("recording ")) << Log();
        const std::vector<fs::path> records = Files(c.Extension);
        ASSERT_EQ(records.size(), 1u) << Log();
        const fs::path file = records.front();
        // Named by the protocol and the time: the receiver never said what it is.
        EXPECT_TRUE(std::regex_match(
            file.filename().string(),
            std::regex(ProtocolPrefix(c.Protocol) + R"(_20\d{6}_\d{6}\)" + c.Extension)))
            << file;
        const size_t sent =
            Talk(pty, c.Stream, c.How == End::Kill ? c.Stream.size() / 2 : c.Stream.size());
        switch (c.How) {
        case End::Duration: {
            const std::string summary = recorder->NextLine(20000);
            EXPECT_EQ(recorder->Wait(), 0) << Log();
            EXPECT_EQ(ReadText(file), c.Stream);
            if (c.Extension == std::string(".rtcm3")) {
                // Every frame counted; the broken one is the one error.
                EXPECT_NE(summary.find("err 1  frames 200"), std::string::npos) << summary;
            } else {
                EXPECT_NE(Log().find("the receiver did not answer the version request"),
                          std::string::npos)
                    << Log();
            }
            break;
        }
        case End::Term:
            for (int waited = 0; waited < 10000 && fs::file_size(file) < sent; waited += 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(recorder->End(SIGTERM), 0) << Log();
            EXPECT_EQ(ReadText(file), c.Stream);
            break;
        case End::Kill:
            EXPECT_EQ(recorder->End(SIGKILL), 128 + SIGKILL);
            EXPECT_EQ(ReadText(file) + pty.Unread(), c.Stream.substr(0, sent));
            break;
        case End::Disk: {
            EXPECT_EQ(recorder->Wait(), 1) << Log();
            EXPECT_NE(Log().find("File too large"), std::string::npos) << Log();
            const std::string kept = ReadText(file);
            EXPECT_GT(kept.size(), 0u);
            EXPECT_LE(kept.size(), 6000u);
            EXPECT_EQ(kept, c.Stream.substr(0, kept.size()));
            break;
        }
        }
    }
}

// A talker that falls silent is searched for again; when it talks on without answering, the
// recording goes on in a new file named by the protocol.
TEST_F(RecordTest, SilentTalkerIsRecordedAgainWhenItTalksOn) {
    test::RawPty pty;
    ASSERT_TRUE(pty.Ok());
    const std::string binr2 = ReadText(fs::path(VELTRANO_SAMPLES) / "demo.b2").substr(73);
    auto recorder = Record({"--baud", "115200", "--protocol", "binr2", pty.SlavePath});
    ASSERT_TRUE(LogHas("recording ")) << Log();
    Talk(pty, binr2, 10000);
    ASSERT_TRUE(LogHas("no data: synchronising again")) << Log();
    // Talks on, slowly, through the search and into the new recording.
    // A recorder that ended reads no more: the talking stops there too.
    for (size_t at = 10000; Files(".b2").size() < 2 && at + 2000 < binr2.size(); at += 2000)
        if (Talk(pty, binr2.substr(at), 2000, 25) < 2000) break;
    Talk(pty, binr2.substr(0, 5000), 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(recorder->End(SIGTERM), 0) << Log();
    const std::vector<fs::path> records = Files(".b2");
    ASSERT_EQ(records.size(), 2u) << Log();
    for (const fs::path& record : records) {
        EXPECT_TRUE(
            std::regex_match(record.filename().string(), std::regex(R"(BINR2_20\d{6}_\d{6}\.b2)")))
            << record;
        EXPECT_GT(fs::file_size(record), 0u);
    }
    // Said of the first recording and again of the search after the silence.
    const std::string log = Log();
    const std::string said = "the receiver did not answer the version request";
    const size_t first = log.find(said);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(said, first + 1), std::string::npos) << log;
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
