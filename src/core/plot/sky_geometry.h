// Sky view over the plot: where a satellite disc goes (zenith at the centre, the horizon on the
// outer circle, north up), how its number is written, and the colours of the systems and of
// their check boxes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/plot/plot_geometry.h"

namespace veltrano {

// The five system check boxes of the sky view, in their panel order.
enum class SkySystemBox { Gps, Gln, Sbas, Gll, Bds };
inline constexpr int kSkySystemBoxCount = 5;

struct SkySystemStyle {
    SkySystemBox Box;
    Rgb Bright; // strong signal; also the box colour while the sky view is on
    Rgb Dim;    // weak signal; also the box colour while it is off
};

// Style of a system code; std::nullopt for codes that are not drawn (0 and unknown ones).
std::optional<SkySystemStyle> SkySystemStyleOf(uint8_t systemCode);

// Background of a system check box: bright while the sky view is on, dim while it is off.
Rgb SkyBoxColour(SkySystemBox box, bool skyViewOn);

// Centre of a satellite's disc for elevation and azimuth in degrees.
PlotPixel SkyPosition(int32_t elevation, int32_t azimuth);

// The number written on a disc and its left edge relative to the disc centre.
struct SkyLabel {
    std::string Text;
    int OffsetX = 0;
};
SkyLabel SkyLabelOf(uint8_t systemCode, uint8_t number);

inline constexpr int kSkyDiscRadius = 12; // pixels, the disc's bounding box is 25 x 25
inline constexpr int kSkyLabelTop = -7;   // the number's top relative to the disc centre
inline constexpr int kSkyBrightSnr = 10;  // dB-Hz above which a satellite is drawn bright

} // namespace veltrano
