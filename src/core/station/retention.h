// Retention of a field station's files: whole days past their keeping, then the oldest files
// while the disk is below its free space; only files of the station's own list, never one
// being written.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltrano {

// A file the station wrote: its path below the station's folder ("YYYY/MM/DD/NAME_..."), and
// its size now.
struct KeptFile {
    std::string Path;
    uint64_t Bytes = 0;
};

struct RetentionLimits {
    std::optional<int> KeepDays;          // day folders older than this many days go
    std::optional<uint64_t> MinFreeBytes; // the oldest files go while the disk has less free
};

struct RetentionChoice {
    std::vector<std::string> Delete; // oldest first
    // The free space reached the limit (or none is set); false: even without every file that
    // may go, the disk stays below it.
    bool Enough = true;
};

// The UTC day number (days since 1970) of a path's YYYY/MM/DD folders; nothing for another
// path.
std::optional<int64_t> KeptFileDay(const std::string& path);

// `files` oldest first; `freeBytes` on the disk now; `today`: the UTC day number now;
// `writing`: paths not to touch.
RetentionChoice ChooseDeletions(const std::vector<KeptFile>& files, const RetentionLimits& limits,
                                uint64_t freeBytes, int64_t today,
                                const std::set<std::string>& writing);

} // namespace veltrano
