// The options `record` and `station` share, and their checks once parsed.
#include "record_options.h"

#include <cstdlib>

#include "core/ntrip/ntrip_request.h"

namespace veltrano::cli {

namespace {

// A positive whole number, or std::nullopt.
std::optional<long> PositiveNumber(const std::string& text) {
    // strtol skips leading white space and accepts a sign, so " 5" and "+5" both give 5; the end
    // pointer must land on the terminator, so "12x" is refused. Empty text is refused outright,
    // and zero or a negative value gives std::nullopt. A number too large for long comes back as
    // LONG_MAX, which the callers' upper bounds (100 clients, 4000000 baud) then refuse.
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value <= 0) return std::nullopt;
    return value;
}

} // namespace

// Checks in a fixed order: --serve first, the caster and its user only inside a served stream,
// then --ntrip on its own. Each error names its option. `out` may already hold the served stream
// when a later --ntrip check fails, so callers must go by the returned text, not by `out`.
std::string SharingArgs::Finish(SharingOptions& out) const {
    std::string error;
    if (Serve) {
        StreamServerSettings server;
        // The address and port go straight into `server`; on failure `error` holds the reason,
        // which is prefixed with the option name.
        if (!ParseListenAddress(*Serve, server.Address, server.Port, error))
            return "--serve: " + error;
        server.MaxClients = MaxClients;
        // An empty mountpoint can pass CheckNtripMountpoint with no complaint, so emptiness is
        // tested beside it. For `--caster ''`, `bad` is empty and the message becomes "the
        // mountpoint is empty".
        if (Caster) {
            if (const std::string bad = CheckNtripMountpoint(*Caster);
                !bad.empty() || Caster->empty())
                return "--caster: " + (bad.empty() ? "the mountpoint is empty" : bad);
            CasterSettings caster;
            caster.Mountpoint = *Caster;
            if (CasterUser) {
                if (const std::string bad = CheckNtripUser(*CasterUser);
                    !bad.empty() || CasterUser->empty())
                    return "--caster-user: " + (bad.empty() ? "the name is empty" : bad);
                // The password is looked up only when a user is given. The environment variable or
                // the password file supplies it; std::nullopt means `error` says why.
                const std::optional<std::string> password =
                    FindPassword(kCasterPasswordVariable, kCasterPasswordFile, error);
                if (!password) return "--caster-user: " + error;
                caster.User = *CasterUser;
                caster.Password = *password;
            }
            // The caster is stored only after the mountpoint, the user and the password have all
            // passed.
            server.Caster = caster;
        }
        out.Serve = server;
    } else if (Caster || CasterUser) {
        return "--caster needs --serve PORT";
    }
    if (Ntrip) {
        NtripClientSettings client;
        // The URL parse must also yield a mountpoint, which is tested separately. Version and GGA
        // interval are set after the parse, so the values given on the command line are the ones
        // used.
        if (!NtripSettingsFromUrl(*Ntrip, client, error)) return "--ntrip: " + error;
        if (client.Request.Mountpoint.empty()) return "--ntrip: the address names no mountpoint";
        client.Request.Version = Version;
        client.GgaEveryS = GgaEveryS;
        out.Ntrip = client;
    }
    // An empty string means the options fit together.
    return {};
}

// The sharing options, into `share`.
std::vector<tools::Option> SharingOptionRows(SharingArgs& share) {
    // Builds a handler that stores the raw text in the given optional and never fails. It holds a
    // reference, so `share` must outlive every use of the returned rows.
    auto text = [](std::optional<std::string>& to) {
        return [&to](const std::string& value) {
            to = value;
            return std::string();
        };
    };
    return {
        {"--serve", 0, "[ADDR:]PORT",
         "serve the recorded stream, byte for byte, to TCP clients on PORT;\n"
         "ADDR is 127.0.0.1 unless given (0.0.0.0 opens the stream to the network)",
         text(share.Serve), "",
         "\nSharing and corrections (for a field computer without a screen):"},
        {"--max-clients", 0, "N",
         "clients served at once (default 5); a client that falls more than\n"
         "1 MiB behind is dropped, so none slows the recording",
         [&share](const std::string& value) {
             // Examples: "0" fails PositiveNumber, "250" exceeds 100, and "5" stores 5. The cast
             // to int is safe only because of the bound of 100.
             const auto n = PositiveNumber(value);
             if (!n || *n > 100) return "--max-clients takes 1 ... 100, not '" + value + "'";
             share.MaxClients = static_cast<int>(*n);
             return std::string();
         }},
        {"--caster", 0, "MOUNT",
         "serve as an NTRIP caster with the one mountpoint MOUNT (for a base\n"
         "station whose receiver outputs RTCM 3); clients asking for anything else\n"
         "get the sourcetable",
         text(share.Caster)},
        {"--caster-user", 0, "USER",
         "ask clients for USER and a password (Basic authorization); the\n"
         "password comes from VELTRANO_CASTER_PASSWORD, else from the file\n"
         "~/.config/veltrano/caster_password (readable by you only)",
         text(share.CasterUser)},
        {"--ntrip", 0, "URL",
         "feed corrections from ntrip://[USER@]HOST[:PORT]/MOUNT to the receiver\n"
         "while it is recorded; the password comes from VELTRANO_NTRIP_PASSWORD,\n"
         "else from ~/.config/veltrano/ntrip_password (readable by you only)",
         text(share.Ntrip)},
        NtripVersionOption(share.Version),
        {"--gga-every", 0, "S",
         "send the receiver's position as GGA to the caster every S seconds\n"
         "(default 10; 0: never); none before the first fix",
         [&share](const std::string& value) {
             long s = 0;
             // 0 is inside the accepted range and, per the help text, means no GGA is ever sent.
             if (!tools::ReadWholeNumber(value, 0, 3600, s))
                 return "--gga-every takes 0 ... 3600 seconds, not '" + value + "'";
             share.GgaEveryS = static_cast<int>(s);
             return std::string();
         }},
    };
}

