// Texts for XML, HTML and CSV output: escaping and quoting of text that came from a file.
#pragma once

#include <string>
#include <string_view>

namespace veltrano {

// The length of the well-formed UTF-8 sequence at the start of non-empty `text`, or 0 when there
// is none; `valid` is then the length of its longest valid beginning (at least 1), which one
// U+FFFD stands for.
size_t Utf8SequenceAt(std::string_view text, size_t& valid);

// `text` as XML 1.0 (and HTML) allows it: each invalid UTF-8 sequence (stray bytes, overlong
// forms, surrogates, beyond U+10FFFF) becomes one U+FFFD; the characters XML forbids (C0
// controls but tab, LF and CR; U+FFFE and U+FFFF) are dropped.
void AppendXmlSafe(std::string& out, std::string_view text);

// `text` made XML-safe as above, with &, <, >, " and ' replaced by their entities, so that it
// stays well-formed text in an element or an attribute whatever a file name or a receiver sent.
void AppendEscaped(std::string& out, std::string_view text);

// One CSV field by RFC 4180: as it is, or in double quotes (inner quotes doubled) when it
// holds a comma, a quote, CR or LF.
void AppendCsvField(std::string& out, std::string_view text);

// `text` as a JSON string, quotes included: valid UTF-8 (a broken sequence becomes U+FFFD),
// control characters and the line separators that break an embedding script escaped.
void AppendJsonString(std::string& out, std::string_view text);

} // namespace veltrano
