// PlotPoint: one position kept by the point base for redrawing the scatter plot.
#pragma once

#include <cstdint>

namespace veltrano {

// No default member values: the ring of up to a million of them is allocated without being
// written, so that its pages are only touched as points arrive. PlotPoint{} is all zeros.
struct PlotPoint {
    double Latitude;  // rad, north positive
    double Longitude; // rad, east positive
    double Height;    // m; kept with the position, not used by the redraw
    // The web map's colour of the point (see MapColourWord), so that a track drawn again from
    // the stored points keeps its colours; the plot's own redraw does not use it.
    int32_t MapColourCode;
    // The web map's line breaks before this point: time went on (or back) between it and the
    // point before; the plot's own redraw does not use it.
    bool AfterGap;
    // An interference or integrity event was open when the point came: the plot rings it.
    bool DuringEvent;

    bool operator==(const PlotPoint&) const = default;
};

} // namespace veltrano
