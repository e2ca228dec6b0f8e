// Names of the files the program plays, records and generates.
#include "core/app/file_names.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace veltrano {

namespace {
constexpr size_t kStampLength = 16;      // "_YYYYMMDD_hhmmss"
constexpr size_t kStampPrefixLength = 3; // "_" and the century digits

// Where the extension of the path's file name begins: its first dot after any leading dots (a
// hidden file's own), or the end when it has none. Dots in the folders never count.
size_t ExtensionStart(std::string_view path) {
    const size_t slash = path.rfind('/');
    size_t name = slash == std::string_view::npos ? 0 : slash + 1;
    while (name < path.size() && path[name] == '.')
        ++name;
    return std::min(path.find('.', name), path.size());
}
} // namespace

std::optional<ProtocolKind> ProtocolFromFileName(std::string_view bareName) {
    // Tried in this order, so a name holding both ".b2" and ".nme" is NMEA.
    static constexpr std::array<std::pair<std::string_view, ProtocolKind>, 8> kRules{{
        {".nme", kProtocolNmea},
        {".NME", kProtocolNmea},
        {".b2", kProtocolBinr2},
        {".B2", kProtocolBinr2},
        {".dat", kProtocolBinr},
        {".DAT", kProtocolBinr},
        {".rtcm3", kProtocolRtcm3},
        {".RTCM3", kProtocolRtcm3},
    }};
    for (const auto& [pattern, protocol] : kRules) {
        if (bareName.find(pattern) != std::string_view::npos) return protocol;
    }
    return std::nullopt;
}

std::string GeneratedNmeaFileName(std::string_view name) {
    const size_t dot = ExtensionStart(name);
    return std::string(name.substr(0, dot)) + ".nme";
}

std::string StampRecordFileName(std::string_view name, const std::tm& now) {
    // Widened and sized so that no field value can overflow; real dates give 16 characters.
    char stamp[128];
    std::snprintf(stamp, sizeof stamp, "_%04lld%02lld%02d_%02d%02d%02d",
                  static_cast<long long>(now.tm_year) + 1900,
                  static_cast<long long>(now.tm_mon) + 1, now.tm_mday, now.tm_hour, now.tm_min,
                  now.tm_sec);
    const std::string_view newStamp = stamp;

    std::string result(name);
    size_t at = ExtensionStart(result);
    const size_t nameStart = result.rfind('/') == std::string::npos ? 0 : result.rfind('/') + 1;
    if (at >= nameStart + kStampLength &&
        std::string_view(result).substr(at - kStampLength, kStampPrefixLength) ==
            newStamp.substr(0, kStampPrefixLength)) {
        result.erase(at - kStampLength, kStampLength);
        at -= kStampLength;
    }
    result.insert(at, newStamp);
    return result;
}

std::string NmeaFileNameBeside(std::string_view source) {
    std::string name = GeneratedNmeaFileName(source);
    std::error_code error;
    const bool same = name == source || std::filesystem::equivalent(name, source, error);
    if (!same) return name;
    const size_t dot = name.rfind('.');
    name.insert(dot == std::string::npos ? name.size() : dot, "_nmea");
    return name;
}

} // namespace veltrano
