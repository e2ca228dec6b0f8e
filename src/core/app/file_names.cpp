// Names of the files the program plays, records and generates.
#include "core/app/file_names.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace veltrano {

namespace {
constexpr size_t kStampLength = 16;      // "_YYYYMMDD_hhmmss"
constexpr size_t kStampPrefixLength = 3; // "_" and the century digits
} // namespace

std::optional<ProtocolKind> ProtocolFromFileName(std::string_view bareName) {
    // Tried in this order, so a name holding both ".b2" and ".nme" is NMEA.
    static constexpr std::array<std::pair<std::string_view, ProtocolKind>, 6> kRules{{
        {".nme", kProtocolNmea},
        {".NME", kProtocolNmea},
        {".b2", kProtocolBinr2},
        {".B2", kProtocolBinr2},
        {".dat", kProtocolBinr},
        {".DAT", kProtocolBinr},
    }};
    for (const auto& [pattern, protocol] : kRules) {
        if (bareName.find(pattern) != std::string_view::npos) return protocol;
    }
    return std::nullopt;
}

std::string GeneratedNmeaFileName(std::string_view name) {
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) return std::string(name) + ".nme";
    return std::string(name.substr(0, dot + 1)) + "nme";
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
    size_t dot = result.find('.');
    if (dot != std::string::npos && dot >= kStampLength &&
        std::string_view(result).substr(dot - kStampLength, kStampPrefixLength) ==
            newStamp.substr(0, kStampPrefixLength)) {
        result.erase(dot - kStampLength, kStampLength);
        dot = result.find('.');
    }
    result.insert(dot == std::string::npos ? 0 : dot, newStamp);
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
