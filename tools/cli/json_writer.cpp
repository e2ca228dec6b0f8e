// JSON line output with shortest round-trip numbers.
#include "json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/protocols/nmea_reader.h"

namespace veltrano::cli {

// Opens a record and sets First to false, so the first Key after it is preceded by a comma. It
// adds no separator itself, so it must start a fresh line.
void JsonWriter::Begin(uint64_t offset, int result) {
    Buffer += "{\"offset\":";
    char digits[24];
    // 24 characters hold any 64-bit integer in decimal: at most 20 digits, or 19 plus a sign.
    Buffer.append(digits, std::to_chars(digits, digits + sizeof digits, offset).ptr);
    Buffer += ",\"result\":";
    Buffer.append(digits, std::to_chars(digits, digits + sizeof digits, result).ptr);
    First = false;
}

// First means the current object or array has no member yet, so no comma is needed.
void JsonWriter::Separator() {
    if (!First) Buffer += ',';
    First = false;
}

void JsonWriter::Key(std::string_view key) {
    Separator();
    Buffer += '"';
    Buffer.append(key);
    Buffer += "\":";
}

void JsonWriter::BeginArray() {
    Buffer += '[';
    First = true;
}

void JsonWriter::EndArray() {
    Buffer += ']';
    First = false;
}

void JsonWriter::BeginObject() {
    Separator();
    Buffer += '{';
    First = true;
}

void JsonWriter::EndObject() {
    Buffer += '}';
    First = false;
}

void JsonWriter::BeginObject(std::string_view key) {
    Key(key);
    Buffer += '{';
    First = true;
}

void JsonWriter::BeginArray(std::string_view key) {
    Key(key);
    BeginArray();
}

// Ends a member with ",\n" and sets First, so the next Key adds no second comma. An array can be
// spread over several lines this way.
void JsonWriter::NextLine() {
    Buffer += ",\n";
    First = true;
}

void JsonWriter::Bool(std::string_view key, bool value) {
    Key(key);
    Buffer += value ? "true" : "false";
}

void JsonWriter::Null(std::string_view key) {
    Key(key);
    Buffer += "null";
}

void JsonWriter::Field(std::string_view key, int64_t value) {
    Key(key);
    char digits[24];
    Buffer.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void JsonWriter::Field(std::string_view key, uint64_t value) {
    Key(key);
    char digits[24];
    Buffer.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void JsonWriter::Number(double value) {
    if (!std::isfinite(value)) {
        Buffer += "null"; // JSON has no NaN or infinity
        return;
    }
    // 32 characters are enough for the shortest round-trip form of any double, exponent included.
    char digits[32];
    Buffer.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void JsonWriter::Number(float value) {
    if (!std::isfinite(value)) {
        Buffer += "null";
        return;
    }
    char digits[32];
    Buffer.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void JsonWriter::Field(std::string_view key, double value) {
    Key(key);
    Number(value);
}

void JsonWriter::Field(std::string_view key, float value) {
    Key(key);
    Number(value);
}

namespace {

// Length of the well-formed UTF-8 sequence of two to four bytes at text[i], else 0.
size_t Utf8Sequence(std::string_view text, size_t i) {
    // Examples: C3 A9 gives 2. E0 80 80 gives 0, because an E0 lead needs a second byte of at
    // least A0. ED A0 80, a surrogate, gives 0. Leads C0, C1 and F5 and above are rejected
    // outright.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The bounds check comes first, so a sequence cut off at the end of the text is never read
    // past the end.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

// 1 for the bytes a JSON string holds as they are: printable ASCII but '"' and '\\'.
constexpr std::array<uint8_t, 256> MakePlainTable() {
    std::array<uint8_t, 256> table{};
    for (int c = 0x20; c < 0x7F; ++c)
        table[c] = (c == '"' || c == '\\') ? 0 : 1;
    return table;
}

constexpr std::array<uint8_t, 256> kPlain = MakePlainTable();

} // namespace

void JsonWriter::String(std::string_view text, bool utf8) {
    // Nearly every text needs no escape: one pass without branches finds that out, then the
    // text goes in as one copy.
    uint8_t clean = 1;
    for (const char c : text)
        clean &= kPlain[static_cast<unsigned char>(c)];
    Buffer += '"';
    if (clean != 0) {
        Buffer.append(text);
        Buffer += '"';
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    // plain marks the start of the run not yet copied, and each escape first appends that run in
    // one piece. For a"b: "a" is copied, then \", then the final "b".
    size_t plain = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (kPlain[c] != 0) continue;
        if (utf8 && c >= 0x80) {
            if (const size_t length = Utf8Sequence(text, i); length > 0) {
                i += length - 1;
                continue;
            }
        }
        Buffer.append(text.data() + plain, i - plain);
        plain = i + 1;
        if (c == '"' || c == '\\') {
            Buffer += '\\';
            Buffer += static_cast<char>(c);
        } else {
            // Control and 8-bit bytes as \u00XX: the output stays valid UTF-8 whatever came in.
            Buffer += "\\u00";
            Buffer += kHex[c >> 4];
            Buffer += kHex[c & 0xF];
        }
    }
    Buffer.append(text.data() + plain, text.size() - plain);
    Buffer += '"';
}

void JsonWriter::Text(std::string_view key, std::string_view utf8) {
    Key(key);
    String(utf8, true);
}

void JsonWriter::Field(std::string_view key, std::string_view text) {
    Key(key);
    String(text);
}

void JsonWriter::Fields(std::string_view key, const SentenceSlot& slot) {
    Key(key);
    uint8_t clean = 1;
    // Any byte that String would escape, including control and 8-bit bytes, sends the whole list
    // down the general path.
    for (int i = 0; i < slot.FieldCount; ++i) {
        for (const char c : slot.Field(i))
            clean &= kPlain[static_cast<unsigned char>(c)];
    }
    if (clean == 0) { // a '"' or '\\' somewhere: the general way
        Buffer += '[';
        for (int i = 0; i < slot.FieldCount; ++i) {
            if (i > 0) Buffer += ',';
            String(slot.Field(i));
        }
        Buffer += ']';
        return;
    }
    // Written in place: each field's whole storage is copied, then the end set back to its
    // length; the room is that of the widest fields.
    const size_t start = Buffer.size();
    // The room is 2 for the brackets plus, for each field, kNmeaFieldSize bytes, two quotes and a
    // comma. This needs every Lengths[i] to be no larger than kNmeaFieldSize, and kNmeaFieldSize
    // bytes to be readable in every Fields[i].
    Buffer.resize(start + 2 + static_cast<size_t>(slot.FieldCount) * (kNmeaFieldSize + 3));
    // The pointer is taken after resize, because resize may move the storage.
    char* to = Buffer.data() + start;
    *to++ = '[';
    for (int i = 0; i < slot.FieldCount; ++i) {
        if (i > 0) *to++ = ',';
        *to++ = '"';
        std::memcpy(to, slot.Fields[i], kNmeaFieldSize);
        to += slot.Lengths[i];
        *to++ = '"';
    }
    *to++ = ']';
    // Cuts the buffer back to the last byte written, dropping the unused tail of each field's
    // copy.
    Buffer.resize(static_cast<size_t>(to - Buffer.data()));
}

void JsonWriter::End() {
    Buffer += "}\n";
    // Records collect in memory and are written once the buffer reaches kFlushSize.
    if (Buffer.size() >= kFlushSize) Flush();
}

// WriteFailed never clears: after one failed write or flush, every later Flush returns false. The
// buffer is emptied even when the write fails.
bool JsonWriter::Flush() {
    if (!Buffer.empty()) {
        if (std::fwrite(Buffer.data(), 1, Buffer.size(), Out) != Buffer.size()) WriteFailed = true;
        Buffer.clear();
    }
    if (std::fflush(Out) != 0) WriteFailed = true;
    return !WriteFailed;
}

} // namespace veltrano::cli
