// The newest position of each protocol as the scatter plot takes it: place, the colour code of
// the interactive map point, course and speed for the arrows and, from GGA, the fix quality
// that colours the marker.
#pragma once

#include <cstdint>
#include <optional>

#include "core/protocols/binr2_records.h"
#include "core/protocols/binr_records.h"

namespace veltrano {

class NmeaReader;

struct PlotPosition {
    double Latitude = 0;       // rad
    double Longitude = 0;      // rad
    double Height = 0;         // m
    int32_t MapColourCode = 0; // BINR/BINR2: 1 fresh solution, else 0; NMEA: GGA quality
    // Only what the ticked arrow boxes ask for is taken; the plot keeps its old values else.
    std::optional<float> Course; // degrees 0 ... 360
    std::optional<float> Speed;  // m/s from BINR and BINR2, km/h from NMEA
    // Only a GGA-sourced NMEA position sets it; other sources keep the last one.
    std::optional<int32_t> FixQuality;
};

PlotPosition BinrPlotPosition(const BinrPvt& pvt, bool course, bool speed);
PlotPosition Binr2PlotPosition(const Binr2Pvt& pvt, bool course, bool speed);
// The sentence is chosen by the reader's position source: GNS (10, or Auto with a GNS seen),
// else GGA (2, or Auto with a GGA seen), else RMC, whose height is 0.
PlotPosition NmeaPlotPosition(const NmeaReader& reader, bool course, bool speed);

// Course over ground of a velocity, degrees 0 ... 360 clockwise from north; 0 when at rest.
float CourseOfVelocity(float north, float east);

} // namespace veltrano
