// Fuzzes the NMEA reader: any byte stream, every slot stays within its buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/protocols/nmea_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static veltrano::NmeaReader reader; // kept across inputs, as in the program
    if (size > 0 && data[0] == 0xFF) reader.Reset();
    for (size_t i = 0; i < size; ++i) {
        const int kind = reader.FeedByte(data[i]);
        if (kind < -1 || kind > veltrano::kSentenceHeadinga) std::abort();
        if (kind > 0) {
            const veltrano::SentenceSlot& line = reader.LastLine();
            if (line.FieldCount > veltrano::kNmeaMaxFields) std::abort();
            for (int f = 0; f < line.FieldCount; ++f)
                if (strnlen(line.Fields[f], veltrano::kNmeaFieldSize) >= veltrano::kNmeaFieldSize)
                    std::abort();
        }
    }
    if (reader.IntervalMs() < 0 || reader.IntervalMs() > 1000) std::abort();
    return 0;
}
