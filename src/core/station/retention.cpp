// Choosing which of the station's files go: by age first, then by free space.
#include "core/station/retention.h"

#include <charconv>

#include "core/review/utc_time.h"

namespace veltrano {

namespace {

std::optional<int> Number(const std::string& text, size_t at, size_t digits) {
    // A path too short for the field yields nothing instead of a read past its end.
    if (at + digits > text.size()) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + digits, value);
    // from_chars stops at the first non-digit, so a field such as "2a" leaves end short of the
    // field's end and is rejected.
    if (error != std::errc() || end != text.data() + at + digits) return std::nullopt;
    return value;
}

} // namespace

std::optional<int64_t> KeptFileDay(const std::string& path) {
    // "YYYY/MM/DD/..."
    if (path.size() < 11 || path[4] != '/' || path[7] != '/' || path[10] != '/')
        return std::nullopt;
    const auto year = Number(path, 0, 4);
    const auto month = Number(path, 5, 2);
    const auto day = Number(path, 8, 2);
    // If any of the three is missing or out of its range, the path has no day.
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    return DaysFromCivil(*year, *month, *day);
}

RetentionChoice ChooseDeletions(const std::vector<KeptFile>& files, const RetentionLimits& limits,
                                uint64_t freeBytes, int64_t today,
                                const std::set<std::string>& writing) {
    RetentionChoice choice;
    // Marks the first pass's deletions so that the free-space pass cannot take them a second time.
    std::vector<bool> gone(files.size(), false);
    // Grows by each taken file's size, so the free-space pass stops as soon as the disk would
    // reach the limit.
    uint64_t free = freeBytes;
    auto take = [&](size_t i) {
        gone[i] = true;
        choice.Delete.push_back(files[i].Path);
        free += files[i].Bytes;
    };
    if (limits.KeepDays) {
        for (size_t i = 0; i < files.size(); ++i) {
            const std::optional<int64_t> day = KeptFileDay(files[i].Path);
            // With KeepDays 30 and today 20000, a day 19969 goes because 19969 < 19970, while day
            // 19970 stays.
            if (day && *day < today - *limits.KeepDays && !writing.contains(files[i].Path)) take(i);
        }
    }
    if (limits.MinFreeBytes) {
        // Because files come oldest first, this takes from the front until free reaches the limit,
        // skipping files already taken or being written.
        for (size_t i = 0; i < files.size() && free < *limits.MinFreeBytes; ++i)
            if (!gone[i] && !writing.contains(files[i].Path)) take(i);
        // Without MinFreeBytes, Enough keeps its default of true.
        choice.Enough = free >= *limits.MinFreeBytes;
    }
    return choice;
}

} // namespace veltrano
