// NmeaCommandReader: assembles the text lines the program sends ("$..." commands with or
// without checksum, and raw lower-case lines) while binary frames may be mixed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrano::sim {

class NmeaCommandReader {
public:
    // True when `b` completed a line; the line (without CR LF) is then in Line().
    bool FeedByte(uint8_t b);
    void Reset() { Buffer.clear(); }
    const std::string& Line() const { return Last; }

private:
    static constexpr size_t kMaxLine = 250;
    std::string Buffer;
    std::string Last;
};

} // namespace veltrano::sim
