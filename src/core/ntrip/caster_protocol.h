// The caster's side of NTRIP 1.0 and 2.0: what a client's request asks for, the sourcetable of
// the one stream we serve, and the heads of our answers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/ntrip/ntrip_request.h"

namespace veltrano {

struct CasterRequest {
    std::string Mountpoint; // without its '/'; empty asks for the sourcetable
    NtripVersion Version = NtripVersion::V1;
    bool HasAuthorization = false; // a readable Basic authorization came
    std::string User;
    std::string Password;
    size_t HeadSize = 0;
    std::string Error; // non-empty: a request we do not serve (the reason, for the log)
};

inline constexpr size_t kMaxCasterRequestHead = 8192;

// Reads a client's request head from the start of `received`; nothing while it is incomplete.
std::optional<CasterRequest> ParseCasterRequest(std::string_view received);

// What the caster serves and says about it in its STR record.
struct CasterStream {
    std::string Mountpoint;
    std::string Identifier = "Veltrano base";
    std::string Format = "RTCM 3";
    std::string FormatDetails; // "1005,1077": the message types; empty when unknown
    bool HasPosition = false;
    double Latitude = 0; // degrees
    double Longitude = 0;
    bool Authentication = false; // Basic
};

// The table body: the STR record and ENDSOURCETABLE, CR LF lines. Without a position the
// latitude and longitude fields stay empty rather than claim 0, 0.
std::string CasterSourcetable(const CasterStream& stream);

enum class CasterAnswer { Stream, Sourcetable, Unauthorized, Busy, BadRequest };

// The head of an answer in the client's version; `bodyBytes` is the length of a sourcetable
// body that follows. `mountpoint` names the realm of a 401.
std::string CasterAnswerHead(CasterAnswer answer, NtripVersion version, size_t bodyBytes = 0,
                             std::string_view mountpoint = {});

// Compares secrets in a time that does not depend on where they differ.
bool SecretsEqual(std::string_view a, std::string_view b);

// Standard Base64 with padding; nothing for malformed text.
std::optional<std::string> Base64Decode(std::string_view text);

} // namespace veltrano
