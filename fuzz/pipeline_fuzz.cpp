// Fuzzes the pipeline with its panel rows: any stream of any protocol, under the sanitizers,
// and the time-mark chart keeps no more points than its limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "pipeline_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh pipeline per input, so that a finding replays from its file alone.
    auto pipe = std::make_unique<veltrano::Pipeline>();
    veltrano::fuzz::RunPipeline(*pipe, data, size);
    if (pipe->TimeMarks().Points.size() > veltrano::TimeMarkState::kMaxPoints) std::abort();
    return 0;
}
