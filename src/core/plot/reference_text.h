// The reference point's three edit texts beside the plot: how the point is written into them,
// how a typed text is checked and read back, and the move of the point to a clicked pixel.
// Texts are UTF-8; the degree sign counts as one character wherever a rule names an index.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/plot/reference_point.h"

namespace veltrano {

// "%02d°%09.6lf%c" (N/S) and "%03d°%09.6lf%c" (E/W). The minutes are rounded to six decimals
// first and a full 60 carries into the degrees, so the text always reads back as valid.
std::string ReferenceLatitudeText(double latitudeRad);
std::string ReferenceLongitudeText(double longitudeRad);
// "%+09.3lf".
std::string ReferenceHeightText(double heightMetres);

// Radians of a latitude edit text, or std::nullopt when the edit is to turn red: a blank
// (unfilled position) before the last character other than at the degree sign, a last
// character other than 'N' or 'S', minutes outside 0 ... 59.999999, more than 90 degrees, or
// 90 degrees with minutes. The minutes are read from the tenth character before the end.
std::optional<double> ParseReferenceLatitude(std::string_view text);
// The same for longitude: degree sign at index 3, 'E' or 'W', limit 180.
std::optional<double> ParseReferenceLongitude(std::string_view text);
// The number at the start of the height text, blanks left out; 0 when there is none.
double ParseReferenceHeight(std::string_view text);

// The reference moved to the pixel (clickX, clickY) of the picture, on the sphere, the
// longitude wrapped into (-pi, pi]. The latitude is not limited.
ReferencePoint MoveReferenceToPixel(const ReferencePoint& ref, int clickX, int clickY,
                                    double spanMetres);

} // namespace veltrano
