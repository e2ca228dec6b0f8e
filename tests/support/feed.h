// Test helper: feeds bytes to a decoder and collects its non-zero results.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrano::test {

struct Result {
    size_t Offset; // index of the byte that produced the result, plus one
    int Code;
    bool operator==(const Result&) const = default;
};

template <typename Decoder, typename ByteRange>
std::vector<Result> FeedAll(Decoder& decoder, const ByteRange& bytes) {
    std::vector<Result> results;
    size_t offset = 0;
    for (const auto b : bytes) {
        ++offset;
        const int code = decoder.FeedByte(static_cast<uint8_t>(b));
        if (code != 0) results.push_back({offset, code});
    }
    return results;
}

// A fresh decoder after `bytes`, which must complete `count` results, the last one `lastCode`.
template <typename Decoder, typename ByteRange>
Decoder DecoderAfter(const ByteRange& bytes, size_t count, int lastCode) {
    Decoder decoder;
    const std::vector<Result> results = FeedAll(decoder, bytes);
    EXPECT_EQ(results.size(), count);
    if (!results.empty()) {
        EXPECT_EQ(results.back().Code, lastCode);
    }
    return decoder;
}

// The parts one after the other, as one stream.
inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline std::vector<uint8_t> BytesOf(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace veltrano::test
