// JsonValue: a JSON document read into a tree, for the small files the program loads back
// (site profiles); errors name the byte offset where the text went wrong.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind Type = Kind::Null;
    bool Flag = false;
    double Number = 0;
    std::string Text;
    std::vector<JsonValue> Items;
    std::map<std::string, JsonValue, std::less<>> Members;

    // The member `key` of an object; nullptr when absent or not an object.
    const JsonValue* Find(std::string_view key) const;
};

// The document in `text`; nullopt with the reason and the offset in `error`. Nesting deeper
// than 64 levels is refused, so no file can exhaust the stack.
std::optional<JsonValue> ParseJson(std::string_view text, std::string& error);

} // namespace veltrano
