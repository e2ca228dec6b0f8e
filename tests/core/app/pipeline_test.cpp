// The pipeline's screen-free rows: what a receiver being synchronised answers, what a
// recording writes to the NMEA file, and what counts as an error or as data heard.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/app/pipeline.h"
#include "core/app/protocol_switch.h"
#include "core/protocols/binr2_encoder.h"
#include "core/protocols/binr_encoder.h"
#include "core/protocols/file_output.h"
#include "core/protocols/frame_builder.h"
#include "core/rtcm/rtcm3.h"

namespace veltrano {
namespace {

// Keeps what the NMEA file writer hands over.
class MemoryOutput : public FileOutput {
public:
    explicit MemoryOutput(std::string& text) : Text(text) {}
    bool Create(const std::string&) override { return Open = true; }
    bool CreateReplacement(const std::string&) override { return Open = true; }
    bool Write(const void* data, size_t length) override {
        Text.append(static_cast<const char*>(data), length);
        return true;
    }
    bool Close() override {
        Open = false;
        return true;
    }
    void Discard() override { Open = false; }
    bool IsOpen() const override { return Open; }
    std::string ErrorText() const override { return {}; }

private:
    std::string& Text;
    bool Open = false;
};

// Feeds `bytes` and returns the steps of the results, in order.
std::vector<PipelineStep> Feed(Pipeline& pipe, ProtocolKind protocol, const Bytes& bytes,
                               bool syncing) {
    std::vector<PipelineStep> steps;
    pipe.Feed(protocol, bytes, syncing, [&](size_t, const PipelineStep& step) {
        steps.push_back(step);
        return true;
    });
    return steps;
}

Bytes Sentence(const std::string& body) {
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    const std::string text = "$" + body + tail;
    return Bytes(text.begin(), text.end());
}

Bytes Binr2Version() {
    veltrano::Binr2Version v;
    std::snprintf(v.DeviceName.data(), v.DeviceName.size(), "RX9");
    std::snprintf(v.VersionMajor.data(), v.VersionMajor.size(), "03");
    std::snprintf(v.VersionMinor.data(), v.VersionMinor.size(), "05");
    std::snprintf(v.BuildText.data(), v.BuildText.size(), "b7");
    Bytes out;
    AppendBinr2Frame(out, EncodeBinr2Version(v));
    return out;
}

class PipelineTest : public testing::Test {
protected:
    void SetUp() override { Pipe.NmeaFile.SetOutput(std::make_unique<MemoryOutput>(Written)); }

    Pipeline Pipe;
    std::string Written;
};

// A BINR2 receiver being searched: its port reply makes ours follow, its version ends the
// search and names the file; nothing goes to the NMEA file meanwhile.
TEST_F(PipelineTest, Binr2ReceiverAnswersTheSearch) {
    Pipe.Sync.Start(kProtocolBinr2, 115200, true);
    ASSERT_TRUE(Pipe.NmeaFile.OpenNmeaFile("x.nme"));
    Bytes reply;
    AppendBinr2Frame(reply, EncodeBinr2Reply({2, 0}));
    std::vector<PipelineStep> steps = Feed(Pipe, kProtocolBinr2, reply, true);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].PortBaud, 115200);
    EXPECT_TRUE(steps[0].DataHeard);

    steps = Feed(Pipe, kProtocolBinr2, Binr2Version(), true);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].DeviceText, "RX9 03.05 b7");
    EXPECT_EQ(steps[0].Rename, VersionRename::Always);
    EXPECT_TRUE(steps[0].SyncSucceeded);
    Pipe.NmeaFile.Flush();
    EXPECT_EQ(Written, "");

    // Recording: the version goes to the NMEA file and ends nothing.
    steps = Feed(Pipe, kProtocolBinr2, Binr2Version(), false);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_FALSE(steps[0].SyncSucceeded);
    EXPECT_EQ(steps[0].Rename, VersionRename::None);
    Pipe.NmeaFile.Flush();
    EXPECT_NE(Written.find("RX9"), std::string::npos);
}

