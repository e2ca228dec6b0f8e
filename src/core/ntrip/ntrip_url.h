// NtripUrl: "ntrip://user@host:port/MOUNT" as a user types a caster's address. The password
// never travels in this form; it is asked for and kept apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ntrip/ntrip_request.h"

namespace veltrano {

struct NtripUrl {
    std::string User; // may be empty
    std::string Host;
    uint16_t Port = kNtripDefaultPort;
    std::string Mountpoint; // empty: the sourcetable

    bool operator==(const NtripUrl&) const = default;
};

std::optional<NtripUrl> ParseNtripUrl(std::string_view text, std::string& error);

// The address as ParseNtripUrl reads it, the port always written.
std::string NtripUrlText(const NtripUrl& url);

} // namespace veltrano
