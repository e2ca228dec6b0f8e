// The options `record` and `station` share: what is recorded at which rate for how long, and
// the stream served and the corrections fed while it is.
#pragma once

#include <string>
#include <vector>

#include "option_table.h"
#include "recorder.h"
#include "sharing.h"

namespace veltrano::cli {

// The sharing options as they are given; they need each other to be complete.
struct SharingArgs {
    std::optional<std::string> Serve, Caster, CasterUser, Ntrip;
    int MaxClients = StreamServerSettings::kDefaultMaxClients;
    NtripVersion Version = NtripVersion::V2;
    int GgaEveryS = 10;

    // Fills `out`; returns the usage error, empty when the options fit together.
    std::string Finish(SharingOptions& out) const;
};

// --protocol, --baud and --duration, into `options`.
std::vector<tools::Option> RecordingOptionRows(RecordOptions& options);
// The sharing options, into `share`.
std::vector<tools::Option> SharingOptionRows(SharingArgs& share);
// After parsing: the device given and of a known form, the sharing complete; the usage error,
// empty when all is well.
std::string FinishRecordOptions(RecordOptions& options, const SharingArgs& share);

} // namespace veltrano::cli
