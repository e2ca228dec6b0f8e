// Test helper: a table case's legend as its GoogleTest name ("a lone DLE" -> "ALoneDLE").
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace veltrano::test {

// The legend's letters and digits, each word starting with a capital.
inline std::string LegendName(std::string_view legend) {
    std::string name;
    bool wordStart = true;
    for (const char c : legend) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(u)) : c;
        wordStart = false;
    }
    return name;
}

} // namespace veltrano::test