// The handlers write into `options` by reference, so it must outlive the parse.
std::vector<tools::Option> RecordingOptionRows(RecordOptions& options) {
    return {
        {"--protocol", 0, "P",
         "nmea (default), binr, binr2, or rtcm3: a base station's corrections,\n"
         "recorded and shared as they come, never asked anything (at --baud B, else\n"
         "115200); its frames are counted and those with a bad CRC are errors",
         [&options](const std::string& name) {
             // RTCM 3 is recorded only; the other commands do not read it.
             const std::optional<ProtocolKind> protocol =
                 name == "rtcm3" ? std::optional(kProtocolRtcm3) : ParseProtocolName(name);
             // Any name other than "rtcm3" that the protocol parser does not know ends the parse
             // with this message.
             if (!protocol) return "unknown protocol '" + name + "'";
             options.Protocol = *protocol;
             return std::string();
         }},
        {"--baud", 0, "B",
         "record at B baud at once and ask for the version meanwhile; 'auto'\n"
         "(default) first searches the rate the receiver talks at, asks a BINR or\n"
         "BINR2 receiver to move to 115200 and reports what it found\n"
         "A receiver that talks but does not answer the version request (one that\n"
         "only talks, a one-way cable) is recorded all the same at a given rate or\n"
         "over TCP: the recorder says so and names the file by the protocol",
         [&options](const std::string& value) {
             // "auto" clears the rate, which makes the recorder search for it. Otherwise "9600"
             // stores 9600, while "0", "abc" and "5000000" all give the error.
             if (value == "auto") {
                 options.Baud.reset();
             } else if (const auto baud = PositiveNumber(value); baud && *baud <= 4000000) {
                 options.Baud = static_cast<int>(*baud);
             } else {
                 return "--baud takes a rate in baud or 'auto', not '" + value + "'";
             }
             return std::string();
         }},
        {"--duration", 0, "S",
         "end after S seconds of recording, at most 2000000 (default: until\nstopped)",
         [&options](const std::string& value) {
             // The end is a millisecond timer: about 24 days at the most.
             double seconds = 0;
             // `!(seconds > 0)` also refuses NaN, since every comparison with NaN is false. The
             // upper bound keeps the timer's milliseconds in an int: 2e6 s × 1000 + 0.5 ≈ 2.0e9,
             // below 2147483647.
             if (!tools::ReadNumber(value, seconds) || !(seconds > 0) || seconds > 2e6)
                 return "--duration takes seconds, not '" + value + "'";
             options.DurationS = seconds;
             return std::string();
         }},
    };
}

// The device must be given first. Then sharing is completed, the caster is told the recording
// protocol, and a tcp device's form is checked.
std::string FinishRecordOptions(RecordOptions& options, const SharingArgs& share) {
    if (options.Device.empty()) return "no DEVICE given";
    if (std::string error = share.Finish(options.Share); !error.empty()) return error;
    // SharingArgs::Finish does not know the protocol, so the caster's protocol name is filled in
    // afterwards from `--protocol`.
    if (options.Share.Serve && options.Share.Serve->Caster)
        options.Share.Serve->Caster->Protocol = ProtocolName(options.Protocol);
    std::string host, port;
    // rfind(…, 0) == 0 is a prefix test, so only devices beginning with "tcp:" are checked. Host
    // and port are parsed only to check the form and are then dropped.
    if (options.Device.rfind("tcp:", 0) == 0 && !ParseTcpDevice(options.Device, host, port))
        return "'" + options.Device + "' is not of the form tcp://HOST:PORT";
    return {};
}

} // namespace veltrano::cli
