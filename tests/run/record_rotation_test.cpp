// A rotated recording: the simulator's stream across an hour and a midnight, fed to the run in
// uneven chunks, comes out cut exactly at the first epoch of the new period, and the pieces
// joined are the stream (and the NMEA file of an unrotated run) unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/app/protocol_switch.h"
#include "core/review/seek_index.h"
#include "core/review/utc_time.h"
#include "run/receiver_run.h"
#include "run_test_support.h"
#include "support/working_folder_test.h"

namespace veltrano::test {
namespace {

namespace fs = std::filesystem;

// A link that opens and takes every command; the bytes come through Incoming.
class SilentLink : public ReceiverLink {
public:
    bool Open(const LinkSettings&) override { return Opened = true; }
    void Close() override { Opened = false; }
    bool IsOpen() const override { return Opened; }
    bool Send(std::span<const uint8_t>) override { return Opened; }

private:
    bool Opened = false;
};

struct RotationCase {
    const char* Name;
    ProtocolKind Protocol;
    const char* SimProtocol;
    const char* Start; // the simulator's first epoch
    RotationPeriod Period;
    double Boundary;        // UTC seconds of the period's start crossed
    const char* SecondFile; // the file of the new period, below the folder
    // How far the computer's clock is behind the data: past the period, the file it named
    // gives way to the data's first epoch.
    int64_t ClockBehindS = 60;
};

class RecordRotationTest : public WorkingFolderTest,
                           public testing::WithParamInterface<RotationCase> {
protected:
    // Records `stream` as it comes in uneven chunks; `plan` empty records unrotated.
    void Record(const std::vector<uint8_t>& stream, ProtocolKind protocol,
                std::optional<RotationPlan> plan, int64_t utcNow) {
        ReceiverRun run(std::make_unique<SilentLink>());
        run.Wait = [](int) {};
        run.UtcClock = [utcNow] { return utcNow; };
        run.Use.Protocol = protocol;
        run.Use.Link.PortName = "stand-in";
        run.Use.FileName =
            "plain" + std::string(LooksOf(protocol)->DefaultFileName)
                          .substr(std::string(LooksOf(protocol)->DefaultFileName).find('.'));
        run.Use.Rotation = plan;
        QObject::connect(&run, &ReceiverRun::FileRotated,
                         [this](const QString&, const QString&, bool) { ++Rotations; });
        ASSERT_TRUE(run.Record()) << run.FailureText();
        std::mt19937 random(7);
        std::uniform_int_distribution<size_t> size(1, 900);
        for (size_t at = 0; at < stream.size();) {
            const size_t n = std::min(size(random), stream.size() - at);
            run.Incoming(stream.data() + at, n);
            at += n;
        }
        run.Stop();
    }

    std::vector<fs::path> Below(const fs::path& folder, const std::string& extension) const {
        std::vector<fs::path> found;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.path().extension() == extension) found.push_back(e.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    int Rotations = 0;
};

TEST_P(RecordRotationTest, CutsAtTheFirstEpochOfTheNewPeriodAndLosesNothing) {
    const RotationCase& c = GetParam();
    const std::string extension = [&] {
        const std::string standard = LooksOf(c.Protocol)->DefaultFileName;
        return standard.substr(standard.find('.'));
    }();
    const fs::path source = Dir / ("sim" + extension);
    const std::string command = std::string(VELTRANO_SIM) + " --protocol " + c.SimProtocol +
                                " --rate 20 --start-time " + c.Start + " --duration 6 --out " +
                                source.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<uint8_t> stream = ReadBytes(source);

    const auto start = ParseTimeBound(c.Start);
    ASSERT_TRUE(start);
    const auto computer = static_cast<int64_t>(start->Seconds) - c.ClockBehindS;
    Record(stream, c.Protocol, RotationPlan{c.Period, (Dir / "station").string(), "base"},
           computer);
    Record(stream, c.Protocol, std::nullopt, computer);

    const std::vector<fs::path> pieces = Below(Dir / "station", extension);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(fs::relative(pieces[1], Dir / "station").string(), c.SecondFile);
    std::vector<uint8_t> joined = ReadBytes(pieces[0]);
    const std::vector<uint8_t> second = ReadBytes(pieces[1]);
    joined.insert(joined.end(), second.begin(), second.end());
    EXPECT_TRUE(joined == stream) << "the pieces joined differ from the stream";

    // The cut is where the first epoch at or after the boundary starts.
    SeekIndexBuilder index(c.Protocol);
    index.Feed(stream);
    const std::optional<SeekPoint> first = FindSeekPoint(index.Points(), c.Boundary);
    ASSERT_TRUE(first);
    EXPECT_GE(first->TimeS, c.Boundary);
    EXPECT_EQ(fs::file_size(pieces[0]), first->Offset);

    if (IsBinaryProtocol(c.Protocol)) {
        // The NMEA files beside binary data are cut at the same epoch.
        const std::vector<fs::path> nmea = Below(Dir / "station", ".nme");
        const std::vector<fs::path> plain = Files(".nme");
        ASSERT_EQ(nmea.size(), 2u);
        ASSERT_EQ(plain.size(), 1u);
        std::vector<uint8_t> nmeaJoined = ReadBytes(nmea[0]);
        const std::vector<uint8_t> nmeaSecond = ReadBytes(nmea[1]);
        nmeaJoined.insert(nmeaJoined.end(), nmeaSecond.begin(), nmeaSecond.end());
        EXPECT_TRUE(nmeaJoined == ReadBytes(plain[0]));
        const std::string head(nmeaSecond.begin(), nmeaSecond.end());
        // The new file's first solution is the boundary's epoch: nothing of the epoch before
        // moved over, nothing of this one stayed behind.
        const size_t gga = head.find("GGA,");
        ASSERT_NE(gga, std::string::npos) << head;
        const std::string name = c.SecondFile;
        EXPECT_EQ(head.substr(gga + 4, 6), name.substr(name.rfind('_') + 1, 6)) << head;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Periods, RecordRotationTest,
    testing::Values(RotationCase{"Binr2Hour", kProtocolBinr2, "binr2", "2026-12-17T12:59:57Z",
                                 RotationPeriod::Hour, 1797512400.0,
                                 "2026/12/17/base_20261217_130000.b2"},
                    RotationCase{"Binr2HourClockHoursBehind", kProtocolBinr2, "binr2",
                                 "2026-12-17T12:59:57Z", RotationPeriod::Hour, 1797512400.0,
                                 "2026/12/17/base_20261217_130000.b2", 7200},
                    RotationCase{"NmeaMidnight", kProtocolNmea, "nmea", "2026-12-17T23:59:57Z",
                                 RotationPeriod::Day, 1797552000.0,
                                 "2026/12/18/base_20261218_000000.nme"}),
    [](const testing::TestParamInfo<RotationCase>& info) { return info.param.Name; });

} // namespace
} // namespace veltrano::test
