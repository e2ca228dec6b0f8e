// Number texts without printf.
#include "core/text/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace veltrano {

namespace {

constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int kFastPrecision = 9;
// Below this the scaled value's spacing is at most 1/8, so its fraction and the product's
// error term decide the rounding exactly (see FastFixed).
constexpr double kFastLimit = 1125899906842624.0; // 2^50

size_t DigitCount(uint64_t v) {
    size_t count = 1;
    for (uint64_t limit = 10; count < 20 && v >= limit; limit *= 10)
        ++count;
    return count;
}

// "00".."99": two digits per division.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

// The last `count` decimal digits of v (leading zeros included), backwards into the space
// ending at `end`.
void DigitsBackwards(char* end, uint64_t v, size_t count) {
    for (; count >= 2; count -= 2) {
        const size_t pair = static_cast<size_t>(v % 100) * 2;
        v /= 100;
        *--end = kPairs[pair + 1];
        *--end = kPairs[pair];
    }
    if (count == 1) *--end = static_cast<char>('0' + v % 10);
}

// The sign character of a number: '-', '+' when asked for, or none.
char SignOf(bool negative, bool plusSign) {
    return negative ? '-' : (plusSign ? '+' : '\0');
}

// Writes the sign and padding of a number whose unsigned text is `length` characters, as
// printf pads: spaces before the sign, or zeros after it. Returns where that text goes. Short
// runs of padding are written as one store of eight, which the caller's room allows.
inline char* SignAndPad(char* to, char sign, size_t length, int width, bool zeros) {
    const size_t wanted = width > 0 ? static_cast<size_t>(width) : 0;
    const size_t whole = length + (sign != 0 ? 1 : 0);
    const size_t pad = wanted > whole ? wanted - whole : 0;
    auto fill = [&](char c) {
        if (pad <= 8) {
            static constexpr std::array<char, 8> kZeros = {'0', '0', '0', '0', '0', '0', '0', '0'};
            static constexpr std::array<char, 8> kBlanks = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
            std::memcpy(to, (c == '0' ? kZeros : kBlanks).data(), 8);
        } else {
            std::memset(to, c, pad);
        }
        to += pad;
    };
    if (pad > 0 && !zeros) fill(' ');
    if (sign != 0) *to++ = sign;
    if (pad > 0 && zeros) fill('0');
    return to;
}

// "%.Pf" of a finite value whose scaled magnitude is below 2^50, in integer arithmetic;
// nullptr when the value is out of this path's range. The exact product |v|·10^P is
// scaled + error (the error of a product is exactly representable), so it is rounded to the
// nearest integer, ties to even, as printf rounds the exact value.
char* FastFixed(char* to, double value, int precision, int width, bool zeroPad, bool plusSign) {
    if (precision > kFastPrecision || !std::isfinite(value)) return nullptr;
    const double magnitude = std::fabs(value);
    const double power = kPowers[precision];
    const double scaled = magnitude * power;
    if (!(scaled < kFastLimit)) return nullptr;
    uint64_t rounded = 0;
    if (scaled >= 0.25) { // smaller ones round to zero whatever their error
        // Truncation is the floor here (positive and below 2^50), without a call to floor().
        rounded = static_cast<uint64_t>(static_cast<int64_t>(scaled));
        // Exact: the fraction and 1/2 are both multiples of the spacing.
        const double half = (scaled - static_cast<double>(rounded)) - 0.5;
        // Only an apparent tie needs the product's error; it is then far smaller than the
        // spacing, and its sign alone says which way the exact value lies.
        if (half > 0) {
            ++rounded;
        } else if (half == 0) {
            const double error = std::fma(magnitude, power, -scaled);
            if (error > 0 || (error == 0 && (rounded & 1) != 0)) ++rounded;
        }
    }
    const auto places = static_cast<size_t>(precision);
    const size_t digits = std::max(DigitCount(rounded), places + 1);
    const size_t length = digits + (places > 0 ? 1 : 0);
    char* const begin =
        SignAndPad(to, SignOf(std::signbit(value), plusSign), length, width, zeroPad);
    char* const end = begin + length;
    if (places == 0) {
        DigitsBackwards(end, rounded, digits);
        return end;
    }
    DigitsBackwards(end, rounded, places);
    end[-static_cast<ptrdiff_t>(places) - 1] = '.';
    uint64_t whole = rounded;
    for (size_t i = 0; i < places; ++i)
        whole /= 10;
    DigitsBackwards(end - places - 1, whole, digits - places);
    return end;
}

} // namespace

char* WriteFixed(char* to, double value, int precision, int width, bool zeroPad, bool plusSign) {
    precision = std::clamp(precision, 0, 64);
    if (char* end = FastFixed(to, value, precision, width, zeroPad, plusSign)) return end;
    char digits[kMaxNumberText];
    const char* end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision)
            .ptr;
    // NaN and infinity are padded with spaces, as printf pads them.
    const bool negative = digits[0] == '-';
    const char* text = digits + (negative ? 1 : 0);
    const auto length = static_cast<size_t>(end - text);
    to = SignAndPad(to, SignOf(negative, plusSign), length, width, zeroPad && std::isfinite(value));
    std::memcpy(to, text, length);
    return to + length;
}

char* WriteInt(char* to, int64_t value, int width, bool zeroPad) {
    const uint64_t magnitude =
        value < 0 ? ~static_cast<uint64_t>(value) + 1 : static_cast<uint64_t>(value);
    const size_t length = DigitCount(magnitude);
    char* const begin = SignAndPad(to, SignOf(value < 0, false), length, width, zeroPad);
    DigitsBackwards(begin + length, magnitude, length);
    return begin + length;
}

void AppendFixed(std::string& out, double value, int precision, int width, bool zeroPad,
                 bool plusSign) {
    char text[kMaxNumberText + kMaxWidth];
    out.append(text,
               WriteFixed(text, value, precision, std::min(width, kMaxWidth), zeroPad, plusSign));
}

std::string FixedText(double value, int precision, int width, bool zeroPad, bool plusSign) {
    std::string text;
    AppendFixed(text, value, precision, width, zeroPad, plusSign);
    return text;
}

void AppendInt(std::string& out, int64_t value, int width, bool zeroPad) {
    char text[24 + kMaxWidth];
    out.append(text, WriteInt(text, value, std::min(width, kMaxWidth), zeroPad));
}

void AppendHexByte(std::string& out, uint8_t value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char text[2] = {kHex[value >> 4], kHex[value & 0xF]};
    out.append(text, 2);
}

} // namespace veltrano
