// NmeaReader: assembles NMEA lines byte by byte, checks them, splits them into text fields
// and keeps the last sentence of each stored kind in a slot of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace veltrano {

// Result of NmeaReader::FeedByte; positive values name the sentence just accepted.
enum SentenceKind : int {
    kSentenceRejected = -1,
    kSentenceNone = 0,
    kSentenceOther = 1,
    kSentenceGga = 2,
    kSentenceRmc = 3,
    kSentenceGsa = 4,
    kSentenceRzd = 5,
    kSentenceRza = 6,
    kSentenceGpgsv = 7,
    kSentenceGlgsv = 8,
    kSentenceGagsv = 9,
    kSentenceGns = 10,
    kSentenceGbs = 11,
    kSentenceBdgsv = 12,
    kSentenceBss = 13,
    kSentenceVer = 14,
    kSentenceImu = 15,
    kSentenceBls = 16,
    kSentenceCst = 17, // CST or GST
    kSentenceTme = 18,
    kSentenceDbg = 19,
    kSentenceHdt = 20,
    kSentenceUsv = 21,
    kSentenceImd = 22,
    kSentenceHeadinga = 23,
};

inline constexpr int kNmeaMaxFields = 40;
inline constexpr int kNmeaFieldSize = 20; // 19 characters and the terminating zero
inline constexpr int kNmeaLineSize = 250;
inline constexpr int kNmeaSlotCount = 21;

// The fields of one sentence: field 0 is the address without '$' or '#'.
struct SentenceSlot {
    char Fields[kNmeaMaxFields][kNmeaFieldSize] = {};
    uint8_t Lengths[kNmeaMaxFields] = {}; // of each field's text, so nobody counts it again
    uint8_t FieldCount = 0;

    // Field text; an absent field (index at or past the count) reads as empty.
    std::string_view Field(int i) const {
        return (i >= 0 && i < FieldCount) ? std::string_view(Fields[i], Lengths[i])
                                          : std::string_view();
    }
};

namespace nmea_detail {

// Added to the line length by the FeedByte fast path: 0 for the bytes it may append
// (0x20..0x7E except '$', '#' and '*'), kNmeaLineSize for every other byte. A single compare
// then tells "plain byte", "in a line" and "room left". '*' goes the slow way (once a line)
// so that the split knows where the fields end without searching for it.
constexpr std::array<uint16_t, 256> MakeFastPathBias() {
    std::array<uint16_t, 256> bias{};
    for (int b = 0; b < 256; ++b) {
        const bool plain = b >= 0x20 && b <= 0x7E && b != '$' && b != '#' && b != '*';
        bias[b] = plain ? 0 : kNmeaLineSize;
    }
    return bias;
}

inline constexpr std::array<uint16_t, 256> kFastPathBias = MakeFastPathBias();

// True when all eight bytes of w are ones the fast path appends (see MakeFastPathBias), by
// the usual word-wide byte tests, each exact as a yes or no.
constexpr bool AllPlain(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHigh = 0x8080808080808080;
    auto anyZero = [](uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    const uint64_t below = (w - kOnes * 0x20) & ~w & kHigh; // a byte under 0x20
    const uint64_t above = (w & kHigh) | anyZero(w ^ (kOnes * 0x7F));
    const uint64_t marks =
        anyZero(w ^ (kOnes * '$')) | anyZero(w ^ (kOnes * '#')) | anyZero(w ^ (kOnes * '*'));
    return (below | above | marks) == 0;
}

} // namespace nmea_detail

class NmeaReader {
public:
    NmeaReader();

    // Clears line assembly and the four counters; keeps slots, PositionSource,
    // IntervalMs and DleSeen.
    void Reset();

    // Takes the next byte of the stream; returns a SentenceKind.
    int FeedByte(uint8_t b);
    // Takes bytes from data[0, n) until one completes or rejects a line (its SentenceKind is
    // returned) or they run out (0); `used` says how many were taken. The same results as
    // FeedByte, with the plain bytes of a line taken in a tight loop.
    int FeedRun(const uint8_t* data, size_t n, size_t& used);

