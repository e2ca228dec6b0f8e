// Escaping for XML, HTML and CSV output.
#include "core/review/markup_text.h"

#include <cstdint>

namespace veltrano {

namespace {

// The three UTF-8 bytes written in place of each broken sequence.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// Whether XML 1.0 allows the character of this well-formed sequence.
bool XmlAllows(std::string_view sequence) {
    // Only called on a sequence Utf8SequenceAt accepted, so a single byte is ASCII, and of the
    // longer characters only U+FFFE and U+FFFF are refused.
    const auto b0 = static_cast<uint8_t>(sequence[0]);
    if (sequence.size() == 1) return b0 >= 0x20 || b0 == '\t' || b0 == '\n' || b0 == '\r';
    return sequence != "\xEF\xBF\xBE" && sequence != "\xEF\xBF\xBF";
}

} // namespace

// The lead byte gives the length, and it narrows the second byte's range where an overlong form, a
// surrogate or a point past U+10FFFF could start; later bytes need only be continuations. For E2
// 82 at the end of text, it returns 0 with valid 2, so both bytes become one U+FFFD.
size_t Utf8SequenceAt(std::string_view text, size_t& valid) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    valid = 1;
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;  // overlong
        if (lead == 0xF4) high = 0x8F; // beyond U+10FFFF
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= text.size()) return 0;
        const uint8_t b = byte(i);
        // valid moves only past accepted bytes, so the bad byte is left to be read as the next
        // lead.
        if (i == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80) return 0;
        valid = i + 1;
    }
    return length;
}

void AppendXmlSafe(std::string& out, std::string_view text) {
    while (!text.empty()) {
        size_t valid = 0;
        const size_t length = Utf8SequenceAt(text, valid);
        // valid is at least 1, so the loop always moves on.
        if (length == 0) {
            out += kReplacement;
            text.remove_prefix(valid);
            continue;
        }
        const std::string_view sequence = text.substr(0, length);
        if (XmlAllows(sequence)) out += sequence;
        text.remove_prefix(length);
    }
}

void AppendEscaped(std::string& out, std::string_view text) {
    // Made safe into its own buffer first: every multi-byte character's bytes are 0x80 or above,
    // so none of them matches a case below.
    std::string safe;
    AppendXmlSafe(safe, text);
    for (const char c : safe) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
}

void AppendCsvField(std::string& out, std::string_view text) {
    // A field without a comma, quote, CR or LF goes out bare; a"b goes out as "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr std::string_view kJsonReplacement = "\\ufffd";
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    while (!text.empty()) {
        size_t valid = 0;
        const size_t length = Utf8SequenceAt(text, valid);
        if (length == 0) {
            out += kJsonReplacement;
            text.remove_prefix(valid);
            continue;
        }
        const std::string_view sequence = text.substr(0, length);
        text.remove_prefix(length);
        const auto c = static_cast<unsigned char>(sequence[0]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else if (sequence == "\xE2\x80\xA8" || sequence == "\xE2\x80\xA9") {
            // Line and paragraph separators: valid JSON, but they break a script that embeds it.
            out += sequence == "\xE2\x80\xA8" ? "\\u2028" : "\\u2029";
        } else {
            out += sequence;
        }
    }
    out += '"';
}

} // namespace veltrano
