// SolutionStatistic: the statistic panel's filters, counters, mean position and RMS values,
// fed with the solutions of the three protocols, and the texts its labels show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/app/protocol_kind.h"
#include "core/geo/position_statistics.h"
#include "core/panels/statistic_filter.h"

namespace veltrano {

class BinrDecoder;
class Binr2Decoder;
class NmeaReader;
class UsedPoints;

// The labels of the panel, UTF-8.
struct StatisticTexts {
    std::string Lat, Lon, Alt, Rms2D, RmsH, RmsV, N, Nall, Nanom, Freq;
    bool operator==(const StatisticTexts&) const = default;
};

// A solution taken into the statistic, for the scatter plot.
struct AcceptedSolution {
    ProtocolKind Protocol = kProtocolNmea;
    double Latitude = 0;   // rad
    double Longitude = 0;  // rad
    double Height = 0;     // m; 0 when HasHeight is false
    bool HasHeight = true; // false for an RMC position, which carries none
    int Type = 0;          // NMEA solution type; 1 (valid) for the binary protocols
    // What the filters compared and the speeds folded in, for those who keep the solution
    // (export, report).
    double Hdop = 0;
    double Vdop = 0;
    float Speed = 0;     // m/s, horizontal
    float VertSpeed = 0; // m/s
    bool TwoD = false;   // a 2D (or 1D) fix
};

struct StatisticUpdate {
    std::optional<AcceptedSolution> Accepted;
    bool PointCounted = false; // NMEA: the used points counters changed
};

class SolutionStatistic {
public:
    SolutionStatistic();

    // A BinrPvt arrived (reads BinrPvt, BinrDop, BinrPvtStatus and the interval).
    StatisticUpdate UpdateFromBinr(const BinrDecoder& d, PositionStatistics& stats);
    // A Binr2Time arrived (reads Binr2Pvt and the interval).
    StatisticUpdate UpdateFromBinr2(const Binr2Decoder& d, PositionStatistics& stats);
    // The position-source sentence arrived; solutions that pass the filters are counted in
    // `points`, and those of a type it excludes change nothing here.
    StatisticUpdate UpdateFromNmea(const NmeaReader& r, UsedPoints& points,
                                   PositionStatistics& stats);

    // Start of a run: labels and counters to zero, the statistic (and base line mean) reset.
    // The rate text and the mean and RMS fields keep their values.
    void Reset(PositionStatistics& stats);

    StatisticFilter Filter;

    // Every label as it reads now. Built when asked: a fast playback feeds thousands of
    // solutions between two paints, and only the last ones are ever seen.
    const StatisticTexts& Texts() const;
    uint32_t Nall() const { return NallCount; }
    uint32_t Nanom() const { return NanomCount; }

    // Outputs of the last accepted solution.
    double MeanLat = 0;     // rad
    double MeanLon = 0;     // rad
    double MeanHeight = 0;  // m
    double RmsNorth = 0;    // m
    double RmsEast = 0;     // m
    double RmsHeight = 0;   // m
    double Rms2D = 0;       // m
    float RmsSpeed = 0;     // m/s, horizontal
    float RmsVertSpeed = 0; // m/s
    // False until a solution was accepted: the outputs above are then no position.
    bool HasMean = false;

private:
    // Folds the sample in, stores the outputs and sets the display texts; returns N.
    void Accumulate(uint8_t flags, double latitude, double longitude, double height, float speed,
                    float vertSpeed, PositionStatistics& stats);
    void CountSeen(int32_t intervalMs);

    // What the labels show, as numbers; zero after a Reset but for the rate.
    struct Shown {
        double Lat = 0, Lon = 0, Height = 0; // rad, rad, m
        double Rms2D = 0, RmsH = 0, RmsV = 0;
        int N = 0;
        int32_t IntervalMs = 0;
    };
    Shown Values;
    mutable StatisticTexts Labels;
    mutable bool LabelsStale = true;
    uint32_t NallCount = 0;
    uint32_t NanomCount = 0;
};

} // namespace veltrano
