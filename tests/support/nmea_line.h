// Test helper: a complete NMEA line ('$', checksum, CR LF) from a sentence body.
#pragma once

#include <cstdio>
#include <string>

#include "core/protocols/frame_builder.h"

namespace veltrano::test {

inline std::string NmeaLine(const std::string& body) {
    std::string line = "$";
    line += body;
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", NmeaChecksum(line));
    line += tail;
    return line;
}

} // namespace veltrano::test
