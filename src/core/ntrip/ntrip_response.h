// NtripResponse: what the head of a caster's answer says, read from the first bytes received.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/ntrip/ntrip_error_kind.h"

namespace veltrano {

enum class NtripReplyKind {
    Stream,       // corrections follow the head
    Sourcetable,  // the caster's table follows the head
    Unauthorized, // 401
    Failed,       // any other answer, or not a caster at all
};

struct NtripResponse {
    NtripReplyKind Kind = NtripReplyKind::Failed;
    int Status = 0;
    bool Chunked = false; // the body comes in HTTP chunks
    size_t HeadSize = 0;  // bytes of `received` the head takes; the body starts after them
    std::string Error;    // empty when the answer is what was asked for
    NtripErrorKind ErrorKind = NtripErrorKind::None;
    // Trying again cannot mend it: wrong credentials, no such mountpoint, a refusal.
    bool Final() const { return NtripErrorIsFinal(ErrorKind); }
};

inline constexpr size_t kMaxNtripHead = 16384;

// Reads the head at the start of `received`; nothing while it is incomplete. `wantTable`: the
// request asked for the sourcetable, so a sourcetable answer is no error.
std::optional<NtripResponse> ParseNtripResponseHead(std::string_view received, bool wantTable);

// The verdict in what came before the caster closed the connection with the head still
// incomplete: old casters refuse with a bare status line ("HTTP/1.0 401 Unauthorized") and no
// blank line after it. Only a complete status line that refuses for good counts; anything else
// (a line cut in the middle, a 200 without its head) is nothing, a drop to retry.
std::optional<NtripResponse> NtripRefusalAtClose(std::string_view received, bool wantTable);

} // namespace veltrano
