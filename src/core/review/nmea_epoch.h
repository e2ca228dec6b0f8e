// NmeaEpoch: what one NMEA epoch told, sentence by sentence. A receiver sends an epoch as GGA,
// GSA, RMC, its RMS sentence and so on, and the sentence that completes the solution is not the
// last of them; a solution is therefore written out when its epoch is over, with the DOP,
// course, speed and RMS of that epoch alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/review/solution_record.h"

namespace veltrano {

class Pipeline;

// A number field; none when it is empty.
double NmeaValueOrNone(std::string_view field);
// "hhmmss[.ss]" to seconds of the day; nullopt when it is no time.
std::optional<double> NmeaTimeOfDay(std::string_view field);
// "ddmmyy" to a day number since 1970-01-01; the two-digit year is 1980..2079, the GPS era.
std::optional<int64_t> NmeaDay(std::string_view field);

struct NmeaEpoch {
    bool Open = false;
    std::optional<double> TimeOfDay; // s, of the epoch's timed sentences (GGA, RMC, GNS, ZDA)
    uint32_t Kinds = 0;              // a bit for each sentence kind that came (ZDA: Other's)
    std::optional<int64_t> Day;      // of the epoch's RMC or ZDA

    // The values the epoch gave; none where it gave none.
    double Vdop = kNoValue;    // GSA
    double GsaHdop = kNoValue; // GSA, the HDOP of an RMC solution
    double Course = kNoValue;  // RMC, degrees
    double Speed = kNoValue;   // RMC, m/s
    double Rms2D = kNoValue;   // the receiver's RMS sentence, m
    double MeanSnr = kNoValue; // the sky after the epoch's GSV sentences

    // Its solution: the verdict of the last sentence that completed one.
    bool Solved = false;
    std::optional<double> SolutionTimeOfDay;
    std::optional<SolutionRecord> Accepted; // when the statistic took it

    bool Has(int kind) const { return kind >= 0 && kind < 32 && (Kinds >> kind & 1u); }
    // Whether sentence `kind`, now the reader's last of its kind, belongs to a later epoch:
    // its time differs, or a sentence of its kind already came without a time to tell.
    bool EndsWith(const Pipeline& pipe, int kind) const;
    // Sentence `kind` joins the epoch (which opens with it when it is the first).
    void Take(const Pipeline& pipe, int kind);
    // The epoch's solution with the epoch's values in place of the stores' of its moment.
    SolutionRecord Completed() const;
};

} // namespace veltrano