// A BINR receiver's solution writes GGA, RMC, GSA and the RMS sentence and asks for the pace;
// while it is searched, its debug output is answered with the command that turns it off.
TEST_F(PipelineTest, BinrSolutionsGoToTheNmeaFile) {
    ASSERT_TRUE(Pipe.NmeaFile.OpenNmeaFile("x.nme"));
    BinrPvt pvt;
    pvt.Latitude = 0.97;
    pvt.Longitude = 0.65;
    pvt.Week = 1000;
    pvt.Status = 0x09;
    Bytes frame;
    AppendBinrFrame(frame, 0x88, EncodeBinrPvt(pvt), true);
    std::vector<PipelineStep> steps = Feed(Pipe, kProtocolBinr, frame, false);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(steps[0].Solution);
    Pipe.NmeaFile.Flush();
    for (const char* kind : {"GGA,", "RMC,", "GSA,"})
        EXPECT_NE(Written.find(kind), std::string::npos) << kind;
    const size_t before = Written.size();

    // The same frame while synchronising: no solution, nothing written.
    steps = Feed(Pipe, kProtocolBinr, frame, true);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_FALSE(steps[0].Solution);
    Pipe.NmeaFile.Flush();
    EXPECT_EQ(Written.size(), before);

    Pipe.Sync.Start(kProtocolBinr, 115200, true);
    Bytes debug;
    AppendBinrFrame(debug, 0x02, Bytes{0x00}, true);
    steps = Feed(Pipe, kProtocolBinr, debug, true);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].Send, DebugDataCommand(false, true));
}

// NMEA: the first known sentence while searching asks for the version and, at a candidate
// rate, selects that rate; errors count only outside the search, and only accepted sentences
// are data heard.
TEST_F(PipelineTest, NmeaSearchErrorsAndSolutions) {
    Pipe.Sync.Start(kProtocolNmea, 19200, true);
    Pipe.Sync.Tick(); // step 1: 9600 (19200 was tried at the click)
    const Bytes gga =
        Sentence("GPGGA,120000.00,5545.1234,N,03736.6543,E,1,08,1.2,150.2,M,14.0,M,,");
    std::vector<PipelineStep> steps = Feed(Pipe, kProtocolNmea, gga, true);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].Send, *BuildNmeaCommand("$POVER"));
    EXPECT_EQ(steps[0].BaudToSelect, 9600);
    EXPECT_EQ(steps[0].DeviceText, "unknown");
    EXPECT_FALSE(steps[0].Solution);
    // Answered once only.
    steps = Feed(Pipe, kProtocolNmea, gga, true);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(steps[0].Send.empty());

    Bytes damaged = gga;
    damaged[10] ^= 1;
    steps = Feed(Pipe, kProtocolNmea, damaged, true);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_FALSE(steps[0].Rejected);
    steps = Feed(Pipe, kProtocolNmea, damaged, false);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(steps[0].Rejected);
    EXPECT_FALSE(steps[0].DataHeard);

    steps = Feed(Pipe, kProtocolNmea, gga, false);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(steps[0].Solution);
    EXPECT_TRUE(steps[0].DataHeard);
}

// What a stream gives through Feed: the messages in order, the errors, the bytes taken.
struct FeedOutcome {
    std::vector<int> Messages;
    uint32_t Errors = 0;
    size_t Used = 0;
    bool operator==(const FeedOutcome&) const = default;
};

FeedOutcome FeedInPieces(ProtocolKind protocol, const Bytes& bytes, size_t piece) {
    Pipeline pipe;
    FeedOutcome out;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t n = std::min(piece, bytes.size() - at);
        out.Used += pipe.Feed(protocol, std::span(bytes.data() + at, n), false,
                              [&](size_t, const PipelineStep& step) {
                                  out.Messages.push_back(step.Message);
                                  out.Errors += step.Rejected;
                                  return true;
                              });
    }
    return out;
}

