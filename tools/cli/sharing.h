// Sharing: what `record --serve/--caster/--ntrip` adds to a recording, and what `ntrip` is made
// of: the stream server (raw or caster), the NTRIP client whose corrections go to the receiver,
// and the options and passwords they take.
#pragma once

#include <QHostAddress>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/pipeline.h" // Bytes
#include "io/ntrip_client.h"
#include "io/stream_server.h"
#include "option_table.h"
#include "run/receiver_run.h"

namespace veltrano::cli {

// Where passwords come from: the environment first, then an owner-only file.
inline constexpr const char* kNtripPasswordVariable = "VELTRANO_NTRIP_PASSWORD";
inline constexpr const char* kNtripPasswordFile = "ntrip_password";
inline constexpr const char* kCasterPasswordVariable = "VELTRANO_CASTER_PASSWORD";
inline constexpr const char* kCasterPasswordFile = "caster_password";

// The password from `variable`, else from the owner-only file `fileName` in the program's
// configuration folder; nothing, with a sentence saying where to put it, when neither has one.
std::optional<std::string> FindPassword(const char* variable, const char* fileName,
                                        std::string& error);

// "[ADDR:]PORT" (an IPv6 address in brackets); ADDR defaults to 127.0.0.1.
bool ParseListenAddress(const std::string& text, QHostAddress& address, quint16& port,
                        std::string& error);
// "LAT,LON[,H]" in degrees and metres.
bool ParsePosition(const std::string& text, double& lat, double& lon, double& height,
                   std::string& error);

// --ntrip-version 1|2, for ntrip and record.
tools::Option NtripVersionOption(NtripVersion& version);

// An ntrip:// address made into client settings with its password (when it names a user). On
// failure `kind` (when given) says whether the address is wrong or the password missing.
bool NtripSettingsFromUrl(const std::string& url, NtripClientSettings& settings, std::string& error,
                          NtripErrorKind* kind = nullptr);

struct SharingOptions {
    std::optional<StreamServerSettings> Serve; // --serve, with --caster in its Caster
    std::optional<NtripClientSettings> Ntrip;  // --ntrip
};

// The run's stream server and NTRIP client started from the options, their events logged: the
// run shares what its link brings, hands corrections to the receiver while it is recorded and
// gives both the recorded fix.
class Sharing {
public:
    // `log` gets one line per event.
    Sharing(ReceiverRun& run, std::function<void(const std::string&)> log);
    ~Sharing();

    bool Start(const SharingOptions& options, std::string& error);
    void Stop();

    // " | ntrip connected: ... | 2 clients", empty when nothing is shared.
    std::string StatusText() const;

private:
    ReceiverRun& Run;
    std::function<void(const std::string&)> Log;
    StreamServer* Server = nullptr; // the run's, while it serves
    NtripClient* Client = nullptr;  // the run's, while it runs
    std::vector<QMetaObject::Connection> Connections;
    NtripPhase LastPhase = NtripPhase::Idle;
};

} // namespace veltrano::cli
