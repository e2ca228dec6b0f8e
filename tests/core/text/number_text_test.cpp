// The printf-free number texts give printf's bytes, value for value.
#include "core/text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace veltrano {
namespace {

// The 512-byte buffer holds even %.9f of the largest double: 309 integer digits, a point, 9
// decimals and a sign.
std::string Printf(const char* format, double value) {
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Each case describes the same format twice: as a printf string, and as the FixedText arguments
// (precision, width, zero padding, plus sign). None of the listed formats sets Plus.
struct FormatCase {
    const char* Format;
    int Precision, Width;
    bool Zero;
    bool Plus = false;
};

// The formats the program writes: NMEA sentence fields, panel values, JSON twins.
const FormatCase kFormats[] = {
    {"%.0f", 0, 0, false},  {"%.1f", 1, 0, false},    {"%.2f", 2, 0, false},
    {"%.3f", 3, 0, false},  {"%.6f", 6, 0, false},    {"%.9f", 9, 0, false},
    {"%06.3f", 3, 6, true}, {"%010.5f", 5, 10, true}, {"%011.5f", 5, 11, true},
    {"%05.1f", 1, 5, true}, {"%03.0f", 0, 3, true},   {"%09.6f", 6, 9, true},
    {"%8.3f", 3, 8, false}, {"%12.1f", 1, 12, false},
};

// ASSERT stops at the first format that differs for a value. The message prints the value in
// hexfloat so its exact bits can be seen.
void ExpectSame(double value) {
    for (const FormatCase& s : kFormats) {
        ASSERT_EQ(FixedText(value, s.Precision, s.Width, s.Zero, s.Plus), Printf(s.Format, value))
            << s.Format << " of " << std::hexfloat << value;
    }
}

TEST(NumberTextTest, EdgeValuesPrintAsPrintfDoes) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The values are edge cases for FixedText. 2.5, 3.5, 0.125 and 0.375 are exact binary halves
    // that test how ties round. 0.15 and 0.35 are not exact, so their stored value decides the
    // rounding. 999.95 and 99.95 can carry into a new digit and widen the text. -0.04 keeps its
    // minus as -0.0. 1e-320 is subnormal. 9007199254740993.0 is stored as 2^53. The infinities and
    // NaNs check the non-finite texts, which C never pads with zeros.
    const std::vector<double> values = {0.0,
                                        -0.0,
                                        -0.04,
                                        -0.05,
                                        0.05,
                                        0.15,
                                        0.25,
                                        0.35,
                                        2.5,
                                        3.5,
                                        -2.5,
                                        0.125,
                                        0.375,
                                        1e-320,
                                        -1e-320,
                                        999.9,
                                        999.95,
                                        999.99,
                                        999.9949999,
                                        999.995,
                                        1000.0,
                                        99.95,
                                        99.949999,
                                        59.999995,
                                        5959.99999,
                                        17959.999995,
                                        1.0 / 3.0,
                                        2.0 / 3.0,
                                        1e15 + 0.5,
                                        9007199254740993.0,
                                        1e22,
                                        1e300,
                                        -1e300,
                                        std::numeric_limits<double>::max(),
                                        -std::numeric_limits<double>::max(),
                                        std::numeric_limits<double>::min(),
                                        std::numeric_limits<double>::denorm_min(),
                                        inf,
                                        -inf,
                                        nan,
                                        -nan};
    for (const double v : values)
        ExpectSame(v);
}

TEST(NumberTextTest, RandomValuesPrintAsPrintfDoes) {
    // A fixed seed makes any failure repeat. Exponents in [-12, 12) give magnitudes up to about
    // 1e12, with either sign.
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> exponent(-12.0, 12.0);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 20000; ++i)
        ExpectSame(unit(random) * std::pow(10.0, exponent(random)));
    // Exact halves at every scale: where a careless rounding would go the other way.
    for (int i = 0; i < 20000; ++i) {
        // steps lies in [-1000000, 999999]. (steps + 0.5) / 1000 and / 10 are decimal ties that
        // are not exact in binary, while steps / 2 and the divisions by powers of two are exact
        // binary ties.
        const double steps = static_cast<double>(random() % 2000000) - 1000000.0;
        ExpectSame((steps + 0.5) / 1000.0);
        ExpectSame((steps + 0.5) / 10.0);
        ExpectSame(steps / 2.0);
        // Dyadic values: exact ties in binary at the precisions that reach their last bit.
        ExpectSame(steps / static_cast<double>(1 << (1 + random() % 12)));
    }
    // Beyond the integer fast path: big magnitudes at every precision.
    for (int i = 0; i < 2000; ++i)
        ExpectSame(unit(random) * std::pow(10.0, 12.0 + 8.0 * (unit(random) + 1.0)));
}

// AppendInt appends to the text. Zero padding goes after the minus sign (-5 at width 3 gives
// "-05"), and a width smaller than the digits never cuts them (123 at width 2 stays "123").
// INT64_MIN's magnitude does not fit in int64_t.
TEST(NumberTextTest, IntegersPadAsPrintfDoes) {
    struct Case {
        int64_t Value;
        int Width;
        bool Zero;
        const char* Printf;
    };
    const Case cases[] = {
        {0, 0, false, "0"},    {7, 2, true, "07"},
        {-5, 3, true, "-05"},  {123, 2, true, "123"},
        {5, 3, false, "  5"},  {-5, 3, false, " -5"},
        {65, 2, true, "65"},   {INT64_MIN, 0, false, "-9223372036854775808"},
        {359, 3, true, "359"}, {-1234, 6, true, "-01234"},
    };
    for (const Case& c : cases) {
        std::string text;
        AppendInt(text, c.Value, c.Width, c.Zero);
        EXPECT_EQ(text, c.Printf) << c.Value;
    }
}

// Every byte from 0 to 255 is compared with snprintf's %02X.
TEST(NumberTextTest, HexBytesAreTwoUpperCaseDigits) {
    for (int v = 0; v < 256; ++v) {
        std::string text;
        AppendHexByte(text, static_cast<uint8_t>(v));
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02X", v);
        EXPECT_EQ(text, expected);
    }
}

} // namespace
} // namespace veltrano
