// Texts for XML, HTML and CSV output: escaping and quoting of text that came from a file.
#pragma once

#include <string>
#include <string_view>

namespace veltrano {

// `text` with &, <, >, " and ' replaced by their entities, so that it stays text in an element
// or an attribute whatever it holds.
void AppendEscaped(std::string& out, std::string_view text);

// One CSV field by RFC 4180: as it is, or in double quotes (inner quotes doubled) when it
// holds a comma, a quote, CR or LF.
void AppendCsvField(std::string& out, std::string_view text);

} // namespace veltrano
