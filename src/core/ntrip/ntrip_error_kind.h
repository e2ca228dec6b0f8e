// NtripErrorKind: why an NTRIP connection could not be made or ended, for the code that decides
// what to do next (retry, stop, which exit code); the error's text is for the user only.
#pragma once

namespace veltrano {

enum class NtripErrorKind {
    None,
    BadAddress,         // the ntrip:// address cannot be read
    BadRequest,         // the settings make no request that could be sent
    NoPassword,         // a user is named but no password is stored for it
    Unauthorized,       // 401, or an old caster's "ERROR - Bad Password"
    Forbidden,          // 403: the caster refuses this user or mountpoint
    MountpointNotFound, // 404, or a sourcetable where a stream was asked for
    CasterError,        // any other refusal (a full caster, 503): may pass
    BadAnswer,          // not a caster, a malformed head or chunk, an oversized table
    ConnectionRefused,  // nothing listens on the caster's port
    HostNotFound,       // the caster's name does not resolve
    Timeout,            // no answer in time, or a stream fell silent
    Dropped,            // the caster closed the connection or ended the stream
    Network,            // any other socket error
};

// Trying again cannot mend it: the caster said no for good.
constexpr bool NtripErrorIsFinal(NtripErrorKind kind) {
    return kind == NtripErrorKind::Unauthorized || kind == NtripErrorKind::Forbidden ||
           kind == NtripErrorKind::MountpointNotFound;
}

} // namespace veltrano
