// Reading the head of an HTTP or NTRIP message, for both sides of the protocol: lines, header
// names compared without case, values without their blanks.
#pragma once

#include <cstddef>
#include <string_view>

namespace veltrano::http {

// ASCII letters compared without case, as header names are.
bool EqualNoCase(std::string_view a, std::string_view b);
bool ContainsNoCase(std::string_view text, std::string_view word);
// Without leading and trailing spaces and tabs.
std::string_view Trim(std::string_view s);
// The next line of `text` from `pos` without its CR LF (or bare LF); false when no line end
// has come yet.
bool NextLine(std::string_view text, size_t& pos, std::string_view& line);

} // namespace veltrano::http
