// The requests an NTRIP client sends a caster (a mountpoint's stream, or the sourcetable), and
// the checks that keep every field from reaching beyond its place in the request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrano {

enum class NtripVersion { V1, V2 };

inline constexpr uint16_t kNtripDefaultPort = 2101;

struct NtripRequestFields {
    std::string Host;
    uint16_t Port = kNtripDefaultPort;
    std::string Mountpoint; // empty: ask for the sourcetable
    std::string User;       // empty: no authorization header
    std::string Password;
    NtripVersion Version = NtripVersion::V2;
};

// The request's text, or nothing with the reason in `error`. Error texts name the field at
// fault, never the password's content.
std::optional<std::string> BuildNtripRequest(const NtripRequestFields& fields, std::string& error);
// The same request for "/", whatever the mountpoint.
std::optional<std::string> BuildSourcetableRequest(const NtripRequestFields& fields,
                                                   std::string& error);

// "NTRIP Veltrano/<version>".
std::string NtripUserAgent();

std::string Base64(std::string_view bytes);

// Field checks shared by the URL parser and the request builder; each returns the error, empty
// when the text is fine. Control bytes (CR and LF among them) are refused everywhere.
std::string CheckNtripHost(std::string_view host);
std::string CheckNtripMountpoint(std::string_view mountpoint);
std::string CheckNtripUser(std::string_view user);
std::string CheckNtripPassword(std::string_view password);

} // namespace veltrano
