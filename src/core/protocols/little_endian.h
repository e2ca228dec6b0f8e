// Explicit little-endian field readers: correct on any host byte order, no packed-struct casts.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace veltrano::le {

inline uint16_t U16(const uint8_t* p) {
    // Both bytes are promoted to int, so the shift cannot overflow.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline int16_t I16(const uint8_t* p) {
    // Values above 0x7FFF wrap to negative: 0xFFFE gives -2.
    return static_cast<int16_t>(U16(p));
}
inline uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t I32(const uint8_t* p) {
    return static_cast<int32_t>(U32(p));
}
inline uint64_t U64(const uint8_t* p) {
    return static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
}
inline float F32(const uint8_t* p) {
    // bit_cast takes the bits as they are, with no aliasing through pointers.
    return std::bit_cast<float>(U32(p));
}
inline double F64(const uint8_t* p) {
    return std::bit_cast<double>(U64(p));
}

// x87 80-bit extended: 64-bit significand with explicit integer bit, 15-bit exponent, sign.
inline double F80(const uint8_t* p) {
    // Bytes 0–7 hold the significand and bytes 8–9 hold the sign and the exponent.
    const uint64_t mantissa = U64(p);
    const unsigned se = U16(p + 8);
    const bool negative = (se & 0x8000) != 0;
    const int exponent = static_cast<int>(se & 0x7FFF);
    double value;
    if (exponent == 0x7FFF) {
        // Shifting left drops the explicit integer bit; a zero fraction then means infinity,
        // anything else NaN.
        value = (mantissa << 1) == 0 ? INFINITY : NAN;
    } else if (exponent == 0 && mantissa == 0) {
        value = 0.0;
    } else {
        // value = mantissa * 2^(exponent - 16383 - 63); denormals use exponent 1.
        const int e = (exponent == 0 ? 1 : exponent) - 16383 - 63;
        // The 64-bit significand is rounded to the 53 bits of a double; ldexp gives 0 or infinity
        // outside double's range.
        value = std::ldexp(static_cast<double>(mantissa), e);
    }
    return negative ? -value : value;
}

inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutU64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutF32(uint8_t* p, float v) {
    PutU32(p, std::bit_cast<uint32_t>(v));
}
inline void PutF64(uint8_t* p, double v) {
    PutU64(p, std::bit_cast<uint64_t>(v));
}

// Writes a finite double as x87 80-bit extended (exact: the double fits in the wider format).
inline void PutF80(uint8_t* p, double v) {
    uint64_t mantissa = 0;
    // signbit keeps the sign of -0.0 and of a negative NaN.
    unsigned se = std::signbit(v) ? 0x8000u : 0u;
    if (std::isnan(v)) {
        // The integer bit and the top fraction bit are set; the NaN payload is not carried over.
        mantissa = 0xC000000000000000ull;
        se |= 0x7FFF;
    } else if (std::isinf(v)) {
        mantissa = 0x8000000000000000ull;
        se |= 0x7FFF;
    } else if (v != 0.0) {
        int exp2 = 0;
        const double frac = std::frexp(std::fabs(v), &exp2); // frac in [0.5, 1)
        // frac·2^64 lies in [2^63, 2^64), so the integer bit is set and the conversion is exact.
        // Example: for 1.0, frexp gives 0.5 and exp2 = 1, so the significand is 2^63 and the
        // exponent is 16383.
        mantissa = static_cast<uint64_t>(std::ldexp(frac, 64));
        se |= static_cast<unsigned>(exp2 - 1 + 16383);
    }
    PutU64(p, mantissa);
    PutU16(p + 8, static_cast<uint16_t>(se));
}

} // namespace veltrano::le