struct FeedCase {
    const char* Legend;
    ProtocolKind Protocol;
    Bytes Stream;
    std::vector<int> Messages; // in one chunk
    uint32_t Errors;
};

Bytes Rtcm3Stream(bool spoilSecond) {
    Bytes out = {0x00, 0x11};
    AppendRtcm3Frame(out, EncodeRtcm1005(Rtcm1005{.StationId = 7}));
    const size_t second = out.size();
    AppendRtcm3Frame(out, std::vector<uint8_t>{0x43, 0xD0, 0x00}); // message 1085's number
    if (spoilSecond) out[second + 4] ^= 0x01;
    AppendRtcm3Frame(out, std::vector<uint8_t>{});
    return out;
}

std::vector<FeedCase> FeedCases() {
    Bytes noisy(40, 0x00); // bytes that cannot start a BINR2 frame
    const Bytes version = Binr2Version();
    noisy.insert(noisy.end(), version.begin(), version.end());
    noisy.insert(noisy.end(), 5, 0x55);
    Bytes nmea = Sentence("GPGGA,120000.00,5545.1234,N,03736.6543,E,1,08,1.2,150.2,M,14.0,M,,");
    Bytes bad = nmea;
    bad[10] ^= 1;
    nmea.insert(nmea.end(), bad.begin(), bad.end());
    return {
        {"binr2 noise runs are errors, one each",
         kProtocolBinr2,
         noisy,
         {-1, kBinr2VersionMessage, -1},
         45},
        {"nmea: sentences and a damaged one", kProtocolNmea, nmea, {kSentenceGga, -1}, 1},
        {"rtcm3 frames, one spoiled",
         kProtocolRtcm3,
         Rtcm3Stream(true),
         {1005, -1, Pipeline::kRtcm3Untyped},
         1},
    };
}

class PipelineFeedTest : public testing::TestWithParam<FeedCase> {};

// One chunk, or pieces of any size down to single bytes: the same messages and errors.
TEST_P(PipelineFeedTest, TheSameInOneChunkOrInPieces) {
    const FeedCase& c = GetParam();
    const FeedOutcome whole = FeedInPieces(c.Protocol, c.Stream, c.Stream.size());
    EXPECT_EQ(whole.Messages, c.Messages) << c.Legend;
    EXPECT_EQ(whole.Errors, c.Errors) << c.Legend;
    EXPECT_EQ(whole.Used, c.Stream.size());
    for (const size_t piece : {1u, 3u, 17u}) {
        FeedOutcome pieces = FeedInPieces(c.Protocol, c.Stream, piece);
        // Byte by byte a noise run comes as one error a byte.
        std::erase(pieces.Messages, -1);
        FeedOutcome expected = whole;
        std::erase(expected.Messages, -1);
        EXPECT_EQ(pieces, expected) << c.Legend << ", pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, PipelineFeedTest, testing::ValuesIn(FeedCases()));

TEST(PipelineFeed, StopsWhereTheCallerSaysAndCountsRtcm3Frames) {
    Pipeline pipe;
    Bytes two = Sentence("GPGGA,120000.00,5545.1234,N,03736.6543,E,1,08,1.2,150.2,M,14.0,M,,");
    const size_t first = two.size();
    two.insert(two.end(), two.begin(), two.end());
    size_t endOfFirst = 0;
    const size_t used = pipe.Feed(kProtocolNmea, two, false, [&](size_t at, const PipelineStep&) {
        endOfFirst = at;
        return false;
    });
    EXPECT_EQ(used, first);
    EXPECT_EQ(endOfFirst, first);

    const Bytes rtcm = Rtcm3Stream(true);
    pipe.Feed(kProtocolRtcm3, rtcm, false, [](size_t, const PipelineStep&) { return true; });
    EXPECT_EQ(pipe.Rtcm3Frames(), 3u);
    pipe.ResetDecoders();
    EXPECT_EQ(pipe.Rtcm3Frames(), 0u);
}

} // namespace
} // namespace veltrano
