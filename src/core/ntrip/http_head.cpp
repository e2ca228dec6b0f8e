/*
 * Text helpers for an HTTP or NTRIP head that work on string_view without copying: ASCII
 * comparison and search that ignore case, trimming of spaces and tabs, and a line reader that
 * moves a position held by the caller. Header parsers chain them: NextLine cuts a line, Trim
 * cleans the name and value around the colon, and EqualNoCase or ContainsNoCase match them.
 */
#include "core/ntrip/http_head.h"

namespace veltrano::http {

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Tries every start where `word` still fits. An empty word matches at the first start, and a word
// longer than `text` matches nowhere.
bool ContainsNoCase(std::string_view text, std::string_view word) {
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
        if (EqualNoCase(text.substr(i, word.size()), word)) return true;
    return false;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// `pos` and `line` change only when a LF is found. A caller can therefore call again from the same
// `pos` after more bytes have been appended to `text`.
bool NextLine(std::string_view text, size_t& pos, std::string_view& line) {
    const size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) return false;
    line = text.substr(pos, lf - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = lf + 1;
    return true;
}

} // namespace veltrano::http
