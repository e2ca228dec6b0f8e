// JsonWriter: one JSON object per line into a large buffer, written out in big blocks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace veltrano {
struct SentenceSlot;
}

namespace veltrano::cli {

class JsonWriter {
public:
    explicit JsonWriter(std::FILE* out) : Out(out) { Buffer.reserve(kFlushSize + 4096); }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;
    ~JsonWriter() { Flush(); }

    // Starts a line: {"offset":N,"result":R
    void Begin(uint64_t offset, int result);
    void Field(std::string_view key, int64_t value);
    void Field(std::string_view key, uint64_t value);
    void Field(std::string_view key, int value) { Field(key, static_cast<int64_t>(value)); }
    void Field(std::string_view key, unsigned value) { Field(key, static_cast<uint64_t>(value)); }
    void Field(std::string_view key, double value);
    void Field(std::string_view key, float value);
    void Field(std::string_view key, std::string_view text);
    // A text meant as UTF-8 (the panels' texts): its well-formed sequences are written as they
    // are, every other 8-bit byte as Field writes it.
    void Text(std::string_view key, std::string_view utf8);
    // "fields":["GPGGA","123519",...]
    void Fields(std::string_view key, const SentenceSlot& slot);
    void Bool(std::string_view key, bool value); // not a Field overload: a char* would pick it
    void Null(std::string_view key);
    void Key(std::string_view key);
    // Nested values: an array after Key(), objects inside it, each closed by its End call.
    void BeginArray();
    void EndArray();
    void BeginObject();
    void EndObject();
    // "key":{ and "key":[ as one step, for objects and arrays that are members.
    void BeginObject(std::string_view key);
    void BeginArray(std::string_view key);
    // Ends a member with ",\n": a document of one member per line.
    void NextLine();
    void Raw(std::string_view text) { Buffer.append(text); }
    // Every byte outside printable ASCII as \u00XX, unless `utf8` lets a well-formed sequence be.
    void String(std::string_view text, bool utf8 = false);
    // Ends the line; writes the buffer out when it is full.
    void End();

    // Writes everything buffered; false when the output failed.
    bool Flush();
    bool Failed() const { return WriteFailed; }

private:
    static constexpr size_t kFlushSize = 1 << 20;

    void Separator();
    void Number(double value);
    void Number(float value);

    std::FILE* Out;
    std::string Buffer;
    bool First = true;
    bool WriteFailed = false;
};

} // namespace veltrano::cli
