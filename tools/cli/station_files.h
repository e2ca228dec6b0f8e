// StationFiles: the list of the files a station wrote, kept in its folder so that a restart
// still knows them, and what retention and the page do with it: delete the old ones, show
// and hand out today's.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/station/retention.h"
#include "core/station/station_state.h"

namespace veltrano::cli {

// The list's name in the station's folder.
inline constexpr const char* kStationFileList = ".veltrano-station-files";

class StationFiles {
public:
    explicit StationFiles(std::string dir);

    // Reads the list (none yet: empty); false with a sentence saying why.
    bool Load(std::string& error);
    // A file the station begins to write (a path as the run names it); false when the list
    // cannot be written.
    bool Add(const std::string& path, std::string& error);
    // Deletes what retention chooses (not the `writing` paths); `deleted` gets their paths.
    // False when the disk stays below --min-free even so, or the list cannot be written.
    bool Keep(const RetentionLimits& limits, int64_t today, const std::set<std::string>& writing,
              std::vector<std::string>& deleted, std::string& error);
    // Free bytes on the folder's disk; nothing when it cannot be told.
    std::optional<uint64_t> FreeBytes() const;
    // The listed files of UTC day `day` that exist, with their sizes, oldest first.
    std::vector<StationFile> OfDay(int64_t day) const;
    // The full path of a listed file that exists (`name` below the folder, as OfDay gives it).
    std::optional<std::string> Find(const std::string& name) const;
    // A path as the run names it, below the folder ("YYYY/MM/DD/NAME_...").
    std::string Below(const std::string& path) const;

private:
    bool Save(std::string& error) const;

    std::string Dir;
    std::vector<std::string> Names; // below Dir, oldest first
};

} // namespace veltrano::cli
