// A strict JSON reader (RFC 8259): one value, whitespace around it, nothing else.
#include "core/text/json_value.h"

#include <charconv>
#include <cstdint>

namespace veltrano {

namespace {

// Value refuses any value deeper than this, the top value being depth 0, which bounds the
// recursion through Value, Object and Array.
constexpr int kMaxDepth = 64;

// A recursive-descent reader: At is the cursor into Text, and Error keeps the first failure's
// message.
class Reader {
public:
    explicit Reader(std::string_view text) : Text(text) {}

    // For "[1] x" the array ends at byte 3, Space moves At to 4, and the error reads "text after
    // the end of the document at byte 4".
    std::optional<JsonValue> Document(std::string& error) {
        JsonValue value;
        if (Value(value, 0)) {
            Space();
            if (At == Text.size()) return value;
            Fail("text after the end of the document");
        }
        error = Error + " at byte " + std::to_string(At);
        return std::nullopt;
    }

private:
    // Only the first message is kept, so the failure nearest the fault is the one reported.
    bool Fail(const char* what) {
        if (Error.empty()) Error = what;
        return false;
    }

    // Only the four JSON whitespace characters are skipped.
    void Space() {
        while (At < Text.size() &&
               (Text[At] == ' ' || Text[At] == '\t' || Text[At] == '\n' || Text[At] == '\r'))
            ++At;
    }

    // substr stops at the end of the text, so a truncated "tru" compares unequal and fails.
    // "trueX" passes here, and the caller then fails on the X.
    bool Word(std::string_view word) {
        if (Text.substr(At, word.size()) != word) return Fail("an unknown word");
        At += word.size();
        return true;
    }

    bool Value(JsonValue& out, int depth) {
        if (depth > kMaxDepth) return Fail("nesting too deep");
        Space();
        if (At >= Text.size()) return Fail("the document ends early");
        switch (Text[At]) {
        case '{':
            return Object(out, depth);
        case '[':
            return Array(out, depth);
        case '"':
            out.Type = JsonValue::Kind::String;
            return String(out.Text);
        case 't':
            out.Type = JsonValue::Kind::Bool;
            out.Flag = true;
            return Word("true");
        case 'f':
            out.Type = JsonValue::Kind::Bool;
            return Word("false");
        // The value stays Null, its default.
        case 'n':
            return Word("null");
        default:
            return NumberValue(out);
        }
    }

    bool Object(JsonValue& out, int depth) {
        out.Type = JsonValue::Kind::Object;
        ++At;
        Space();
        if (At < Text.size() && Text[At] == '}') {
            ++At;
            return true;
        }
        for (;;) {
            Space();
            // Member names must be strings. After a trailing comma, as in {"a":1,}, the '}' fails
            // here.
            if (At >= Text.size() || Text[At] != '"') return Fail("a member name was expected");
            std::string key;
            if (!String(key)) return false;
            Space();
            if (At >= Text.size() || Text[At] != ':') return Fail("':' was expected");
            ++At;
            JsonValue value;
            if (!Value(value, depth + 1)) return false;
            // A repeated name replaces the earlier value: {"a":1,"a":2} keeps 2.
            out.Members[key] = std::move(value);
            Space();
            if (At < Text.size() && Text[At] == ',') {
                ++At;
                continue;
            }
            if (At < Text.size() && Text[At] == '}') {
                ++At;
                return true;
            }
            return Fail("',' or '}' was expected");
        }
    }

    bool Array(JsonValue& out, int depth) {
        out.Type = JsonValue::Kind::Array;
        ++At;
        Space();
        if (At < Text.size() && Text[At] == ']') {
            ++At;
            return true;
        }
        for (;;) {
            JsonValue value;
            // After a trailing comma, as in [1,], Value meets ']' and fails in NumberValue with "a
            // value was expected".
            if (!Value(value, depth + 1)) return false;
            out.Items.push_back(std::move(value));
            Space();
            if (At < Text.size() && Text[At] == ',') {
                ++At;
                continue;
            }
            if (At < Text.size() && Text[At] == ']') {
                ++At;
                return true;
            }
            return Fail("',' or ']' was expected");
        }
    }

