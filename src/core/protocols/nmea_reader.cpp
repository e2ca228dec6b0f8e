// NmeaReader: the out-of-line part of line assembly, the checksum test, the split into
// fields, identification of the sentence kind and storage into its slot.
#include "core/protocols/nmea_reader.h"

#include "core/geo/nmea_fields.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace veltrano {

namespace {

// Slot index of each SentenceKind code; -1 for kinds without a slot.
constexpr std::array<int, 24> kSlotOfKind = {-1, -1, 0,  1,  2,  3,  -1, 4,  5,  6,  7,  8,
                                             9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// 1 for a byte that ends a field, 0 for any other; '#'-lines are also split at ';'.
constexpr std::array<uint8_t, 256> MakeSeparatorTable(bool hashLine) {
    std::array<uint8_t, 256> table{};
    table[','] = 1;
    if (hashLine) table[';'] = 1;
    return table;
}

constexpr std::array<uint8_t, 256> kDollarSeparators = MakeSeparatorTable(false);
constexpr std::array<uint8_t, 256> kHashSeparators = MakeSeparatorTable(true);

// The three characters of a sentence type as one number, for a switch.
constexpr uint32_t Tag(const char* text) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint8_t>(text[2]);
}

// XOR of n bytes, eight at a time (the XOR of the eight byte lanes folds to the same sum).
uint8_t XorBytes(const char* p, int n) {
    uint64_t wide = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, p + i, sizeof word);
        wide ^= word;
    }
    wide ^= wide >> 32;
    wide ^= wide >> 16;
    wide ^= wide >> 8;
    auto sum = static_cast<uint8_t>(wide);
    for (; i < n; ++i)
        sum ^= static_cast<uint8_t>(p[i]);
    return sum;
}

// Seconds of an "hhmmss.ss" time field: its value from the fifth character on.
double TimeSeconds(std::string_view timeField) {
    return timeField.size() > 4 ? NmeaFieldNumber(timeField.substr(4)) : 0.0;
}

// Milliseconds between two position sentences from their seconds, wrapped over the minute
// and kept within 0..1000.
int32_t IntervalBetween(double oldSeconds, double newSeconds) {
    double ms = (newSeconds - oldSeconds) * 1000.0;
    if (std::isnan(ms)) ms = 0.0;
    // Garbage times must not overflow the conversion below.
    ms = std::clamp(ms, -1.0e7, 1.0e7);
    // 0.3 - 0.2 is a hair below 0.1 in binary; nudge such results onto the whole millisecond
    // before truncating toward zero.
    auto interval = static_cast<int32_t>(ms + (ms < 0 ? -1e-6 : 1e-6));
    if (interval < 0) interval += 60000;
    // A step back of more than a minute would still be negative; playback pacing waits for
    // this value, so it never leaves 0..1000.
    return std::clamp(interval, 0, 1000);
}

} // namespace

NmeaReader::NmeaReader() {
    Reset();
    Source = 0;
}

void NmeaReader::Reset() {
    LineLength = kIdle;
    FieldsEnd = 0;
    HashLine = false;
    GgaCounter = 0;
    RmcCounter = 0;
    GnsCounter = 0;
    GlgsvCounter = 0;
}

const SentenceSlot* NmeaReader::Slot(int kind) const {
    if (kind < 0 || kind >= static_cast<int>(kSlotOfKind.size())) return nullptr;
    const int slot = kSlotOfKind[kind];
    return slot < 0 ? nullptr : &Slots[slot];
}

std::string_view NmeaReader::Field(int kind, int i) const {
    const SentenceSlot* slot = Slot(kind);
    return slot ? slot->Field(i) : std::string_view();
}

int NmeaReader::FieldCount(int kind) const {
    const SentenceSlot* slot = Slot(kind);
    return slot ? slot->FieldCount : 0;
}

int NmeaReader::FeedSpecial(uint8_t b) {
    if (b == '$' || b == '#') {
        // Starts a new line, dropping any partial one.
        HashLine = b == '#';
        Line[0] = static_cast<char>(b);
        LineLength = 1;
        FieldsEnd = 0;
        return kSentenceNone;
    }
    if (b == 0x10) Dle = true;
    if (LineLength == kIdle) return kSentenceNone;

    const bool lineByte = (b >= 0x20 && b <= 0x7E) || b == '\r' || b == '\n';
    if (!lineByte) {
        LineLength = kIdle;
        return kSentenceNone;
    }
    if ((b == '*' || b == '\r') && FieldsEnd == 0) FieldsEnd = LineLength;
    Line[LineLength++] = static_cast<char>(b);
    if (LineLength >= kNmeaLineSize) {
        LineLength = kIdle;
        return kSentenceRejected;
    }
    if (b != '\n') return kSentenceNone;

    const int length = LineLength;
    LineLength = kIdle;
    return FinishLine(length);
}

