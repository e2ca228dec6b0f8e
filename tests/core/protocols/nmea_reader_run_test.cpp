// FeedRun, the bulk form of FeedByte: the same results at the same offsets and the same slots,
// on the real logs and on streams of noise, whatever the run boundaries.
#include "core/protocols/nmea_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/feed.h"
#include "support/text_file.h"

namespace veltrano {
namespace {

// Feeds `bytes` by FeedRun in runs of random lengths; results as FeedAll reports them.
std::vector<test::Result> FeedInRuns(NmeaReader& reader, const std::string& bytes,
                                     std::mt19937& random) {
    // Each run of 1 to 300 bytes is fed by repeated FeedRun calls, since a call may use fewer
    // bytes than offered. Offsets are counted from the stream start, as FeedAll counts them, so
    // the two result lists compare directly.
    std::vector<test::Result> results;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t run = std::min<size_t>(bytes.size() - at, 1 + random() % 300);
        size_t taken = 0;
        while (taken < run) {
            size_t used = 0;
            const int code = reader.FeedRun(data + at + taken, run - taken, used);
            // A call that used nothing would loop forever here.
            EXPECT_GT(used, 0u);
            taken += used;
            // Code 0 means the bytes used completed nothing; any other code is a result at the
            // offset just past them.
            if (code != 0) results.push_back({at + taken, code});
        }
        at += run;
    }
    return results;
}

// Every kind from GGA through HEADINGA, plus the counters, the interval and the DLE flag, must end
// up the same both ways.
void ExpectSameSlots(const NmeaReader& a, const NmeaReader& b) {
    for (int kind = kSentenceGga; kind <= kSentenceHeadinga; ++kind) {
        ASSERT_EQ(a.FieldCount(kind), b.FieldCount(kind)) << kind;
        for (int i = 0; i < a.FieldCount(kind); ++i)
            EXPECT_EQ(a.Field(kind, i), b.Field(kind, i)) << kind << " field " << i;
    }
    EXPECT_EQ(a.GgaCount(), b.GgaCount());
    EXPECT_EQ(a.RmcCount(), b.RmcCount());
    EXPECT_EQ(a.IntervalMs(), b.IntervalMs());
    EXPECT_EQ(a.DleSeen(), b.DleSeen());
}

void ExpectSameAsByteByByte(const std::string& bytes, unsigned seed) {
    NmeaReader byByte;
    NmeaReader inRuns;
    std::mt19937 random(seed);
    // The byte-by-byte reader is the reference that the run-fed one must match exactly.
    EXPECT_EQ(FeedInRuns(inRuns, bytes, random), test::FeedAll(byByte, bytes));
    ExpectSameSlots(byByte, inRuns);
}

TEST(NmeaReaderRunTest, RealLogsGiveTheResultsOfFeedByte) {
    const auto dir = std::filesystem::path(VELTRANO_TEST_DATA) / "nmea-logs";
    unsigned seed = 1;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".log") continue;
        SCOPED_TRACE(entry.path().filename().string());
        // Each log gets its own seed, so run cuts differ from file to file but repeat from run to
        // run.
        ExpectSameAsByteByByte(test::ReadInputFile(entry.path()), seed++);
    }
}

TEST(NmeaReaderRunTest, NoiseAndBrokenLinesGiveTheResultsOfFeedByte) {
    // Sentences cut, overlong, with control and 8-bit bytes, '*' and '#' in odd places.
    const std::string pieces[] = {
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n",
        "#HEADINGA,COM1;SOL_COMPUTED,NARROW_INT,12.4,*1a2b3c4d\r\n",
        "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n",
        "\x10\x02\xff\xfe",
        "*",
        "$",
        "#",
        "\r",
        "\n",
        ",,,,",
        std::string(300, 'A'),
        "$GPGGA,1*00\r\n",
        "$GPGLL,,,,*\r\n"};
    // With a fixed seed, 200 streams of 60 pieces are built, about one piece in eight with one
    // byte overwritten by any value, so sums break and control or 8-bit bytes land inside lines.
    std::mt19937 random(20261217);
    for (int round = 0; round < 200; ++round) {
        std::string stream;
        for (int k = 0; k < 60; ++k) {
            std::string piece = pieces[random() % std::size(pieces)];
            if (random() % 8 == 0 && !piece.empty())
                piece[random() % piece.size()] = static_cast<char>(random() % 256);
            stream += piece;
        }
        // The round number seeds the run lengths.
        ExpectSameAsByteByByte(stream, static_cast<unsigned>(round));
    }
}

} // namespace
} // namespace veltrano
