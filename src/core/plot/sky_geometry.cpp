// Sky view positions, labels and system colours.
#include "core/plot/sky_geometry.h"
#include "core/geo/units.h"

#include <cmath>

#include "core/panels/satellite_entry.h"

namespace veltrano {

namespace {

// Bright is used for a satellite above kSkyBrightSnr and for the box while the sky view is on; Dim
// is used for a weak satellite and for the box while the view is off.
constexpr SkySystemStyle kGps{SkySystemBox::Gps, {0, 0, 255}, {0, 0, 127}};
constexpr SkySystemStyle kGln{SkySystemBox::Gln, {255, 0, 0}, {127, 0, 0}};
constexpr SkySystemStyle kGll{SkySystemBox::Gll, {255, 127, 0}, {127, 63, 0}};
constexpr SkySystemStyle kBds{SkySystemBox::Bds, {127, 0, 127}, {95, 0, 95}};
constexpr SkySystemStyle kSbas{SkySystemBox::Sbas, {0, 127, 0}, {0, 63, 0}};

} // namespace

std::optional<SkySystemStyle> SkySystemStyleOf(uint8_t systemCode) {
    switch (systemCode) {
    case kSystemGps:
        return kGps;
    case kSystemGlonass:
        return kGln;
    case kSystemGalileo:
        return kGll;
    case kSystemBeidou:
        return kBds;
    case kSystemSbas:
    // Q codes share the SBAS colours and box; only their label differs.
    case kSystemQ:
        return kSbas;
    default:
        return std::nullopt;
    }
}

Rgb SkyBoxColour(SkySystemBox box, bool skyViewOn) {
    // The list follows the SkySystemBox panel order; a box value matching no style gives a default
    // Rgb.
    for (const SkySystemStyle& s : {kGps, kGln, kSbas, kGll, kBds}) {
        if (s.Box == box) return skyViewOn ? s.Bright : s.Dim;
    }
    return {};
}

PlotPixel SkyPosition(int32_t elevation, int32_t azimuth) {
    // Integer product and halving first, then the float scale, as the disc rings were laid out.
    const int64_t scaled = (90 - static_cast<int64_t>(elevation)) * kPlotSize / 2;
    // Elevation 90 gives scaled 0 and r 0, the centre; elevation 0 gives r = kPlotSize / 2, the
    // outer circle.
    const float r = static_cast<float>(scaled) * (1.0f / 90.0f);
    // Azimuth 0 gives sin 180° = 0 and cos 180° = -1, so the disc sits straight above the centre
    // (north up); azimuth 90 gives x = kPlotHalf + r, east to the right.
    const double x = std::sin((180.0 - azimuth) * kDegToRad) * r + kPlotHalf;
    const double y = std::cos((azimuth + 180.0) * kDegToRad) * r + kPlotHalf;
    return {TruncatePixel(x), TruncatePixel(y)};
}

SkyLabel SkyLabelOf(uint8_t systemCode, uint8_t number) {
    const std::string digits = std::to_string(number);
    if (systemCode == kSystemSbas) return {digits, -9};
    if (systemCode == kSystemQ) return {"Q" + digits, -9};
    // One-digit numbers start 3 pixels left of the disc centre and two-digit ones 6; SBAS and Q
    // labels always start 9 left, whatever their length.
    return {digits, number >= 10 ? -6 : -3};
}

} // namespace veltrano
