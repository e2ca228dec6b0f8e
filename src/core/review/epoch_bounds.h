// EpochBounds: where each epoch of a stream starts, found on the pipeline's own decoder
// results, so that a jump, or a file cut, falls between two epochs and never inside one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/app/protocol_kind.h"

namespace veltrano {

class Pipeline;
struct PipelineStep;

class EpochBounds {
public:
    explicit EpochBounds(ProtocolKind protocol) : Protocol(protocol) {}

    // One decoder result of `pipe`; `end` is the stream offset after its message. For a
    // solution, the offset its epoch starts at: the byte after the message that completed the
    // previous solution (0 for the first), for NMEA the first position sentence with the
    // epoch's time.
    std::optional<uint64_t> Take(const Pipeline& pipe, uint64_t end, const PipelineStep& step);
    // Where the epoch being read now starts (as far as is known yet).
    uint64_t NextStart() const { return Start; }

private:
    ProtocolKind Protocol;
    uint64_t Start = 0;      // where the next solution's epoch starts
    uint64_t MessageEnd = 0; // after the last message decoded
    std::string EpochTime;   // NMEA: the time field of the epoch being read
};

} // namespace veltrano
