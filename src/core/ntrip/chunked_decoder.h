// ChunkedDecoder: the data of an HTTP/1.1 chunked body, fed in pieces of any size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace veltrano {

class ChunkedDecoder {
public:
    // Limits that keep a hostile peer from making us wait for or hold unbounded input.
    static constexpr uint64_t kMaxChunk = 16 * 1024 * 1024;
    static constexpr size_t kMaxLine = 1024; // a size line with its extensions, or a trailer
    static constexpr size_t kMaxTrailer = 8192;

    // Appends the data carried in `bytes` to `out`. False once the body is malformed; Error()
    // says why and every later call fails too.
    bool Feed(std::span<const uint8_t> bytes, std::vector<uint8_t>& out);
    bool Finished() const { return Now == State::Done; } // the last chunk and its trailers came
    bool Failed() const { return Now == State::Failed; }
    const std::string& Error() const { return Problem; }

private:
    enum class State {
        Size,
        Extension,
        SizeLf,
        Data,
        DataCr,
        DataLf,
        Trailer,
        TrailerLf,
        Done,
        Failed
    };

    bool Fail(const char* why);

    State Now = State::Size;
    uint64_t Remaining = 0; // of the chunk being read, or its size while it is read
    size_t Digits = 0;
    size_t LineSize = 0;
    size_t TrailerSize = 0;
    std::string Problem;
};

} // namespace veltrano
