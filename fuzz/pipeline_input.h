// The input of the pipeline fuzz targets. Its first byte chooses the protocol and the panel
// boxes; the rest is the receiver's stream, fed through Feed as a run of the
// program with its panels shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/app/pipeline.h"

namespace veltrano::fuzz {

// Few points, so that the plot's point base fills and wraps within one input.
constexpr int32_t kFuzzMaxPoints = 64;

inline void RunPipeline(Pipeline& pipe, const uint8_t* data, size_t size) {
    if (size == 0) return;
    const auto protocol = static_cast<ProtocolKind>(data[0] % 3);
    const unsigned boxes = data[0] / 3; // 0..85: seven yes/no choices
    pipe.PanelsOn = true;
    pipe.Switches.Position = (boxes & 0x01) == 0;
    pipe.Switches.Statistic = (boxes & 0x02) == 0;
    pipe.Switches.Satellites = (boxes & 0x04) == 0;
    pipe.Switches.Visual = (boxes & 0x08) == 0;
    pipe.Switches.SkyView = (boxes & 0x10) == 0;
    pipe.Switches.CourseArrow = (boxes & 0x20) != 0;
    pipe.DeferPosition = (boxes & 0x40) != 0;
    pipe.ClearRunPanels(kFuzzMaxPoints);
    pipe.ResetStatistic();
    pipe.Feed(protocol, std::span(data + 1, size - 1), false,
              [](size_t, const PipelineStep&) { return true; });
}

} // namespace veltrano::fuzz
