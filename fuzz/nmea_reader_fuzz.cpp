// Fuzzes the NMEA reader: any byte stream, every slot stays within its buffers, and the bulk
// FeedRun gives FeedByte's results.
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

    // The same stream both ways from a fresh start: equal results at equal offsets.
    veltrano::NmeaReader byByte;
    veltrano::NmeaReader inRuns;
    size_t taken = 0;
    for (size_t i = 0; i < size; ++i) {
        const int expected = byByte.FeedByte(data[i]);
        if (expected == 0 && i + 1 < size) continue;
        // Runs end where FeedByte had a result (or at the end): FeedRun must stop there too.
        int got = 0;
        while (taken <= i) {
            size_t used = 0;
            got = inRuns.FeedRun(data + taken, i + 1 - taken, used);
            taken += used;
            if (got != 0 && taken != i + 1) std::abort();
        }
        if (got != expected) std::abort();
    }
    return 0;
}
