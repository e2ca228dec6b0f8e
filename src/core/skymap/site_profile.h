// The site profile: a sky grid's S/N cells and obstructed cells as a JSON file, so that a later
// run (the S/N-drop detector's baseline) starts from what this site is known to show.
//   {"version":1,"cell_deg":5,"cells":[{"system":"gps","band":1,"az":0,"el":5,"mean":45.2,
//    "min":40.0,"count":123},...],"blocked":[{"az":90,"el":15},...]}
// az and el are a cell's lower corner in degrees.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/skymap/sky_grid.h"

namespace veltrano {

std::string SiteProfileText(const SkyGrid& grid);

// The grid of a profile's text; nullopt with a reason that names the file's fault and what to
// do in `error`. `settings` are the grid's own (the mask is not part of the file).
std::optional<SkyGrid> ReadSiteProfile(std::string_view text, std::string& error,
                                       SkyGridSettings settings = {});
// The same from the file at `path` (a regular file of at most 16 MiB); the error names the
// path.
std::optional<SkyGrid> LoadSiteProfile(const std::string& path, std::string& error,
                                       SkyGridSettings settings = {});

} // namespace veltrano
