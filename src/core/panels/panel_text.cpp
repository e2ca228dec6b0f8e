// FormatText: printf-style texts sized to their result.
#include "core/panels/panel_text.h"

#include <cstdarg>
#include <cstdio>

namespace veltrano {

std::string FormatText(const char* format, ...) {
    char small[96];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    // A result that fits in 96 bytes needs one pass. Otherwise the string is sized for the
    // terminator as well, written again, then trimmed. A negative length leaves it empty.
    if (length >= 0 && static_cast<size_t>(length) < sizeof small) {
        text.assign(small, static_cast<size_t>(length));
    } else if (length >= 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}

} // namespace veltrano
