// Static map URL: the request text for the plot's map background.
#include "core/plot/static_map_url.h"
#include "core/geo/units.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace veltrano {

namespace {

// Appended straight after the authority; HostOfAuthority admits no '/', '?' or '@', so the setting
// cannot alter this path.
constexpr std::string_view kPath = "/maps/api/staticmap";

// ASCII-only lowering, independent of the C locale; bytes from 0x80 up pass unchanged and so never
// match a letter.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f');
}

// Only ASCII letters, digits, '.' and '-' are allowed, so '@', '/', '?', '#' or a blank anywhere
// make the authority fail.
bool IsNameChar(char c) {
    return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'z') || c == '.' || c == '-';
}

bool ValidPort(std::string_view port) {
    // More than five characters are refused before summing, so the value stays at most 99999 and
    // cannot overflow; "0" and "65536" then fail the range check.
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (char c : port) {
        if (!IsDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// The host part of "host[:port]" or "[v6][:port]", or nullopt when the authority is anything
// else (user info, path, query, spaces ...).
std::optional<std::string_view> HostOfAuthority(std::string_view authority) {
    std::string_view host;
    std::string_view rest;
    // For example, "[::1]:8080" gives host "::1" and rest ":8080"; "[]" (close at 1) and a missing
    // ']' fail.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return std::nullopt;
        host = authority.substr(1, close - 1);
        for (char c : host)
            if (!IsHexDigit(c) && c != ':' && c != '.') return std::nullopt;
        rest = authority.substr(close + 1);
    } else {
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (host.empty()) return std::nullopt;
        for (char c : host)
            if (!IsNameChar(c)) return std::nullopt;
        // rest keeps its colon so that the shared check below sees ":port"; "a:b:c" gives rest
        // ":b:c", which ValidPort refuses.
        rest = colon == std::string_view::npos ? std::string_view{} : authority.substr(colon);
    }
    // After the host, only nothing or a valid ":port" is accepted; "[::1]x" and "host:" both fail.
    if (!rest.empty() && (rest.front() != ':' || !ValidPort(rest.substr(1)))) return std::nullopt;
    return host;
}

void AppendDegrees(std::string& out, double radians) {
    char buffer[64];
    const double degrees = radians * 180.0 / kPi;
    // to_chars ignores the locale, so the decimal mark is always '.'; 0.5 rad becomes "28.647890".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

} // namespace

bool IsLoopbackHost(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return host == "127.0.0.1" || host == "::1" || EqualsNoCase(host, "localhost");
}

std::string PercentEncode(std::string_view text) {
    // Each byte is split into its high and low nibble: a space (0x20) becomes "%20" and a UTF-8
    // byte 0xC3 becomes "%C3".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'z') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string StaticMapUrl(std::string_view hostSetting, double refLatitudeRad,
                         double refLongitudeRad, int zoom, std::string_view apiKey) {
    // A NaN or infinite coordinate would print as text that is not a number in the center field,
    // so no request is built.
    if (!std::isfinite(refLatitudeRad) || !std::isfinite(refLongitudeRad)) return {};
    // Only blanks and tabs at the two ends are trimmed; one inside the setting makes
    // HostOfAuthority fail.
    while (!hostSetting.empty() && (hostSetting.front() == ' ' || hostSetting.front() == '\t'))
        hostSetting.remove_prefix(1);
    while (!hostSetting.empty() && (hostSetting.back() == ' ' || hostSetting.back() == '\t'))
        hostSetting.remove_suffix(1);

    bool plainHttp = false;
    // The scheme prefix is matched in any case; with neither prefix the whole text is taken as the
    // authority and https is used.
    if (StartsWithNoCase(hostSetting, "https://")) {
        hostSetting.remove_prefix(8);
    } else if (StartsWithNoCase(hostSetting, "http://")) {
        hostSetting.remove_prefix(7);
        plainHttp = true;
    }
    // Only one trailing slash is dropped: "host//" leaves "host/", which the host check refuses.
    if (!hostSetting.empty() && hostSetting.back() == '/') hostSetting.remove_suffix(1);
    const std::optional<std::string_view> host = HostOfAuthority(hostSetting);
    if (!host) return {};
    // The key is in the query, so only a server on this machine may be asked in clear.
    if (plainHttp && !IsLoopbackHost(*host)) plainHttp = false;

    std::string url = plainHttp ? "http://" : "https://";
    // The checked authority goes in with its port, not only the host part.
    url += hostSetting;
    url += kPath;
    url += "?center=";
    AppendDegrees(url, refLatitudeRad);
    url += ',';
    AppendDegrees(url, refLongitudeRad);
    url += "&zoom=";
    url += std::to_string(zoom);
    url += "&size=307x307&format=jpg&maptype=roadmap&key=";
    url += PercentEncode(apiKey);
    return url;
}

} // namespace veltrano
