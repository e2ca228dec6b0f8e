// Line assembly of incoming text commands.
#include "nmea_command_reader.h"

namespace veltrano::sim {

bool NmeaCommandReader::FeedByte(uint8_t b) {
    if (b == '\n') {
        std::string line;
        line.swap(Buffer);
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty()) return false;
        Last = std::move(line);
        return true;
    }
    if (b == '$') {
        Buffer.assign(1, '$'); // a '$' always starts a new command
        return false;
    }
    if ((b < 0x20 && b != '\r') || b > 0x7E || Buffer.size() >= kMaxLine) {
        Buffer.clear(); // binary bytes: not a text line
        return false;
    }
    Buffer.push_back(static_cast<char>(b));
    return false;
}

} // namespace veltrano::sim