    // Encodes a code point as UTF-8: U+00E9 gives 0xC3 0xA9. Surrogate pairs reach at most
    // U+10FFFF, so four bytes suffice.
    static void Utf8(uint32_t code, std::string& out) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool Hex4(uint32_t& code) {
        if (At + 4 > Text.size()) return Fail("a short \\u escape");
        const auto r = std::from_chars(Text.data() + At, Text.data() + At + 4, code, 16);
        if (r.ec != std::errc() || r.ptr != Text.data() + At + 4) return Fail("a bad \\u escape");
        At += 4;
        return true;
    }

    bool String(std::string& out) {
        ++At;
        while (At < Text.size()) {
            const char c = Text[At++];
            if (c == '"') return true;
            // Bytes of 0x80 and above pass through unchanged; the UTF-8 in the text is not
            // checked.
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and fails as an unclosed string.
            if (At >= Text.size()) break;
            const char e = Text[At++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t code = 0;
                if (!Hex4(code)) return false;
                if (code >= 0xD800 && code < 0xDC00 && Text.substr(At, 2) == "\\u") {
                    At += 2;
                    uint32_t low = 0;
                    if (!Hex4(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return Fail("a lone surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xD800 && code < 0xE000) {
                    return Fail("a lone surrogate");
                }
                Utf8(code, out);
                break;
            }
            default:
                return Fail("an unknown escape in a string");
            }
        }
        return Fail("a string without its closing quote");
    }

    // Checks the JSON number grammar before converting: "-0.5e+2" passes, while "01", "1." and
    // "+1" fail. Any unexpected first character of a value also ends up here, as "a value was
    // expected".
    bool NumberValue(JsonValue& out) {
        const size_t start = At;
        if (At < Text.size() && Text[At] == '-') ++At;
        const auto digits = [this] {
            const size_t from = At;
            while (At < Text.size() && Text[At] >= '0' && Text[At] <= '9')
                ++At;
            return At - from;
        };
        const size_t intStart = At;
        const size_t whole = digits();
        if (whole == 0) return Fail("a value was expected");
        if (whole > 1 && Text[intStart] == '0') return Fail("a number with a leading zero");
        if (At < Text.size() && Text[At] == '.') {
            ++At;
            if (digits() == 0) return Fail("a number without digits after '.'");
        }
        if (At < Text.size() && (Text[At] == 'e' || Text[At] == 'E')) {
            ++At;
            if (At < Text.size() && (Text[At] == '+' || Text[At] == '-')) ++At;
            if (digits() == 0) return Fail("a number without exponent digits");
        }
        // from_chars, not strtod: a "," decimal locale must not change what a file says.
        const char* first = Text.data() + start + (Text[start] == '-' ? 1 : 0);
        double value = 0;
        const auto r = std::from_chars(first, Text.data() + At, value);
        // A value too large for a double, such as 1e400, fails here.
        if (r.ec != std::errc() || r.ptr != Text.data() + At) return Fail("a number out of range");
        out.Type = JsonValue::Kind::Number;
        // The minus is applied after conversion, so "-0" gives negative zero.
        out.Number = Text[start] == '-' ? -value : value;
        return true;
    }

    std::string_view Text;
    size_t At = 0;
    std::string Error;
};

} // namespace

// The transparent comparator lets a string_view key be looked up without building a string.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (Type != Kind::Object) return nullptr;
    const auto it = Members.find(key);
    return it == Members.end() ? nullptr : &it->second;
}

std::optional<JsonValue> ParseJson(std::string_view text, std::string& error) {
    return Reader(text).Document(error);
}

} // namespace veltrano
