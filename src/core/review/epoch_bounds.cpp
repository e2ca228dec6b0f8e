// Epoch starts from the decoder results: NMEA by the position sentences' time, binary
// protocols by the solution message that ends each epoch.
#include "core/review/epoch_bounds.h"

#include "core/app/pipeline.h"

namespace veltrano {

std::optional<uint64_t> EpochBounds::Take(const Pipeline& pipe, uint64_t end,
                                          const PipelineStep& step) {
    const int result = step.Message;
    const uint64_t messageStart = MessageEnd;
    MessageEnd = end;
    if (Protocol == kProtocolNmea &&
        (result == kSentenceGga || result == kSentenceRmc || result == kSentenceGns)) {
        // An NMEA epoch is several sentences with one time, in the receiver's order; the first
        // of them starts it, so that the whole epoch stays together.
        const std::string_view time = pipe.Nmea().Field(result, 1);
        if (time != EpochTime) {
            EpochTime = time;
            Start = messageStart;
        }
    }
    if (!step.Solution) return std::nullopt;
    const uint64_t start = Start;
    // A binary epoch ends with its solution message: the next one starts after it.
    if (Protocol != kProtocolNmea) Start = MessageEnd;
    return start;
}

} // namespace veltrano
