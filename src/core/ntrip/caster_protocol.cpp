// The caster's side of NTRIP: requests read with limits, answers in the client's dialect.
#include "core/ntrip/caster_protocol.h"

#include <cstdio>

#include "core/ntrip/http_head.h"

namespace veltrano {

namespace {

using http::EqualNoCase;
using http::NextLine;
using http::Trim;

// headSize stays 0 when the request line never ended; otherwise it is the count of bytes read so
// far.
CasterRequest Refused(std::string why, size_t headSize = 0) {
    CasterRequest r;
    r.Error = std::move(why);
    r.HeadSize = headSize;
    return r;
}

// Index 0..63 in the standard alphabet. Every other character, '=' included, gives -1, and
// Base64Decode handles '=' itself.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// An STR field: the separator and line ends cannot appear inside one.
std::string Field(std::string_view text) {
    std::string out;
    for (const char c : text)
        out.push_back(c == ';' || c == '\r' || c == '\n' ? ' ' : c);
    return out;
}

} // namespace

// Each group of four characters gives three bytes. A length that is not a multiple of four is
// refused, and empty text decodes to an empty string. '=' counts only in the last group, at
// position 2 or 3, and after one every later character must be '=' too. Example: "TWE=" gives 19,
// 22, 4 and padding 1, so two bytes, "Ma", are kept.
std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++padding;
            } else if (padding > 0 || (v[k] = Base64Value(c)) < 0) {
                return std::nullopt;
            }
        }
        // 24 bits, six from each character. The padding count then drops the low bytes that the
        // padding zeros produced.
        const unsigned triple = (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) |
                                (unsigned(v[2]) << 6) | unsigned(v[3]);
        out.push_back(static_cast<char>(triple >> 16));
        if (padding < 2) out.push_back(static_cast<char>((triple >> 8) & 0xFF));
        if (padding < 1) out.push_back(static_cast<char>(triple & 0xFF));
    }
    return out;
}

