// Test helper: a strict JSON syntax check of one value (objects, arrays, strings, numbers,
// true/false/null), enough to prove that every line a tool prints parses.
#pragma once

#include <cctype>
#include <string_view>

namespace veltrano::test {

class JsonCheck {
public:
    // The check covers the whole text: one value, then only whitespace to the end. So "1 2" fails.
    static bool IsValid(std::string_view text) {
        JsonCheck c(text);
        return c.Value() && (c.Skip(), c.At == c.Text.size());
    }

private:
    explicit JsonCheck(std::string_view text) : Text(text) {}

    // Only the four JSON whitespace characters are skipped.
    void Skip() {
        while (At < Text.size() &&
               (Text[At] == ' ' || Text[At] == '\t' || Text[At] == '\n' || Text[At] == '\r'))
            ++At;
    }
    bool Eat(char c) {
        Skip();
        if (At < Text.size() && Text[At] == c) {
            ++At;
            return true;
        }
        return false;
    }
    // substr stops at the end of the text, so a cut-off word such as "tru" fails the comparison.
    bool Word(std::string_view w) {
        if (Text.substr(At, w.size()) != w) return false;
        At += w.size();
        return true;
    }
    bool String() {
        if (!Eat('"')) return false;
        while (At < Text.size()) {
            const auto c = static_cast<unsigned char>(Text[At++]);
            if (c == '"') return true;
            // Raw control bytes must be escaped. Bytes from 0x80 up pass unchecked.
            if (c < 0x20) return false;
            if (c == '\\') {
                if (At >= Text.size()) return false;
                const char e = Text[At++];
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i)
                        if (At >= Text.size() ||
                            !std::isxdigit(static_cast<unsigned char>(Text[At++])))
                            return false;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
            }
        }
        // This is reached when the text ends before the closing quote.
        return false;
    }
    bool Number() {
        const size_t start = At;
        if (At < Text.size() && Text[At] == '-') ++At;
        size_t digits = 0;
        while (At < Text.size() && std::isdigit(static_cast<unsigned char>(Text[At])))
            ++At, ++digits;
        // A lone minus or a leading dot has no integer digits, so it fails.
        if (digits == 0) return false;
        if (At < Text.size() && Text[At] == '.') {
            ++At;
            if (At >= Text.size() || !std::isdigit(static_cast<unsigned char>(Text[At])))
                return false;
            while (At < Text.size() && std::isdigit(static_cast<unsigned char>(Text[At])))
                ++At;
        }
        // An exponent must be followed by at least one digit after its optional sign, so "1e+"
        // fails. In the same way, "1." fails above.
        if (At < Text.size() && (Text[At] == 'e' || Text[At] == 'E')) {
            ++At;
            if (At < Text.size() && (Text[At] == '+' || Text[At] == '-')) ++At;
            if (At >= Text.size() || !std::isdigit(static_cast<unsigned char>(Text[At])))
                return false;
            while (At < Text.size() && std::isdigit(static_cast<unsigned char>(Text[At])))
                ++At;
        }
        return At > start;
    }
    bool Value() {
        Skip();
        if (At >= Text.size()) return false;
        const char c = Text[At];
        if (c == '{') {
            ++At;
            if (Eat('}')) return true;
            do {
                Skip();
                // Keys must be strings, so {a:1} fails at String.
                if (!String() || !Eat(':') || !Value()) return false;
            } while (Eat(','));
            return Eat('}');
        }
        if (c == '[') {
            ++At;
            if (Eat(']')) return true;
            do {
                // A trailing comma, as in [1,], sends ']' to Value. Value falls through to Number,
                // which fails.
                if (!Value()) return false;
            } while (Eat(','));
            return Eat(']');
        }
        if (c == '"') return String();
        if (c == 't') return Word("true");
        if (c == 'f') return Word("false");
        if (c == 'n') return Word("null");
        // Anything not matched above, letters included, reaches Number. Number rejects it unless
        // it starts with a digit or a minus.
        return Number();
    }

    std::string_view Text;
    // The index of the next unread character. Every step only moves it forward.
    size_t At = 0;
};

} // namespace veltrano::test
