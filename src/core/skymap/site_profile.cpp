// Writing and reading site profiles.
#include "core/skymap/site_profile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/text/json_value.h"
#include "core/text/number_text.h"

namespace veltrano {

namespace {

// Written into every profile and the only version ReadSiteProfile accepts; a file of any other
// version is refused, not read as best it can be.
constexpr int kProfileVersion = 1;
// Far above the largest grid (every cell of every system and band is some 1.3 MB).
constexpr std::uintmax_t kMaxProfileBytes = 16u << 20;
// Appended to the parse errors about the file's content, so each message also says how to make the
// profile again.
constexpr const char* kRemake = "; make it again with veltrano-cli skymap FILE -o profile.json";

// A whole number within [low, high] on a multiple of `step`, from member `key` of `item`.
std::optional<int> WholeMember(const JsonValue& item, const char* key, int low, int high,
                               int step) {
    // Rejects a missing member, a non-number, a fraction, a value outside [low, high] and one off
    // the step; e.g. with step 5 and high 355, "az" 12.5, 357 and 360 all fail. The range is
    // checked before the cast to int, so the cast only ever sees values within [low, high].
    const JsonValue* v = item.Find(key);
    if (!v || v->Type != JsonValue::Kind::Number) return std::nullopt;
    const double n = v->Number;
    if (n != std::floor(n) || n < low || n > high) return std::nullopt;
    const int whole = static_cast<int>(n);
    if (whole % step != 0) return std::nullopt;
    return whole;
}

std::optional<double> SnrMember(const JsonValue& item, const char* key) {
    const JsonValue* v = item.Find(key);
    if (!v || v->Type != JsonValue::Kind::Number || !std::isfinite(v->Number) || v->Number < 0 ||
        v->Number > 99)
        return std::nullopt;
    return v->Number;
}

} // namespace

// Only cells with S/N values appear, because grid.Cells() leaves out empty ones; mean and min keep
// two decimals.
std::string SiteProfileText(const SkyGrid& grid) {
    std::string text = "{\"version\":" + std::to_string(kProfileVersion) +
                       ",\"cell_deg\":" + std::to_string(kSkyCellDeg) + ",\"cells\":[";
    bool first = true;
    for (const SkyCell& c : grid.Cells()) {
        // The first item gets only a newline and each later one a comma and newline, so the list
        // never ends in a stray comma.
        text += first ? "\n" : ",\n";
        first = false;
        text += R"({"system":")" + std::string(StationSystemLabel(c.System)) + R"(","band":)" +
                std::to_string(c.Band) + ",\"az\":" + std::to_string(c.AzimuthDeg) +
                ",\"el\":" + std::to_string(c.ElevationDeg) + ",\"mean\":" + FixedText(c.Mean, 2) +
                ",\"min\":" + FixedText(c.Min, 2) + ",\"count\":" + std::to_string(c.Count) + "}";
    }
    text += "],\"blocked\":[";
    first = true;
    // Every cell is probed at its lower corner. Blocked covers both cells a loaded profile marked
    // and cells judged obstructed from sightings, so the judged ones are saved as explicit marks.
    for (int e = 0; e < kSkyElevationCells; ++e)
        for (int a = 0; a < kSkyAzimuthCells; ++a) {
            const int az = a * kSkyCellDeg;
            const int el = e * kSkyCellDeg;
            if (!grid.Blocked(az, el)) continue;
            text += first ? "\n" : ",\n";
            first = false;
            text += "{\"az\":" + std::to_string(az) + ",\"el\":" + std::to_string(el) + "}";
        }
    text += "]}\n";
    return text;
}

// Checks run in order: broken JSON, not an object, version, cell_deg, the cells list, each cell,
// then the optional blocked list. The first failure sets `error` and discards the grid built so
// far.
std::optional<SkyGrid> ReadSiteProfile(std::string_view text, std::string& error,
                                       SkyGridSettings settings) {
    std::string why;
    const std::optional<JsonValue> doc = ParseJson(text, why);
    if (!doc) {
        error = "not a site profile: the JSON is broken (" + why + ")" + kRemake;
        return std::nullopt;
    }
    if (doc->Type != JsonValue::Kind::Object) {
        error = std::string("not a site profile: the file is not a JSON object") + kRemake;
        return std::nullopt;
    }
    const JsonValue* version = doc->Find("version");
    if (!version || version->Type != JsonValue::Kind::Number) {
        error = std::string("not a site profile: no \"version\"") + kRemake;
        return std::nullopt;
    }
    // Compared as a double, so 1.0 is accepted as version 1.
    if (version->Number != kProfileVersion) {
        error = "a site profile of version " + FixedText(version->Number, 0) +
                ", which this program does not read (it reads version 1)" + kRemake;
        return std::nullopt;
    }
    const JsonValue* cellDeg = doc->Find("cell_deg");
    if (!cellDeg || cellDeg->Type != JsonValue::Kind::Number || cellDeg->Number != kSkyCellDeg) {
        error = std::string("the site profile's \"cell_deg\" must be 5") + kRemake;
        return std::nullopt;
    }
    const JsonValue* cells = doc->Find("cells");
    if (!cells || cells->Type != JsonValue::Kind::Array) {
        error = std::string("the site profile has no \"cells\" list") + kRemake;
        return std::nullopt;
    }
    SkyGrid grid(settings);
    for (size_t i = 0; i < cells->Items.size(); ++i) {
        const JsonValue& item = cells->Items[i];
        // Cells are counted from 1 in messages.
        const std::string at = "cell " + std::to_string(i + 1) + " of the site profile ";
        const JsonValue* system = item.Find("system");
        // A "system" that is not a string fails just like an unknown label.
        const std::optional<int> systemIndex = system && system->Type == JsonValue::Kind::String
                                                   ? StationSystemOfLabel(system->Text)
                                                   : std::nullopt;
        if (!systemIndex) {
            error = at + "has no known \"system\" (gps, glonass, galileo, beidou, sbas)" + kRemake;
            return std::nullopt;
        }
        const auto band = WholeMember(item, "band", 1, kSkyBands, 1);
        const auto az = WholeMember(item, "az", 0, 360 - kSkyCellDeg, kSkyCellDeg);
        const auto el = WholeMember(item, "el", 0, 90 - kSkyCellDeg, kSkyCellDeg);
        // The upper bound keeps the count within int, the return type, and within the uint32_t it
        // becomes.
        const auto count = WholeMember(item, "count", 1, 1 << 30, 1);
        const auto mean = SnrMember(item, "mean");
        const auto min = SnrMember(item, "min");
        if (!band || !az || !el) {
            error = at + "needs \"band\" 1 or 2 and \"az\" 0..355, \"el\" 0..85 on the 5° grid" +
                    kRemake;
            return std::nullopt;
        }
        // The 1e-6 allowance keeps a min equal to the mean from failing on binary rounding of the
        // decimals parsed back.
        if (!count || !mean || !min || *min > *mean + 1e-6) {
            error = at + R"(needs "count" of at least 1 and S/N "mean" and "min" in )" +
                    "0..99 dB-Hz, min not above mean" + kRemake;
            return std::nullopt;
        }
        // AddCell merges into what the cell already holds, so two entries for the same system,
        // band and cell add up instead of the later one replacing the earlier.
        grid.AddCell({*systemIndex, *band, *az, *el, static_cast<uint32_t>(*count), *mean, *min});
    }
    // A missing "blocked" is accepted; a present one must be an array.
    if (const JsonValue* blocked = doc->Find("blocked")) {
        if (blocked->Type != JsonValue::Kind::Array) {
            error = std::string("the site profile's \"blocked\" is not a list") + kRemake;
            return std::nullopt;
        }
        for (const JsonValue& item : blocked->Items) {
            const auto az = WholeMember(item, "az", 0, 360 - kSkyCellDeg, kSkyCellDeg);
            const auto el = WholeMember(item, "el", 0, 90 - kSkyCellDeg, kSkyCellDeg);
            if (!az || !el) {
                error = std::string("a blocked cell of the site profile needs \"az\" 0..355 and "
                                    "\"el\" 0..85 on the 5° grid") +
                        kRemake;
                return std::nullopt;
            }
            grid.MarkBlocked(*az, *el);
        }
    }
    return grid;
}

std::optional<SkyGrid> LoadSiteProfile(const std::string& path, std::string& error,
                                       SkyGridSettings settings) {
    std::error_code code;
    const auto status = std::filesystem::status(path, code);
    // A path that does not exist, cannot be checked, or names a directory stops here with the
    // system's message or "not a regular file".
    if (code || !std::filesystem::is_regular_file(status)) {
        error = "cannot read the site profile " + path + ": " +
                (code ? code.message() : std::string("not a regular file"));
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    // The size limit applies only when file_size succeeded; when it fails, reading is still
    // attempted.
    if (!code && size > kMaxProfileBytes) {
        error = "the site profile " + path + " is too big to be one (over 16 MiB)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching end of file after the whole read is success; any other stream failure is reported
    // through errno.
    if (!in.good() && !in.eof()) {
        error = "cannot read the site profile " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::optional<SkyGrid> grid = ReadSiteProfile(text, error, settings);
    // The path is put in front of the content error so the message names the file.
    if (!grid) error = path + ": " + error;
    return grid;
}

} // namespace veltrano
