// NTRIP 1.0 and 2.0 request texts.
#include "core/ntrip/ntrip_request.h"

#include "core/text/number_text.h"

#ifndef VELTRANO_VERSION
// A fallback when the build defines no version, so that NtripUserAgent gives "NTRIP Veltrano/0".
#define VELTRANO_VERSION "0"
#endif

namespace veltrano {

namespace {

bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes above 0x7F are not control bytes here and pass.
    return u < 0x20 || u == 0x7F;
}

bool HasControl(std::string_view text) {
    for (const char c : text)
        if (IsControl(c)) return true;
    return false;
}

bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsHex(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9');
}

} // namespace

std::string CheckNtripHost(std::string_view host) {
    if (host.empty()) return "the caster's host name is empty";
    if (host.size() > 253) return "the caster's host name is too long";
    // A bracketed host is checked only for hex digits, ':' and '.' between the brackets. "[::1]"
    // passes, while "[]" fails on its size.
    if (host.front() == '[') { // an IPv6 address
        if (host.size() < 3 || host.back() != ']') return "the caster's IPv6 address lacks its ']'";
        for (const char c : host.substr(1, host.size() - 2))
            if (!IsHex(c) && c != ':' && c != '.') return "the caster's IPv6 address is malformed";
        return {};
    }
    // Other hosts may hold only letters, digits, '.' and '-'. This also keeps out ':', '/', '@'
    // and every control byte.
    for (const char c : host)
        if (!IsAlnum(c) && c != '.' && c != '-')
            return "the caster's host name may hold only letters, digits, '.' and '-'";
    return {};
}

// An empty mountpoint passes, since it stands for the sourcetable.
std::string CheckNtripMountpoint(std::string_view mountpoint) {
    if (mountpoint.size() > 100) return "the mountpoint is too long";
    for (const char c : mountpoint) {
        const auto u = static_cast<unsigned char>(c);
        // A space, '/', '?', '#' or '%' would change the request's target; bytes past ASCII
        // would need an encoding casters do not agree on.
        if (u <= 0x20 || u >= 0x7F || c == '/' || c == '?' || c == '#' || c == '%')
            return "the mountpoint may hold only printable ASCII without space, '/', '?', "
                   "'#' or '%'";
    }
    return {};
}

std::string CheckNtripUser(std::string_view user) {
    if (user.size() > 256) return "the user name is too long";
    if (HasControl(user)) return "the user name holds a control character";
    // Basic credentials are "user:password" split at the first ':', so a ':' is refused in the
    // user but allowed in the password.
    if (user.find(':') != std::string_view::npos) return "the user name may not hold ':'";
    return {};
}

std::string CheckNtripPassword(std::string_view password) {
    if (password.size() > 256) return "the password is too long";
    if (HasControl(password)) return "the password holds a control character";
    return {};
}

std::string NtripUserAgent() {
    return "NTRIP Veltrano/" VELTRANO_VERSION;
}

// Standard base64 with '=' padding, where each 3 bytes become 4 digits. The reserve is the exact
// output length. Worked example: "Ma" is 0x4D6100, whose 6-bit groups 19, 22 and 4 give "TWE", and
// one '=' pads it to "TWE=".
std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                           (uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                           uint32_t{static_cast<unsigned char>(bytes[i + 2])};
        for (int shift = 18; shift >= 0; shift -= 6)
            out.push_back(kDigits[(v >> shift) & 0x3F]);
    }
    // `rest` is 0, 1 or 2. One byte left gives two digits and "==", two bytes give three digits
    // and "=".
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
        if (rest == 2) v |= uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
        out.push_back(kDigits[(v >> 18) & 0x3F]);
        out.push_back(kDigits[(v >> 12) & 0x3F]);
        out.push_back(rest == 2 ? kDigits[(v >> 6) & 0x3F] : '=');
        out.push_back('=');
    }
    return out;
}

// Every field is checked before any text is built, so no CR LF can reach the request. The first
// failing check wins, in the order host, mountpoint, user, password.
std::optional<std::string> BuildNtripRequest(const NtripRequestFields& f, std::string& error) {
    for (const std::string& e : {CheckNtripHost(f.Host), CheckNtripMountpoint(f.Mountpoint),
                                 CheckNtripUser(f.User), CheckNtripPassword(f.Password)}) {
        if (!e.empty()) {
            error = e;
            return std::nullopt;
        }
    }
    if (f.Port == 0) {
        error = "the caster's port is 0";
        return std::nullopt;
    }
    const bool v2 = f.Version == NtripVersion::V2;
    // An empty mountpoint gives "GET / ", the sourcetable's target.
    std::string r = "GET /" + f.Mountpoint + (v2 ? " HTTP/1.1\r\n" : " HTTP/1.0\r\n");
    if (v2) {
        r += "Host: " + f.Host;
        // Port 80 is the HTTP default, so Host leaves it out. The NTRIP default is written, as in
        // "Host: <host>:2101".
        if (f.Port != 80) {
            r += ':';
            AppendInt(r, f.Port);
        }
        r += "\r\nNtrip-Version: Ntrip/2.0\r\n";
    }
    r += "User-Agent: " + NtripUserAgent() + "\r\n";
    // Only 2.0 gets Host, Ntrip-Version and Connection. A user that is not empty always brings
    // Authorization, even with an empty password.
    if (!f.User.empty()) r += "Authorization: Basic " + Base64(f.User + ':' + f.Password) + "\r\n";
    if (v2) r += "Connection: close\r\n";
    r += "\r\n";
    return r;
}

std::optional<std::string> BuildSourcetableRequest(const NtripRequestFields& fields,
                                                   std::string& error) {
    // Works on a copy, so the caller's mountpoint stays as it was.
    NtripRequestFields f = fields;
    f.Mountpoint.clear();
    return BuildNtripRequest(f, error);
}

} // namespace veltrano
