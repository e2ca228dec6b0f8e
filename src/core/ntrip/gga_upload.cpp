// GGA upload for casters.
#include "core/ntrip/gga_upload.h"

#include <cmath>

#include "core/protocols/nmea_sentences.h"

namespace veltrano {

std::string NtripGgaUpload(double latDeg, double lonDeg, double altitudeM, double utcSecondsOfDay) {
    // Whole milliseconds first, so that no time prints as 60.000 seconds or 24 hours.
    constexpr int64_t kDayMs = 86400000;
    int64_t ms = std::llround(utcSecondsOfDay * 1000.0) % kDayMs;
    if (ms < 0) ms += kDayMs;
    GgaFields f;
    f.Hours = static_cast<int>(ms / 3600000);
    f.Minutes = static_cast<int>(ms / 60000 % 60);
    f.Seconds = static_cast<double>(ms % 60000) / 1000.0;
    f.LatitudeDeg = latDeg;
    f.LongitudeDeg = lonDeg;
    // Casters read the position and time only; a plausible fix keeps strict ones from
    // dropping the sentence.
    f.Quality = '1';
    f.Used = 8;
    f.Hdop = 1.0;
    f.Altitude = altitudeM;
    std::string out;
    AppendGgaSentence(out, f);
    return out;
}

} // namespace veltrano
