// IniFile: a small INI reader and writer that keeps sections and keys in their order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano {

// Outcome of reading an INI file by path. Writing is io's: Serialize() through
// ReplaceFileContents, which puts the new file in place whole or not at all.
enum class IniFileStatus { kOk, kNotFound, kReadFailed };

// Sections and keys stay in the order in which they were read or first set. Names are matched
// without regard to ASCII case, as the Windows INI functions do; the first spelling is kept.
// Numbers are read and written with "." as decimal point whatever the C or C++ locale.
class IniFile {
public:
    // Replaces the contents with those of `text`. Never fails: lines that are not a section
    // header, a comment or "key=value" inside a section are skipped, the rest is kept. Lines end
    // with CR LF, LF or a lone CR; a leading UTF-8 byte order mark is ignored. Key and value are
    // trimmed of spaces and tabs. A repeated key keeps its first value; a repeated section adds
    // its keys to the first one. Returns the number of lines skipped as malformed.
    int Parse(std::string_view text);

    // The contents as text: "[Section]" and "Key=Value" lines ending in CR LF, an empty line
    // between sections, no byte order mark. Parse(Serialize()) gives back the same contents.
    std::string Serialize() const;

    void Clear() { Sections.clear(); }

    // Reads `path` into the contents. On failure the contents are empty and the result says why:
    // kNotFound when there is no such file, kReadFailed otherwise.
    IniFileStatus ReadFile(const std::filesystem::path& path);

    // The stored text of a key; std::nullopt when the section or key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const;
    // A whole decimal integer with an optional sign that fits in an int, else `defaultValue`.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
    // Any decimal integer: zero reads false, any other number true; anything else (also "true"
    // and "false") gives `defaultValue`.
    bool GetBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // A whole finite decimal number with "." as decimal point, else `defaultValue`.
    double GetDouble(std::string_view section, std::string_view key, double defaultValue) const;

    // Sets a key, in place when it exists, else at the end of its section (a new section goes at
    // the end). Line breaks in the value become spaces and surrounding blanks are dropped, so the
    // stored value is what a parse of the written file gives back. Returns false and changes
    // nothing when a name cannot be written as an INI line: empty after trimming, a line break,
    // a "]" in the section, an "=" in the key, or a key starting with "[", ";" or "#".
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool SetInt(std::string_view section, std::string_view key, int value);
    bool SetBool(std::string_view section, std::string_view key, bool value);
    // General format with up to 15 significant digits, more (at most 17) only where 15 would not
    // read back as the same double.
    bool SetDouble(std::string_view section, std::string_view key, double value);

private:
    struct Entry {
        std::string Key;
        std::string Value;
    };
    struct Section {
        std::string Name;
        std::vector<Entry> Entries;
    };

    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;

    std::vector<Section> Sections;
};

} // namespace veltrano
