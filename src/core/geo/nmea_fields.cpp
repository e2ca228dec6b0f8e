// Numbers, angles and time texts read from NMEA field texts.
#include "core/geo/nmea_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace veltrano {

namespace {

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Value strtod gives for a number too large or too small for a double: from_chars leaves it
// to us. The exponent's sign tells overflow from underflow; without an exponent only a
// non-zero integer part can overflow.
double OutOfRangeValue(std::string_view number) {
    const bool negative = !number.empty() && number.front() == '-';
    bool overflow = false;
    const size_t e = number.find_first_of("eE");
    if (e != std::string_view::npos) {
        overflow = e + 1 >= number.size() || number[e + 1] != '-';
    } else {
        for (char c : number.substr(0, number.find('.'))) {
            if (c >= '1' && c <= '9') overflow = true;
        }
    }
    const double magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

} // namespace

double NmeaFieldNumber(std::string_view field) {
    size_t start = 0;
    while (start < field.size() && IsBlank(field[start]))
        ++start;
    // from_chars refuses a leading '+'; strtod takes it (but not "+-").
    if (start < field.size() && field[start] == '+') {
        ++start;
        if (start < field.size() && field[start] == '-') return 0.0;
    }
    const char* first = field.data() + start;
    const char* last = field.data() + field.size();
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        return OutOfRangeValue(std::string_view(first, static_cast<size_t>(end - first)));
    }
    return error == std::errc() ? value : 0.0;
}

double NmeaAngleDegrees(std::string_view field, int degreeDigits, std::string_view hemisphere) {
    if (degreeDigits < 0 || field.size() < static_cast<size_t>(degreeDigits)) return 0.0;
    const double degrees = std::trunc(NmeaFieldNumber(field.substr(0, degreeDigits)));
    const double minutes = NmeaFieldNumber(field.substr(degreeDigits));
    const double angle = degrees + minutes / 60.0;
    return (hemisphere == "S" || hemisphere == "W") ? -angle : angle;
}

std::string NmeaTimeText(std::string_view timeField) {
    std::string text;
    text.reserve(11);
    text.append(timeField.substr(0, 2));
    text += ':';
    text.append(timeField.substr(std::min<size_t>(2, timeField.size()), 2));
    text += ':';
    text.append(timeField.substr(std::min<size_t>(4, timeField.size()), 5));
    return text;
}

} // namespace veltrano