int NmeaReader::FinishLine(int length) {
    // The test applies only to a '$'-line ending in '*', two characters, CR, LF.
    if (!HashLine && length >= 6 && Line[length - 5] == '*') {
        static constexpr char kHex[] = "0123456789abcdef";
        const uint8_t sum = XorBytes(Line + 1, length - 6);
        // Or-ing 0x20 lower-cases A-F and leaves digits alone; no other line byte can turn
        // into a hex digit that way.
        if ((Line[length - 4] | 0x20) != kHex[sum >> 4] ||
            (Line[length - 3] | 0x20) != kHex[sum & 0x0F]) {
            return kSentenceRejected;
        }
    }

    uint8_t ends[kNmeaLineSize];
    const int fields = FindFieldEnds(FieldsEnd > 0 ? FieldsEnd : length - 1, ends);
    const int kind = Identify(ends[0] - 1);

    const int slot = kSlotOfKind[kind];
    SentenceSlot& out = slot < 0 ? Work : Slots[slot];
    const bool timed = kind == kSentenceGga || kind == kSentenceRmc || kind == kSentenceGns;
    const double oldSeconds = timed ? TimeSeconds(out.Field(1)) : 0.0;
    CopyFields(out, ends, fields);
    LastSlot = slot;

    if (timed) Interval = IntervalBetween(oldSeconds, TimeSeconds(out.Field(1)));
    switch (kind) {
    case kSentenceGga:
        ++GgaCounter;
        break;
    case kSentenceRmc:
        ++RmcCounter;
        break;
    case kSentenceGns:
        ++GnsCounter;
        break;
    case kSentenceGlgsv:
        ++GlgsvCounter;
        break;
    default:
        break;
    }
    return kind;
}

int NmeaReader::Identify(int addressLength) const {
    const char* address = Line + 1;
    if (addressLength == 5 || addressLength == 7) {
        const uint32_t type = Tag(address + addressLength - 3);
        switch (type) {
        case Tag("GGA"):
            return kSentenceGga;
        case Tag("RMC"):
            return kSentenceRmc;
        case Tag("GSA"):
            return kSentenceGsa;
        case Tag("GNS"):
            return kSentenceGns;
        case Tag("GBS"):
            return kSentenceGbs;
        case Tag("RZD"):
            return kSentenceRzd;
        case Tag("RZA"):
            return kSentenceRza;
        default:
            break;
        }
        // Satellites in view are kept per constellation, so these compare the whole address
        // (its first five characters); GNGSV and other talkers are not stored.
        if (std::memcmp(address, "GPGSV", 5) == 0) return kSentenceGpgsv;
        if (std::memcmp(address, "GLGSV", 5) == 0) return kSentenceGlgsv;
        if (std::memcmp(address, "GAGSV", 5) == 0) return kSentenceGagsv;
        if (std::memcmp(address, "BDGSV", 5) == 0) return kSentenceBdgsv;
        switch (type) {
        case Tag("BSS"):
            return kSentenceBss;
        case Tag("VER"):
            return kSentenceVer;
        case Tag("IMU"):
            return kSentenceImu;
        case Tag("IMD"):
            return kSentenceImd;
        case Tag("BLS"):
            return kSentenceBls;
        case Tag("HDT"):
            return kSentenceHdt;
        case Tag("CST"):
        case Tag("GST"):
            return kSentenceCst;
        case Tag("TME"):
            return kSentenceTme;
        case Tag("DBG"):
            return kSentenceDbg;
        case Tag("USV"):
            return kSentenceUsv;
        default:
            return kSentenceOther;
        }
    }
    if (addressLength >= 8 && std::memcmp(address, "HEADINGA", 8) == 0) return kSentenceHeadinga;
    return kSentenceOther;
}

// Positions of the separators before `end` (the first '*' or CR, else the LF), then `end`
// itself; returns the number of fields. No branch depends on the bytes: separators come every
// few bytes at no predictable place. Every position is written and kept only when it is a
// separator.
int NmeaReader::FindFieldEnds(int end, uint8_t* ends) const {
    const uint8_t* separator = HashLine ? kHashSeparators.data() : kDollarSeparators.data();
    uint8_t* next = ends;
    int p = 1;
    for (; p + 4 <= end; p += 4) {
        next[0] = static_cast<uint8_t>(p);
        next += separator[static_cast<uint8_t>(Line[p])];
        next[0] = static_cast<uint8_t>(p + 1);
        next += separator[static_cast<uint8_t>(Line[p + 1])];
        next[0] = static_cast<uint8_t>(p + 2);
        next += separator[static_cast<uint8_t>(Line[p + 2])];
        next[0] = static_cast<uint8_t>(p + 3);
        next += separator[static_cast<uint8_t>(Line[p + 3])];
    }
    for (; p < end; ++p) {
        next[0] = static_cast<uint8_t>(p);
        next += separator[static_cast<uint8_t>(Line[p])];
    }
    next[0] = static_cast<uint8_t>(end);
    return static_cast<int>(next - ends) + 1;
}

// Copies the fields into a slot. A line of more than 40 fields keeps its first 40, a field of
// more than 19 characters its first 19: the slots hold no more.
void NmeaReader::CopyFields(SentenceSlot& out, const uint8_t* ends, int fields) const {
    const int count = std::min(fields, kNmeaMaxFields);
    int start = 1;
    for (int i = 0; i < count; ++i) {
        const int end = ends[i];
        std::memcpy(out.Fields[i], Line + start, kNmeaFieldSize);
        const int length = std::min(end - start, kNmeaFieldSize - 1);
        out.Fields[i][length] = '\0';
        out.Lengths[i] = static_cast<uint8_t>(length);
        start = end + 1;
    }
    out.FieldCount = static_cast<uint8_t>(count);
}

} // namespace veltrano
