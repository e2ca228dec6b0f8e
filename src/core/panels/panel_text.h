// FormatText: printf-style texts of any length for the panel computations.
#pragma once

#include <string>

namespace veltrano {

// The text a printf format makes, sized to the result so that a huge value prints all its
// digits instead of being cut; empty if the format fails.
__attribute__((format(printf, 1, 2))) std::string FormatText(const char* format, ...);

} // namespace veltrano
