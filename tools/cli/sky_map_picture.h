// The sky map as a picture: a polar view of the sky (north up, elevation rings every 30°) with
// each 5° cell coloured by its mean S/N, obstructed cells hatched grey, and the colour legend.
#pragma once

#include <optional>
#include <string>

class QImage;

namespace veltrano {
class SkyGrid;
}

namespace veltrano::cli {

struct SkyMapView {
    int Band = 1;
    std::optional<int> System; // a StationSystem; none: every system's values together
    std::string Title;         // the picture's caption, e.g. the recording's name
};

// Draws on `image` (square-ish, at least 400 × 440 pixels; drawn to fit its size). Needs a
// QGuiApplication for the texts.
void DrawSkyMap(QImage& image, const SkyGrid& grid, const SkyMapView& view);

} // namespace veltrano::cli
