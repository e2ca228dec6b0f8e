// HTTP chunked bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ntrip/chunked_decoder.h"

namespace veltrano {
namespace {

std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Feeds `body` in pieces of `piece` bytes; the data out, and whether every feed was taken.
std::string Decode(ChunkedDecoder& d, const std::string& body, size_t piece, bool& ok) {
    std::vector<uint8_t> out;
    ok = true;
    for (size_t at = 0; at < body.size() && ok; at += piece)
        ok = d.Feed(Bytes(body).subspan(at, std::min(piece, body.size() - at)), out);
    return {out.begin(), out.end()};
}

TEST(ChunkedDecoderTest, BodyInAnySplit) {
    const std::string data(0x1A, 'x');
    const std::string body = "1A;name=\"v\"\r\n" + data + "\r\n" + "3 \r\n\r\n\xD3\r\n" +
                             "0;last\r\nX-Trailer: 1\r\n\r\n";
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{5}, body.size()}) {
        ChunkedDecoder d;
        bool ok = false;
        EXPECT_EQ(Decode(d, body, piece, ok), data + "\r\n\xD3") << piece;
        EXPECT_TRUE(ok) << d.Error();
        EXPECT_TRUE(d.Finished());
    }
}

TEST(ChunkedDecoderTest, StopsAtMalformedBodies) {
    const std::pair<std::string, const char*> cases[] = {
        {"\r\n", "size missing"},
        {"g\r\n", "size missing"},
        {"5x\r\n", "bad character"},
        {"2\nab\r\n", "CR LF"},
        {"2\r\nabc\r\n", "longer than its size"},
        {"2\r\nab\rX", "CR LF"},
        {"123456789\r\n", "too large"},
        {"1000001\r\n", "too large"},
        {"1;" + std::string(ChunkedDecoder::kMaxLine + 1, 'e') + "\r\n", "too long"},
        {"1;a\x01\r\n", "control"},
        {"0\r\n" + std::string(ChunkedDecoder::kMaxLine + 1, 't'), "too long"},
        {"0\r\n\r\nmore", "after the last chunk"},
    };
    for (const auto& [body, part] : cases) {
        ChunkedDecoder d;
        bool ok = true;
        Decode(d, body, 1, ok);
        EXPECT_FALSE(ok) << body;
        EXPECT_TRUE(d.Failed());
        EXPECT_NE(d.Error().find(part), std::string::npos) << body << ": " << d.Error();
        std::vector<uint8_t> out;
        EXPECT_FALSE(d.Feed(Bytes("1\r\na\r\n"), out)); // stays failed
        EXPECT_TRUE(out.empty());
    }
}

TEST(ChunkedDecoderTest, LargestChunkPassesWhole) {
    const std::string data(ChunkedDecoder::kMaxChunk, 'r');
    const std::string body = "1000000\r\n" + data + "\r\n0\r\n\r\n";
    ChunkedDecoder d;
    bool ok = false;
    EXPECT_EQ(Decode(d, body, 4096, ok).size(), data.size());
    EXPECT_TRUE(ok && d.Finished());
}

} // namespace
} // namespace veltrano
