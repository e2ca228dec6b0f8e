// Parsing of ntrip:// addresses.
#include "core/ntrip/ntrip_url.h"

#include <charconv>

namespace veltrano {

std::optional<NtripUrl> ParseNtripUrl(std::string_view text, std::string& error) {
    constexpr std::string_view kScheme = "ntrip://";
    if (text.substr(0, kScheme.size()) != kScheme) {
        error = "an NTRIP address starts with ntrip://";
        return std::nullopt;
    }
    std::string_view rest = text.substr(kScheme.size());
    NtripUrl url;
    const size_t slash = rest.find('/');
    // With no '/', substr takes the whole rest and the mountpoint stays empty.
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) url.Mountpoint = rest.substr(slash + 1);

    // The last '@' ends the user: user names are often mail addresses.
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view user = authority.substr(0, at);
        // A ':' before the '@' is the user:password form, which is refused.
        if (user.find(':') != std::string_view::npos) {
            error = "give the password on its own, not in the address";
            return std::nullopt;
        }
        url.User = user;
        authority = authority.substr(at + 1);
    }
    // The port's ':' is the last one outside an IPv6 address's brackets.
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    // In "[::1]:2101" the last ']' is at 4 and the last ':' at 5, so the port is "2101". In
    // "[::1]" the last ':' comes before the ']', so there is no port.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        const std::string_view port = authority.substr(colon + 1);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // from_chars refuses a sign and leading blanks, and the `end` test refuses trailing text
        // such as "2101x".
        if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value == 0 ||
            value > 65535) {
            error = "the port must be a number from 1 to 65535";
            return std::nullopt;
        }
        url.Port = static_cast<uint16_t>(value);
        authority = authority.substr(0, colon);
    }
    url.Host = authority;
    for (const std::string& e : {CheckNtripHost(url.Host), CheckNtripUser(url.User),
                                 CheckNtripMountpoint(url.Mountpoint)}) {
        if (!e.empty()) {
            error = e;
            return std::nullopt;
        }
    }
    return url;
}

// Always writes the port, even the default one, and never a password.
std::string NtripUrlText(const NtripUrl& url) {
    std::string text = "ntrip://";
    if (!url.User.empty()) text += url.User + "@";
    return text + url.Host + ":" + std::to_string(url.Port) + "/" + url.Mountpoint;
}

} // namespace veltrano
