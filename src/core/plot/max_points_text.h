// The text of the Options panel's point count edit: six digits with leading zeros.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrano {

// "%06d" of the count.
std::string MaxPointsText(int32_t maxPoints);

// The decimal value of the edit's text, leading zeros allowed. A text that is not all digits
// (an empty one too) gives 0; a value above kMaxPlotPoints gives kMaxPlotPoints, so that the
// next allocation stays within the ring's limit.
int32_t MaxPointsFromText(std::string_view text);

} // namespace veltrano
