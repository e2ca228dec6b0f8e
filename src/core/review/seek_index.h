// SeekIndex: where each navigation solution of a recording starts, by its time, so that a
// review can jump to any moment. Built by feeding the file's bytes in order (in the
// background, a 2 GiB recording in pieces); looked up while it grows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/app/protocol_kind.h"
#include "core/review/epoch_bounds.h"
#include "core/review/utc_time.h"

namespace veltrano {

class Pipeline;

struct SeekPoint {
    // Seconds on the recording's own clock: UTC seconds since 1970 where the protocol gives a
    // date (BINR, BINR2), else UTC seconds since the first solution's midnight, counting on
    // past midnight. Never decreasing along the index.
    double TimeS = 0;
    // Where feeding must start so that this is the first solution decoded: the byte after the
    // message that completed the previous solution (0 for the first).
    uint64_t Offset = 0;
};

// "hh:mm:ss" of the UTC time of day, with "+Nd" past the first day of an undated recording.
std::string SeekTimeText(double timeS, bool dated);

class SeekIndexBuilder {
public:
    explicit SeekIndexBuilder(ProtocolKind protocol);
    ~SeekIndexBuilder();

    // The next bytes of the file, in order.
    void Feed(std::span<const uint8_t> bytes);

    const std::vector<SeekPoint>& Points() const { return Index; }
    // The protocol's times carry their date.
    bool Dated() const { return HasDate; }
    uint64_t BytesFed() const { return Offset; }

private:
    void Solution(const SolutionTime& time, uint64_t start);
    DayContinuation Days;

    ProtocolKind Protocol;
    std::unique_ptr<Pipeline> Pipe;
    std::vector<SeekPoint> Index;
    EpochBounds Bounds;
    uint64_t Offset = 0; // bytes fed so far
    double LastTime = -1;
    bool HasDate = false;
};

// The first point at or after `timeS`; the last one when `timeS` is past the end; nothing for
// an empty index.
std::optional<SeekPoint> FindSeekPoint(std::span<const SeekPoint> index, double timeS);

} // namespace veltrano
