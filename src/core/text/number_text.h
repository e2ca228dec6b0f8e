// Number texts without printf: the digits of "%.Nf" and "%d" with printf's widths, padding and
// signs, appended to a string. The texts written per record (NMEA sentences, JSON, panel
// values in fast play) go through these; printf costs ten times the decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrano {

// The most a WriteFixed or WriteInt text takes beyond its width: the 309 integer digits of the
// largest double, sign, point and the largest precision.
constexpr size_t kMaxNumberText = 309 + 2 + 64;

// The widest padding the Append forms give; the program's formats ask for at most 11.
constexpr int kMaxWidth = 64;

// Pointer forms for texts built in place: each writes at `to` and returns the end; the caller
// gives room for max(width, kMaxNumberText) characters.
char* WriteFixed(char* to, double value, int precision, int width = 0, bool zeroPad = false,
                 bool plusSign = false);
char* WriteInt(char* to, int64_t value, int width = 0, bool zeroPad = false);

// "%.Pf", with a width "%W.Pf", zero padding "%0W.Pf" (the sign before the zeros; NaN and
// infinity padded with spaces, as printf does) and a sign always "%+.Pf". The digits are those
// of printf: both round the exact binary value correctly.
void AppendFixed(std::string& out, double value, int precision, int width = 0, bool zeroPad = false,
                 bool plusSign = false);
std::string FixedText(double value, int precision, int width = 0, bool zeroPad = false,
                      bool plusSign = false);

// "%d", "%Wd" and "%0Wd".
void AppendInt(std::string& out, int64_t value, int width = 0, bool zeroPad = false);

// "%02X".
void AppendHexByte(std::string& out, uint8_t value);

} // namespace veltrano