// Returns nothing while the head is incomplete and within kMaxCasterRequestHead. A refused request
// comes back with Error set. Otherwise HeadSize is the position after the blank line that ends the
// head.
std::optional<CasterRequest> ParseCasterRequest(std::string_view received) {
    size_t pos = 0;
    std::string_view first;
    if (!NextLine(received, pos, first)) {
        // With no complete line, waiting for more input is allowed only while the input is still
        // within the head limit.
        if (received.size() > kMaxCasterRequestHead) return Refused("request line too long");
        return std::nullopt;
    }
    CasterRequest r;
    // "GET /MOUNT HTTP/1.0" (NTRIP 1.0 clients) or "GET /MOUNT HTTP/1.1" (2.0).
    if (!first.starts_with("GET /")) return Refused("not a GET request", pos);
    // The search starts at index 4, the '/'. "GET /RTCM HTTP/1.1" finds the space at 9, which
    // gives path "RTCM" and protocol "HTTP/1.1".
    const size_t space = first.find(' ', 4);
    if (space == std::string_view::npos) return Refused("malformed request line", pos);
    const std::string_view protocol = first.substr(space + 1);
    if (protocol != "HTTP/1.0" && protocol != "HTTP/1.1")
        return Refused("not an HTTP request", pos);
    // The query string is dropped. "GET / HTTP/1.0" leaves an empty path, which skips the
    // mountpoint check and asks for the sourcetable.
    std::string_view path = first.substr(5, space - 5);
    if (const size_t query = path.find('?'); query != std::string_view::npos)
        path = path.substr(0, query);
    if (!path.empty() && !CheckNtripMountpoint(path).empty())
        return Refused("malformed mountpoint", pos);
    r.Mountpoint = std::string(path);

    for (;;) {
        std::string_view line;
        if (!NextLine(received, pos, line)) {
            if (received.size() > kMaxCasterRequestHead) return Refused("request head too long");
            return std::nullopt;
        }
        // Checked after every complete line as well, so many short lines still end at the head
        // limit.
        if (pos > kMaxCasterRequestHead) return Refused("request head too long");
        if (line.empty()) break;
        const size_t colon = line.find(':');
        // A line without a colon is skipped, not refused.
        if (colon == std::string_view::npos) continue;
        const std::string_view name = Trim(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (EqualNoCase(name, "Ntrip-Version")) {
            // Version stays V1 unless this header says Ntrip/2.0, in any letter case.
            if (EqualNoCase(value, "Ntrip/2.0")) r.Version = NtripVersion::V2;
        } else if (EqualNoCase(name, "Authorization")) {
            // A malformed Authorization is ignored rather than refused, and HasAuthorization stays
            // false for it. A later valid header overwrites an earlier one. The split is at the
            // first colon, so the password may contain colons.
            if (value.size() < 6 || !EqualNoCase(value.substr(0, 6), "Basic ")) continue;
            const std::optional<std::string> pair = Base64Decode(Trim(value.substr(6)));
            if (!pair) continue;
            const size_t split = pair->find(':');
            if (split == std::string::npos) continue;
            r.HasAuthorization = true;
            r.User = pair->substr(0, split);
            r.Password = pair->substr(split + 1);
        }
    }
    r.HeadSize = pos;
    return r;
}

std::string CasterSourcetable(const CasterStream& s) {
    // An unknown place is two empty fields, where 0.00;0.00 would put the base in the Gulf of
    // Guinea, thousands of kilometres from every user. Our table reader takes empty fields as
    // no position (such a stream sorts last, with no distance); gpsd, which reads the table
    // before it asks for the stream, takes the stream all the same.
    char position[64] = ";";
    // Four decimals of degrees. Without a position the buffer keeps ";", the separator between two
    // empty fields.
    if (s.HasPosition)
        std::snprintf(position, sizeof position, "%.4f;%.4f", s.Latitude, s.Longitude);
    // STR;mountpoint;identifier;format;format-details;carrier;nav-system;network;country;
    // latitude;longitude;nmea;solution;generator;compression;authentication;fee;bitrate;misc
    std::string table = "STR;" + Field(s.Mountpoint) + ";" + Field(s.Identifier) + ";" +
                        Field(s.Format) + ";" + Field(s.FormatDetails) + ";0;GNSS;Veltrano;;" +
                        position + ";0;0;Veltrano;none;" + (s.Authentication ? "B" : "N") +
                        ";N;0;\r\n";
    table += "ENDSOURCETABLE\r\n";
    return table;
}

// Every answer except the 1.0 stream carries the common lines: the 2.0 version header when v2,
// then Server with NtripUserAgent().
std::string CasterAnswerHead(CasterAnswer answer, NtripVersion version, size_t bodyBytes,
                             std::string_view mountpoint) {
    const bool v2 = version == NtripVersion::V2;
    const std::string http = v2 ? "HTTP/1.1 " : "HTTP/1.0 ";
    const std::string common = (v2 ? "Ntrip-Version: Ntrip/2.0\r\n" : "") +
                               std::string("Server: ") + NtripUserAgent() + "\r\n";
    switch (answer) {
    case CasterAnswer::Stream:
        // 2.0 sends the body until the connection closes; 1.0 clients expect ICY.
        if (!v2) return "ICY 200 OK\r\n";
        return http + "200 OK\r\n" + common +
               "Content-Type: gnss/data\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    case CasterAnswer::Sourcetable:
        // For a sourcetable, 1.0 answers "SOURCETABLE 200 OK" with text/plain and 2.0 answers
        // "HTTP/1.1 200 OK" with gnss/sourcetable. bodyBytes appears only in this answer.
        return (v2 ? http + "200 OK\r\n" : std::string("SOURCETABLE 200 OK\r\n")) + common +
               (v2 ? "Content-Type: gnss/sourcetable\r\n" : "Content-Type: text/plain\r\n") +
               "Content-Length: " + std::to_string(bodyBytes) + "\r\nConnection: close\r\n\r\n";
    case CasterAnswer::Unauthorized:
        // The realm is '/' plus the mountpoint. The mountpoint passes through Field, so it carries
        // no CR or LF that could end the header line.
        return http + "401 Unauthorized\r\n" + common + "WWW-Authenticate: Basic realm=\"/" +
               Field(mountpoint) + "\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    case CasterAnswer::Busy:
        return http + "503 Service Unavailable\r\n" + common +
               "Content-Length: 0\r\nConnection: close\r\n\r\n";
    case CasterAnswer::BadRequest:
        return http + "400 Bad Request\r\n" + common +
               "Content-Length: 0\r\nConnection: close\r\n\r\n";
    }
    // Reached only for a value outside the enumerators, and gives an empty head.
    return {};
}

// difference starts at 1 when the lengths differ. The loop covers the shorter length with no early
// exit and ORs in the XOR of every byte pair, so only equal lengths with equal bytes give true.
bool SecretsEqual(std::string_view a, std::string_view b) {
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        difference |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return difference == 0;
}

} // namespace veltrano