    // Slot of a stored kind (2..5, 7..23 except 6); nullptr for kinds that have no slot.
    const SentenceSlot* Slot(int kind) const;
    std::string_view Field(int kind, int i) const;
    int FieldCount(int kind) const;

    // Fields of the last line that was split (any accepted kind, stored or not).
    const SentenceSlot& LastLine() const { return LastSlot < 0 ? Work : Slots[LastSlot]; }

    uint32_t GgaCount() const { return GgaCounter; }
    uint32_t RmcCount() const { return RmcCounter; }
    uint32_t GnsCount() const { return GnsCounter; }
    uint32_t GlgsvCount() const { return GlgsvCounter; }

    int32_t PositionSource() const { return Source; } // 0 Auto, 2 GGA, 3 RMC, 10 GNS
    void SetPositionSource(int32_t source) { Source = source; }
    int32_t IntervalMs() const { return Interval; }
    bool DleSeen() const { return Dle; }
    void SetDleSeen(bool seen) { Dle = seen; }

private:
    // LineLength while no line is being assembled; large enough to fail the fast path test.
    static constexpr int kIdle = kNmeaLineSize;

    int FeedSpecial(uint8_t b);
    int FinishLine(int length);
    int FindFieldEnds(int end, uint8_t* ends) const;
    int Identify(int addressLength) const;
    void CopyFields(SentenceSlot& out, const uint8_t* ends, int fields) const;

    // A line of a stored kind is split straight into its slot, any other accepted line into
    // Work; so each line is copied once.
    std::array<SentenceSlot, kNmeaSlotCount> Slots{};
    SentenceSlot Work{};
    int LastSlot = -1; // slot index of the last split line, -1 for Work
    // The line being assembled, from its '$' or '#'. The tail of kNmeaFieldSize bytes lets
    // the split copy whole field widths without a length test; what lands beyond a field's
    // terminator is of no account.
    char Line[kNmeaLineSize + kNmeaFieldSize] = {};
    int LineLength = kIdle; // bytes in Line, or kIdle outside a line
    int FieldsEnd = 0;      // position of the line's first '*' or CR, 0 while none came
    bool HashLine = false;  // the current line began with '#'
    uint32_t GgaCounter = 0;
    uint32_t RmcCounter = 0;
    uint32_t GnsCounter = 0;
    uint32_t GlgsvCounter = 0;
    int32_t Source = 0;
    int32_t Interval = 0; // ms
    bool Dle = false;
};

// Every byte of the stream passes here; only the plain text byte inside a line stays inline.
inline int NmeaReader::FeedByte(uint8_t b) {
    if (LineLength + nmea_detail::kFastPathBias[b] < kNmeaLineSize - 1) {
        Line[LineLength++] = static_cast<char>(b);
        return kSentenceNone;
    }
    return FeedSpecial(b);
}

inline int NmeaReader::FeedRun(const uint8_t* data, size_t n, size_t& used) {
    // The length stays in a register: stores into Line could otherwise alias it.
    int length = LineLength;
    size_t i = 0;
    for (;;) {
        // Eight plain bytes at a time while the line has room for them (never while idle).
        while (n - i >= 8 && length + 8 < kNmeaLineSize) {
            uint64_t word = 0;
            std::memcpy(&word, data + i, sizeof word);
            if (!nmea_detail::AllPlain(word)) break;
            std::memcpy(Line + length, &word, sizeof word);
            length += 8;
            i += 8;
        }
        if (i < n && length + nmea_detail::kFastPathBias[data[i]] < kNmeaLineSize - 1) {
            Line[length++] = static_cast<char>(data[i++]);
            continue;
        }
        LineLength = length;
        if (i == n) {
            used = n;
            return kSentenceNone;
        }
        const int result = FeedSpecial(data[i++]);
        if (result != kSentenceNone) {
            used = i;
            return result;
        }
        length = LineLength;
    }
}

} // namespace veltrano
