// Writing a recording: the receiver's bytes for a given receiver time or size, as fast as
// they can be made.
#pragma once

#include <cstdint>
#include <string>

#include "receiver_model.h"

namespace veltrano::sim {

struct RecordingResult {
    bool Ok = false;
    uint64_t Bytes = 0;
    int64_t Epochs = 0;
    std::string Error;
};

// Stops before the first epoch at or after `durationS` (when > 0) and after the epoch that
// reaches `sizeBytes` (when > 0).
RecordingResult WriteRecording(ReceiverModel& model, const std::string& path, double durationS,
                               uint64_t sizeBytes);

} // namespace veltrano::sim
