// The seek index on the demo recordings of all three protocols: a jump lands on the first
// solution at or after the time asked, at the start, the end, past the end and on a corrupted
// stretch; built in pieces it is the same; undated times go on past midnight.
#include "core/review/seek_index.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/app/pipeline.h"

namespace veltrano {
namespace {

std::vector<uint8_t> Sample(const std::string& name) {
    std::ifstream in(std::string(VELTRANO_SAMPLES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The time of the first solution decoded when feeding starts at `offset`.
std::optional<double> FirstSolutionFrom(const std::vector<uint8_t>& bytes, uint64_t offset,
                                        ProtocolKind protocol) {
    SeekIndexBuilder builder(protocol);
    builder.Feed(std::span(bytes).subspan(offset));
    if (builder.Points().empty()) return std::nullopt;
    return builder.Points().front().TimeS;
}

struct Recording {
    const char* Name;
    ProtocolKind Protocol;
    bool Dated;
};
const Recording kRecordings[] = {{"demo_nmea.nme", kProtocolNmea, true}, // RMC dates it
                                 {"demo.dat", kProtocolBinr, true},
                                 {"demo.b2", kProtocolBinr2, true}};

TEST(SeekIndexTest, AJumpLandsOnTheFirstSolutionAtOrAfterTheTime) {
    for (const Recording& r : kRecordings) {
        SCOPED_TRACE(r.Name);
        const std::vector<uint8_t> bytes = Sample(r.Name);
        ASSERT_FALSE(bytes.empty());
        SeekIndexBuilder builder(r.Protocol);
        builder.Feed(bytes);
        const std::vector<SeekPoint>& index = builder.Points();
        ASSERT_GT(index.size(), 100u);
        EXPECT_EQ(builder.Dated(), r.Dated);
        for (size_t i = 1; i < index.size(); ++i) {
            ASSERT_GE(index[i].TimeS, index[i - 1].TimeS) << i;
            ASSERT_GT(index[i].Offset, index[i - 1].Offset) << i;
        }
        const double first = index.front().TimeS, last = index.back().TimeS;
        const size_t middle = index.size() / 2;
        const struct {
            double Asked;
            double Lands;
        } jumps[] = {
            {first - 100, first},                              // before the start
            {first, first},                                    // the start
            {index[middle].TimeS, index[middle].TimeS},        // exactly a solution
            {index[middle].TimeS - 0.01, index[middle].TimeS}, // just before one
            {last, last},                                      // the end
            {last + 3600, last},                               // past the end
        };
        for (const auto& jump : jumps) {
            const std::optional<SeekPoint> point = FindSeekPoint(index, jump.Asked);
            ASSERT_TRUE(point.has_value());
            EXPECT_DOUBLE_EQ(point->TimeS, jump.Lands);
            const std::optional<double> decoded =
                FirstSolutionFrom(bytes, point->Offset, r.Protocol);
            ASSERT_TRUE(decoded.has_value());
            // Decoded on its own from the offset, the first solution has the indexed time of
            // day (an undated recording's day count starts again from the jump).
            EXPECT_NEAR(std::fmod(*decoded, 86400), std::fmod(jump.Lands, 86400), 1e-6)
                << jump.Asked;
        }
    }
}

TEST(SeekIndexTest, CorruptedStretchIsJumpedOverToTheNextWholeSolution) {
    for (const Recording& r : kRecordings) {
        SCOPED_TRACE(r.Name);
        std::vector<uint8_t> bytes = Sample(r.Name);
        SeekIndexBuilder clean(r.Protocol);
        clean.Feed(bytes);
        // Garbage over a stretch in the middle: the solutions inside it are lost.
        const size_t from = bytes.size() / 2, to = from + 20000;
        std::mt19937 random(7);
        for (size_t i = from; i < to; ++i)
            bytes[i] = static_cast<uint8_t>(random());
        SeekIndexBuilder builder(r.Protocol);
        builder.Feed(bytes);
        const std::vector<SeekPoint>& index = builder.Points();
        ASSERT_LT(index.size(), clean.Points().size());
        // A time inside the stretch lands on the first solution after it.
        const auto inside =
            std::find_if(clean.Points().begin(), clean.Points().end(),
                         [&](const SeekPoint& p) { return p.Offset > from + 5000; });
        ASSERT_NE(inside, clean.Points().end());
        const std::optional<SeekPoint> point = FindSeekPoint(index, inside->TimeS);
        ASSERT_TRUE(point.has_value());
        EXPECT_GE(point->TimeS, inside->TimeS);
        const std::optional<double> decoded = FirstSolutionFrom(bytes, point->Offset, r.Protocol);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_NEAR(std::fmod(*decoded, 86400), std::fmod(point->TimeS, 86400), 1e-6);
    }
}

TEST(SeekIndexTest, BuiltInPiecesItIsTheSame) {
    const std::vector<uint8_t> bytes = Sample("demo.b2");
    SeekIndexBuilder whole(kProtocolBinr2);
    whole.Feed(bytes);
    SeekIndexBuilder pieces(kProtocolBinr2);
    std::mt19937 random(3);
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min<size_t>(1 + random() % 5000, bytes.size() - at);
        pieces.Feed(std::span(bytes).subspan(at, n));
        at += n;
    }
    ASSERT_EQ(pieces.Points().size(), whole.Points().size());
    for (size_t i = 0; i < whole.Points().size(); ++i) {
        EXPECT_EQ(pieces.Points()[i].Offset, whole.Points()[i].Offset);
        EXPECT_EQ(pieces.Points()[i].TimeS, whole.Points()[i].TimeS);
    }
    EXPECT_EQ(pieces.BytesFed(), bytes.size());
}

std::string Gga(const char* time) {
    std::string body =
        std::string("GPGGA,") + time + ",5006.0000,N,00836.0000,E,1,8,1.0,100.0,M,47.0,M,,";
    uint8_t sum = 0;
    for (const char c : body)
        sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

TEST(SeekIndexTest, UndatedTimesGoOnPastMidnight) {
    std::string text;
    for (const char* t : {"235958.00", "235959.00", "000000.00", "000001.00", "000000.50"})
        text += Gga(t);
    SeekIndexBuilder builder(kProtocolNmea);
    builder.Feed(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    const std::vector<SeekPoint>& index = builder.Points();
    ASSERT_EQ(index.size(), 5u);
    EXPECT_DOUBLE_EQ(index[0].TimeS, 86398);
    EXPECT_DOUBLE_EQ(index[2].TimeS, 86400);
    EXPECT_DOUBLE_EQ(index[3].TimeS, 86401);
    EXPECT_DOUBLE_EQ(index[4].TimeS, 86401); // a step back does not run the bar backwards
    EXPECT_EQ(SeekTimeText(index[0].TimeS, false), "23:59:58");
    EXPECT_EQ(SeekTimeText(index[3].TimeS, false), "00:00:01 +1d");
    EXPECT_EQ(SeekTimeText(1715678989.2, true), "09:29:49");
    EXPECT_FALSE(FindSeekPoint({}, 0).has_value());
}

} // namespace
} // namespace veltrano
