// The station's file list: one path a line, appended as files begin, written anew (whole,
// through a replacement) when files are deleted.
#include "station_files.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "io/output_file.h"

namespace veltrano::cli {

namespace fs = std::filesystem;

// An empty folder means the current one, as plan.Dir's default does.
StationFiles::StationFiles(std::string dir)
    : Dir(dir.empty() ? std::string(".") : std::move(dir)) {}

bool StationFiles::Load(std::string& error) {
    // Names is emptied first, so a second Load does not double it. A list that is not there, as
    // for a new station, is an empty one and not a failure.
    Names.clear();
    const fs::path list = fs::path(Dir) / kStationFileList;
    std::error_code ec;
    if (!fs::exists(list, ec)) return true;
    std::ifstream in(list);
    if (!in) {
        error = "Cannot read " + list.string() + ": " + std::strerror(errno);
        return false;
    }
    for (std::string line; std::getline(in, line);)
        // Only what this station could have written: a path inside its folder.
        if (KeptFileDay(line) && line.find("..") == std::string::npos) Names.push_back(line);
    return true;
}

std::string StationFiles::Below(const std::string& path) const {
    // Purely lexical, with no disk access: with Dir "st" and the path "st/./A/B" the result is
    // "A/B"; a path outside the folder comes back starting with "..".
    return fs::path(path)
        .lexically_normal()
        .lexically_relative(fs::path(Dir).lexically_normal())
        .generic_string();
}

bool StationFiles::Add(const std::string& path, std::string& error) {
    const std::string name = Below(path);
    // A name already listed, as after a restart that reuses it, is not written twice. The name
    // goes into memory before the write, so it stays there even if the write fails.
    if (std::find(Names.begin(), Names.end(), name) != Names.end()) return true;
    Names.push_back(name);
    const fs::path list = fs::path(Dir) / kStationFileList;
    std::ofstream out(list, std::ios::app);
    out << name << '\n';
    // Flushed at once so the line reaches the file before the recording grows, and a write error
    // shows here.
    out.flush();
    if (!out) {
        error = "Cannot write " + list.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool StationFiles::Save(std::string& error) const {
    std::string text;
    for (const std::string& name : Names)
        text += name + '\n';
    OutputFile out;
    const std::string list = (fs::path(Dir) / kStationFileList).string();
    if (!out.CreateReplacement(list) || !out.Write(text.data(), text.size()) || !out.Close()) {
        error = "Cannot write " + list + ": " + out.ErrorText();
        return false;
    }
    return true;
}

bool StationFiles::Keep(const RetentionLimits& limits, int64_t today,
                        const std::set<std::string>& writing, std::vector<std::string>& deleted,
                        std::string& error) {
    std::vector<KeptFile> files;
    std::set<std::string> busy;
    for (const std::string& path : writing)
        busy.insert(Below(path));
    // A free space that cannot be told counts as 0, so with --min-free set the disk is taken as
    // short and the sizes are read.
    const uint64_t free = FreeBytes().value_or(0);
    // Months of hourly files: their sizes are only looked at when the disk is short.
    const bool short_ = limits.MinFreeBytes && free < *limits.MinFreeBytes;
    for (const std::string& name : Names) {
        std::error_code ec;
        const uintmax_t size = short_ ? fs::file_size(fs::path(Dir) / name, ec) : 0;
        files.push_back({name, ec ? 0 : static_cast<uint64_t>(size)});
    }
    const RetentionChoice choice = ChooseDeletions(files, limits, free, today, busy);
    for (const std::string& name : choice.Delete) {
        std::error_code ec;
        const fs::path path = fs::path(Dir) / name;
        const bool removed = fs::remove(path, ec);
        if (ec) continue; // left in the list: tried again next time
        // A file that was never made (an events file of a recording without events) only
        // leaves the list.
        if (removed) deleted.push_back(path.string());
        // Reached only for a file removed or never made; a file that could not be removed stays
        // listed.
        Names.erase(std::find(Names.begin(), Names.end(), name));
        // The day folder goes with its last file; a folder holding anything else stays.
        for (fs::path folder = path.parent_path();
             folder != fs::path(Dir) && folder.has_relative_path(); folder = folder.parent_path()) {
            // Walks up from the file's folder, removing each emptied one, until Dir: the day
            // folder goes when empty, then the month, then the year; the first folder that holds
            // anything, or any error, stops the walk.
            if (!fs::is_empty(folder, ec) || ec || !fs::remove(folder, ec)) break;
        }
    }
    // The list is saved only when something was chosen; a failed save fails Keep even when the
    // space was enough.
    if (!choice.Delete.empty() && !Save(error)) return false;
    if (!choice.Enough) {
        error = "The disk of " + Dir +
                " has less than the free space --min-free asks for, even "
                "without the station's older files; free some space or lower --min-free";
        return false;
    }
    return true;
}

std::optional<uint64_t> StationFiles::FreeBytes() const {
    struct statvfs info {};
    if (statvfs(Dir.c_str(), &info) != 0) return std::nullopt;
    // Blocks free to unprivileged users times the fragment size, the usual statvfs measure of free
    // space.
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

std::vector<StationFile> StationFiles::OfDay(int64_t day) const {
    std::vector<StationFile> files;
    for (const std::string& name : Names) {
        // Files that are gone are skipped, and the list's order is kept.
        if (KeptFileDay(name) != day) continue;
        std::error_code ec;
        const uintmax_t size = fs::file_size(fs::path(Dir) / name, ec);
        if (!ec) files.push_back({name, static_cast<uint64_t>(size)});
    }
    return files;
}

std::optional<std::string> StationFiles::Find(const std::string& name) const {
    // Only an exact listed name is handed out, so any other name, such as one with "..", gets
    // nothing; the file must also exist and be a regular file.
    if (std::find(Names.begin(), Names.end(), name) == Names.end()) return std::nullopt;
    const fs::path path = fs::path(Dir) / name;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return path.string();
}

} // namespace veltrano::cli
