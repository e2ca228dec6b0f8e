// IniFile: a small INI reader and writer that keeps sections and keys in their order.
#include "core/app/ini_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

namespace veltrano {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

// Only space and tab count as blanks, so a form feed or vertical tab at either end stays part of a
// name or value.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Trims both ends only: inner blanks stay, so the line "a b = c" stores the key "a b" with the
// value "c".
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Folds only A to Z; other bytes, including every byte of a UTF-8 sequence, must match exactly.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes are compared first, so std::equal never reads past the end of `b`; "Port" matches
// "PORT" but not "Port ".
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

// Checked only at a line's first non-blank character, so "a=1 ;x" stores the value "1 ;x".
bool IsCommentStart(char c) {
    return c == ';' || c == '#';
}

// Optional sign, then one or more decimal digits and nothing else. Returns the digits.
std::optional<std::string_view> SignedDigits(std::string_view s) {
    // A lone sign leaves `s` empty and fails the next test, so "+" and "-" are rejected.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    if (s.empty() || !std::all_of(s.begin(), s.end(), IsDigit)) return std::nullopt;
    return s;
}

// "+42" gives 42. "2147483648" passes the digit test, but from_chars reports it out of range for a
// 32-bit int, which gives std::nullopt.
std::optional<int> ParseInt(std::string_view s) {
    if (!SignedDigits(s)) return std::nullopt;
    // `s` is not empty here, because SignedDigits accepted it.
    if (s.front() == '+') s.remove_prefix(1); // from_chars takes "-" but not "+"
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// "-0" and "000" read false; "10" and "99999999999" read true.
std::optional<bool> ParseBool(std::string_view s) {
    // Any number of digits: a value too large for an int is still a non-zero number.
    const std::optional<std::string_view> digits = SignedDigits(s);
    if (!digits) return std::nullopt;
    return std::any_of(digits->begin(), digits->end(), [](char c) { return c != '0'; });
}

std::optional<double> ParseDouble(std::string_view s) {
    // Drops a single leading "+", which from_chars refuses; "++1" and "+-1" keep it and fail.
    // "+1.5" reads 1.5.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    double value = 0;
    // from_chars ignores the locale, unlike strtod and streams.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Rejects "inf" and "nan", which from_chars accepts, as well as any trailing text.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// 0.1 formats to "0.1" at 15 digits and reads back equal. A value that does not survive 15 digits
// is written again in to_chars' shortest form, which reads back exactly.
std::string FormatDouble(double value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    double back = 0;
    std::from_chars(text, result.ptr, back);
    if (back != value) result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// A "]" is refused because Parse ends a header's name at its first "]".
bool IsWritableSectionName(std::string_view name) {
    return !name.empty() && name.find_first_of("\r\n]") == std::string_view::npos;
}

// These first characters would make the written line read back as a header or a comment, and an
// "=" would move the split between key and value.
bool IsWritableKey(std::string_view key) {
    return !key.empty() && key.find_first_of("\r\n=") == std::string_view::npos &&
           key.front() != '[' && !IsCommentStart(key.front());
}

} // namespace

// The skipped lines are keys before any section, lines without "=", empty keys, and "[]" headers
// together with every key line under them.
int IniFile::Parse(std::string_view text) {
    Sections.clear();
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());

    int skipped = 0;
    Section* current = nullptr;
    while (!text.empty()) {
        // Splits at the first CR or LF. A CR LF pair therefore leaves an empty piece, which is
        // skipped without being counted.
        const size_t end = std::min(text.find_first_of("\r\n"), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end);
        if (!text.empty()) text.remove_prefix(1);

        if (line.empty() || IsCommentStart(line.front())) continue;
        if (line.front() == '[') {
            // A header without its "]" still names the section up to the end of the line, so the
            // keys below it land where they belong.
            const std::string_view name = Trim(line.substr(1, line.find(']') - 1));
            // "[ ]" counts once, and each key line below it counts too, until the next named
            // header.
            if (name.empty()) {
                current = nullptr; // keys of an unnamed section cannot be reached
                ++skipped;
                continue;
            }
            // A repeated header finds the first section with SameName, so the keys under "[Gps]"
            // and a later "[GPS]" all go into "Gps".
            current = FindSection(name);
            if (current == nullptr)
                current = &Sections.emplace_back(Section{std::string(name), {}});
            continue;
        }
        // The first "=" splits the line, so "a=b=c" stores the key "a" with the value "b=c".
        const size_t equals = line.find('=');
        const std::string_view key =
            equals == std::string_view::npos ? std::string_view() : Trim(line.substr(0, equals));
        if (current == nullptr || key.empty()) {
            ++skipped;
            continue;
        }
        // Each key is checked against every earlier key of its section, ignoring case.
        const bool known = std::any_of(current->Entries.begin(), current->Entries.end(),
                                       [key](const Entry& e) { return SameName(e.Key, key); });
        if (known) {
            ++skipped; // the first value stands, as the Windows INI functions read it
            continue;
        }
        current->Entries.push_back(
            Entry{std::string(key), std::string(Trim(line.substr(equals + 1)))});
    }
    return skipped;
}

// A section "A" holding x=1, followed by an empty section "B", gives "[A]\r\nx=1\r\n\r\n[B]\r\n".
// An empty section still writes its header.
std::string IniFile::Serialize() const {
    std::string text;
    for (const Section& section : Sections) {
        if (!text.empty()) text += kLineEnd;
        text += '[';
        text += section.Name;
        text += ']';
        text += kLineEnd;
        for (const Entry& entry : section.Entries) {
            text += entry.Key;
            text += '=';
            text += entry.Value;
            text += kLineEnd;
        }
    }
    return text;
}

IniFileStatus IniFile::ReadFile(const std::filesystem::path& path) {
    // Cleared first, so every failing return below leaves the contents empty.
    Sections.clear();
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Tested before `error`, because status() reports a missing file both as not_found and through
    // `error`.
    if (status.type() == std::filesystem::file_type::not_found) return IniFileStatus::kNotFound;
    if (error || status.type() == std::filesystem::file_type::directory)
        return IniFileStatus::kReadFailed;

    // Read in binary mode, so the CR bytes reach Parse unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) return IniFileStatus::kReadFailed;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Only bad() fails the read: reaching the end of the file sets eof and fail as expected.
    if (in.bad()) return IniFileStatus::kReadFailed;
    // The count of skipped lines is dropped, so malformed lines never make ReadFile fail.
    Parse(text);
    return IniFileStatus::kOk;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (found == nullptr) return std::nullopt;
    // The first key matching without case wins; Parse and Set keep only one such key per section.
    for (const Entry& entry : found->Entries)
        if (SameName(entry.Key, key)) return entry.Value;
    return std::nullopt;
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const {
    std::optional<std::string> value = Get(section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    const std::optional<std::string> text = Get(section, key);
    // "12abc" and "1.5" give `defaultValue`, not a partial number.
    return text ? ParseInt(*text).value_or(defaultValue) : defaultValue;
}

bool IniFile::GetBool(std::string_view section, std::string_view key, bool defaultValue) const {
    const std::optional<std::string> text = Get(section, key);
    return text ? ParseBool(*text).value_or(defaultValue) : defaultValue;
}

double IniFile::GetDouble(std::string_view section, std::string_view key,
                          double defaultValue) const {
    const std::optional<std::string> text = Get(section, key);
    return text ? ParseDouble(*text).value_or(defaultValue) : defaultValue;
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    // The names are trimmed before the checks, so " Gps " writes to "Gps". All checks run before
    // any change is made.
    section = Trim(section);
    key = Trim(key);
    if (!IsWritableSectionName(section) || !IsWritableKey(key)) return false;

    std::string cleanValue(value);
    // " a\r\nb " becomes " a  b " and, after trimming, "a  b".
    std::replace_if(cleanValue.begin(), cleanValue.end(), IsLineBreak, ' ');
    cleanValue = Trim(cleanValue);

    Section* target = FindSection(section);
    // A new section keeps the spelling given here.
    if (target == nullptr) target = &Sections.emplace_back(Section{std::string(section), {}});
    for (Entry& entry : target->Entries) {
        if (SameName(entry.Key, key)) {
            // An existing key keeps its first spelling; only its value is replaced.
            entry.Value = std::move(cleanValue);
            return true;
        }
    }
    target->Entries.push_back(Entry{std::string(key), std::move(cleanValue)});
    return true;
}

bool IniFile::SetInt(std::string_view section, std::string_view key, int value) {
    char text[16];
    // to_chars writes no "+" and no locale grouping, so ParseInt reads the text back.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return Set(section, key, std::string_view(text, result.ptr - text));
}

bool IniFile::SetBool(std::string_view section, std::string_view key, bool value) {
    // GetBool reads any non-zero number as true, so "1" and "0" round-trip.
    return Set(section, key, value ? "1" : "0");
}

bool IniFile::SetDouble(std::string_view section, std::string_view key, double value) {
    return Set(section, key, FormatDouble(value));
}

// A linear search that returns the first section whose name matches without case.
IniFile::Section* IniFile::FindSection(std::string_view name) {
    for (Section& section : Sections)
        if (SameName(section.Name, name)) return &section;
    return nullptr;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    for (const Section& section : Sections)
        if (SameName(section.Name, name)) return &section;
    return nullptr;
}

} // namespace veltrano
