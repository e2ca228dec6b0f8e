// Status lines and headers of caster answers: NTRIP 1.0 ("ICY 200 OK", "SOURCETABLE 200 OK")
// and HTTP ones from NTRIP 2.0 casters.
#include "core/ntrip/ntrip_response.h"

#include <charconv>

#include "core/ntrip/http_head.h"

namespace veltrano {

namespace {

using http::ContainsNoCase;
using http::EqualNoCase;
using http::NextLine;
using http::Trim;

// The caster's words made safe to show: printable ASCII only, cut short.
std::string Shown(std::string_view text) {
    // Keeps the first 80 bytes and turns each byte outside printable ASCII into '?'. A caster's
    // text can then bring neither control bytes nor a long line into an error message.
    std::string out;
    for (const char c : text.substr(0, 80)) {
        const auto u = static_cast<unsigned char>(c);
        out.push_back(u >= 0x20 && u < 0x7F ? c : '?');
    }
    return out;
}

// Kind stays Failed from the struct's default, and the kind defaults to BadAnswer.
NtripResponse Failure(std::string error, NtripErrorKind kind = NtripErrorKind::BadAnswer) {
    NtripResponse r;
    r.Error = std::move(error);
    r.ErrorKind = kind;
    return r;
}

// NTRIP 1.0 casters of old answer a refusal with one "ERROR - ..." line and close.
std::optional<NtripResponse> OldCasterError(std::string_view status) {
    // A line that names a password becomes 401 Unauthorized, and one that names a mountpoint
    // becomes 404 MountpointNotFound with Kind still Failed. The password test comes first, so a
    // line naming both counts as Unauthorized.
    if (!status.starts_with("ERROR - ")) return std::nullopt;
    // Other errors (a full caster, say) may pass: they are retried.
    NtripResponse r =
        Failure("the caster answered '" + Shown(status) + "'", NtripErrorKind::CasterError);
    if (ContainsNoCase(status, "password")) {
        r.Kind = NtripReplyKind::Unauthorized;
        r.Status = 401;
        r.Error = Shown(status) + ": check the user and password";
        r.ErrorKind = NtripErrorKind::Unauthorized;
    } else if (ContainsNoCase(status, "mountpoint")) {
        r.Status = 404;
        r.Error = Shown(status) + ": no such mountpoint";
        r.ErrorKind = NtripErrorKind::MountpointNotFound;
    }
    return r;
}

} // namespace

// Returns nothing while more bytes may complete the head, and a Failure once more than
// kMaxNtripHead bytes came without one. The status line picks the dialect: after "ICY 200 OK" the
// head ends at once, while "SOURCETABLE 200 OK" and HTTP status lines read headers up to the empty
// line.
std::optional<NtripResponse> ParseNtripResponseHead(std::string_view received, bool wantTable) {
    size_t pos = 0;
    std::string_view status;
    if (!NextLine(received, pos, status)) {
        if (received.size() > kMaxNtripHead)
            return Failure("the caster's answer has no status line");
        return std::nullopt;
    }
    NtripResponse r;
    bool http = false;
    if (status == "ICY 200 OK") {
        r.Status = 200;
        r.Kind = NtripReplyKind::Stream;
        r.HeadSize = pos; // NTRIP 1.0 streams start right after the status line
        // Kind stays Stream, and only the error marks the mismatch.
        if (wantTable) {
            r.Error = "the caster sent a stream, not its sourcetable";
            r.ErrorKind = NtripErrorKind::BadAnswer;
        }
        return r;
    }
    if (status.starts_with("SOURCETABLE ")) {
        r.Status = 200;
        r.Kind = NtripReplyKind::Sourcetable;
        if (status != "SOURCETABLE 200 OK")
            return Failure("unexpected answer '" + Shown(status) + "'");
    } else if (status.starts_with("HTTP/1.0 ") || status.starts_with("HTTP/1.1 ")) {
        http = true;
        // For "HTTP/1.1 404 Not Found" the code is "404". starts_with has already made sure of 9
        // bytes. Checking `end` refuses a code such as "20x", and the size check refuses a cut
        // line such as "HTTP/1.1 20".
        const std::string_view code = status.substr(9, 3);
        const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), r.Status);
        if (code.size() != 3 || ec != std::errc() || end != code.data() + 3)
            return Failure("malformed status line '" + Shown(status) + "'");
    } else if (std::optional<NtripResponse> refused = OldCasterError(status)) {
        return refused;
    } else {
        return Failure("not an NTRIP caster: it answered '" + Shown(status) + "'");
    }

    // Headers, up to the empty line.
    bool tableType = false;
    for (;;) {
        std::string_view line;
        if (!NextLine(received, pos, line)) {
            if (received.size() > kMaxNtripHead)
                return Failure("the caster's answer head is too long");
            return std::nullopt;
        }
        // `pos` is the end of the line just read. A complete line whose end lies past the limit
        // still fails, so the parser never accepts a head longer than kMaxNtripHead.
        if (pos > kMaxNtripHead) return Failure("the caster's answer head is too long");
        if (line.empty()) break;
        const size_t colon = line.find(':');
        // Lines without a colon are skipped, not refused.
        if (colon == std::string_view::npos) continue;
        const std::string_view name = Trim(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        // A substring test, so "gzip, chunked" counts as chunked.
        if (EqualNoCase(name, "Transfer-Encoding") && ContainsNoCase(value, "chunked"))
            r.Chunked = true;
        if (EqualNoCase(name, "Content-Type") && ContainsNoCase(value, "gnss/sourcetable"))
            tableType = true;
    }
    r.HeadSize = pos;

    // Only HTTP answers reach the 401 test, because SOURCETABLE always sets 200. SOURCETABLE keeps
    // the Kind it set above.
    if (http && r.Status == 200)
        r.Kind = tableType ? NtripReplyKind::Sourcetable : NtripReplyKind::Stream;
    else if (r.Status == 401) {
        r.Kind = NtripReplyKind::Unauthorized;
        r.Error = "401 Unauthorized: check the user and password";
        r.ErrorKind = NtripErrorKind::Unauthorized;
        return r;
    } else if (http) {
        r.Kind = NtripReplyKind::Failed;
        // substr(9) is the code with its reason, as in "404 Not Found". A 403 overrides both the
        // text and the kind.
        r.Error = "the caster answered '" + Shown(status.substr(9)) + "'";
        if (r.Status == 404) r.Error += ": no such mountpoint";
        r.ErrorKind = NtripErrorKind::CasterError;
        if (r.Status == 404) r.ErrorKind = NtripErrorKind::MountpointNotFound;
        if (r.Status == 403) {
            r.Error = Shown(status.substr(9)) + ": the caster refuses this user or mountpoint";
            r.ErrorKind = NtripErrorKind::Forbidden;
        }
        return r;
    }
    // Asking for a stream and getting the table is read as an unknown mountpoint.
    if (r.Kind == NtripReplyKind::Sourcetable && !wantTable) {
        r.Error = "Mountpoint not found: the caster answered with its sourcetable";
        r.ErrorKind = NtripErrorKind::MountpointNotFound;
    }
    if (r.Kind == NtripReplyKind::Stream && wantTable) {
        r.Error = "the caster sent a stream, not its sourcetable";
        r.ErrorKind = NtripErrorKind::BadAnswer;
    }
    return r;
}

// Adds an empty line after the status line, so ParseNtripResponseHead takes it as a complete head.
// HeadSize measured that built text rather than `received`, so it is cleared.
std::optional<NtripResponse> NtripRefusalAtClose(std::string_view received, bool wantTable) {
    size_t pos = 0;
    std::string_view status;
    if (!NextLine(received, pos, status)) return std::nullopt;
    // The status line alone, as a complete head: the headers that may follow say nothing
    // about whether the refusal is final.
    const std::string head = std::string(status) + "\r\n\r\n";
    std::optional<NtripResponse> r = ParseNtripResponseHead(head, wantTable);
    // A refusal that may pass, such as a 503 read as CasterError, gives nothing, so the close is
    // treated as a drop.
    if (!r || !r->Final()) return std::nullopt;
    r->HeadSize = 0;
    return r;
}

} // namespace veltrano
