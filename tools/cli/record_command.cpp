// veltrano-cli record: its options, and the event loop the recorder runs in.
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands.h"
#include "core/ntrip/ntrip_request.h"
#include "io/termination_signals.h"
#include "recorder.h"
#include "sharing.h"

namespace veltrano::cli {

namespace {

constexpr const char* kRecordUsage =
    "usage: veltrano-cli record [--protocol nmea|binr|binr2|rtcm3] [--baud B|auto] [--duration S]\n"
    "                           [-o FILE] [--serve [ADDR:]PORT [--max-clients N]\n"
    "                           [--caster MOUNT [--caster-user USER]]]\n"
    "                           [--ntrip URL [--ntrip-version 1|2] [--gga-every S]]\n"
    "                           DEVICE|tcp://HOST:PORT\n"
    "\n"
    "Records a live receiver's stream to disk, as the program's Record does: the raw bytes\n"
    "exactly as they arrive, written to the system chunk by chunk (nothing read is lost if\n"
    "the recorder is killed) and synced every 128 KiB, and for BINR and BINR2 the NMEA file\n"
    "of the solutions beside it. The start-of-recording commands go to the receiver first and\n"
    "the end-of-recording commands last. When the receiver falls silent or its device goes\n"
    "away, the recorder synchronises again and goes on in a new file.\n"
    "Ctrl-C, SIGTERM or SIGHUP end the recording cleanly (exit 0).\n"
    "\n"
    "  --protocol P  nmea (default), binr, binr2, or rtcm3: a base station's corrections,\n"
    "                recorded and shared as they come, never asked anything (at --baud B, else\n"
    "                115200); its frames are counted and those with a bad CRC are errors\n"
    "  --baud B      record at B baud at once and ask for the version meanwhile; 'auto'\n"
    "                (default) first searches the rate the receiver talks at, asks a BINR or\n"
    "                BINR2 receiver to move to 115200 and reports what it found\n"
    "                A receiver that talks but does not answer the version request (one that\n"
    "                only talks, a one-way cable) is recorded all the same at a given rate or\n"
    "                over TCP: the recorder says so and names the file by the protocol\n"
    "  --duration S  end after S seconds of recording, at most 2000000 (default: until\n"
    "                stopped)\n"
    "  -o FILE       record file name; a time stamp _YYYYMMDD_hhmmss goes into the file's\n"
    "                name before its extension, or at its end. By default the receiver's\n"
    "                version names the file (after --baud auto, or the files after the first\n"
    "                once it answered), else its protocol: NMEA.nme, BINR.dat, BINR2.b2 or\n"
    "                RTCM3.rtcm3\n"
    "  DEVICE        a serial device such as /dev/ttyUSB0 or /dev/serial/by-id/...;\n"
    "                tcp://HOST:PORT reads a TCP server instead\n"
    "\n"
    "Sharing and corrections (for a field computer without a screen):\n"
    "  --serve [ADDR:]PORT  serve the recorded stream, byte for byte, to TCP clients on PORT;\n"
    "                ADDR is 127.0.0.1 unless given (0.0.0.0 opens the stream to the network)\n"
    "  --max-clients N  clients served at once (default 5); a client that falls more than\n"
    "                1 MiB behind is dropped, so none slows the recording\n"
    "  --caster MOUNT  serve as an NTRIP caster with the one mountpoint MOUNT (for a base\n"
    "                station whose receiver outputs RTCM 3); clients asking for anything else\n"
    "                get the sourcetable\n"
    "  --caster-user USER  ask clients for USER and a password (Basic authorization); the\n"
    "                password comes from VELTRANO_CASTER_PASSWORD, else from the file\n"
    "                ~/.config/veltrano/caster_password (readable by you only)\n"
    "  --ntrip URL   feed corrections from ntrip://[USER@]HOST[:PORT]/MOUNT to the receiver\n"
    "                while it is recorded; the password comes from VELTRANO_NTRIP_PASSWORD,\n"
    "                else from ~/.config/veltrano/ntrip_password (readable by you only)\n"
    "  --ntrip-version V  1 or 2 (default 2)\n"
    "  --gga-every S  send the receiver's position as GGA to the caster every S seconds\n"
    "                (default 10; 0: never); none before the first fix\n"
    "\n"
    "A live status line (elapsed time, size, rate, errors, last solution) is shown on a\n"
    "terminal; one summary line is printed at the end. Exit status: 0 when the recording\n"
    "ended as asked, 1 on a failure (device, connection, disk), 2 on a usage error.\n";

int UsageError(const std::string& message) {
    std::fprintf(stderr, "veltrano-cli record: %s\n", message.c_str());
    std::fputs(kRecordUsage, stderr);
    return kExitUsage;
}

// A positive whole number, or std::nullopt.
std::optional<long> PositiveNumber(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value <= 0) return std::nullopt;
    return value;
}

// The sharing options as they are given; they need each other to be complete.
struct SharingArgs {
    std::optional<std::string> Serve, Caster, CasterUser, Ntrip;
    int MaxClients = StreamServerSettings::kDefaultMaxClients;
    NtripVersion Version = NtripVersion::V2;
    int GgaEveryS = 10;

    // Fills `out`; returns the usage error, empty when the options fit together.
    std::string Finish(SharingOptions& out) const {
        std::string error;
        if (Serve) {
            StreamServerSettings server;
            if (!ParseListenAddress(*Serve, server.Address, server.Port, error))
                return "--serve: " + error;
            server.MaxClients = MaxClients;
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
                    const std::optional<std::string> password =
                        FindPassword(kCasterPasswordVariable, kCasterPasswordFile, error);
                    if (!password) return "--caster-user: " + error;
                    caster.User = *CasterUser;
                    caster.Password = *password;
                }
                server.Caster = caster;
            }
            out.Serve = server;
        } else if (Caster || CasterUser) {
            return "--caster needs --serve PORT";
        }
        if (Ntrip) {
            NtripClientSettings client;
            if (!NtripSettingsFromUrl(*Ntrip, client, error)) return "--ntrip: " + error;
            if (client.Request.Mountpoint.empty())
                return "--ntrip: the address names no mountpoint";
            client.Request.Version = Version;
            client.GgaEveryS = GgaEveryS;
            out.Ntrip = client;
        }
        return {};
    }
};

// Takes argv[i] when it is a sharing option: std::nullopt when it is not one, kExitOk when it
// was taken, else the exit code of its usage error.
std::optional<int> ParseSharingOption(int argc, char** argv, int& i, SharingArgs& share) {
    const std::string arg = argv[i];
    if (arg != "--serve" && arg != "--max-clients" && arg != "--caster" && arg != "--caster-user" &&
        arg != "--ntrip" && arg != "--ntrip-version" && arg != "--gga-every")
        return std::nullopt;
    if (i + 1 >= argc) return UsageError(arg + " needs a value");
    const std::string value = argv[++i];
    if (arg == "--serve") {
        share.Serve = value;
    } else if (arg == "--caster") {
        share.Caster = value;
    } else if (arg == "--caster-user") {
        share.CasterUser = value;
    } else if (arg == "--ntrip") {
        share.Ntrip = value;
    } else if (arg == "--ntrip-version") {
        if (value != "1" && value != "2") return UsageError("--ntrip-version takes 1 or 2");
        share.Version = value == "1" ? NtripVersion::V1 : NtripVersion::V2;
    } else if (arg == "--max-clients") {
        const auto n = PositiveNumber(value);
        if (!n || *n > 100) return UsageError("--max-clients takes 1 ... 100, not '" + value + "'");
        share.MaxClients = static_cast<int>(*n);
    } else {
        char* end = nullptr;
        const long s = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || s < 0 || s > 3600)
            return UsageError("--gga-every takes 0 ... 3600 seconds, not '" + value + "'");
        share.GgaEveryS = static_cast<int>(s);
    }
    return kExitOk;
}

} // namespace

int RunRecord(int argc, char** argv) {
    RecordOptions options;
    SharingArgs share;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kRecordUsage, stdout);
            return kExitOk;
        }
        if (arg == "--protocol" && hasValue) {
            // RTCM 3 is recorded only; the other commands do not read it.
            const std::string name = argv[++i];
            const std::optional<ProtocolKind> protocol =
                name == "rtcm3" ? std::optional(kProtocolRtcm3) : ParseProtocolName(name);
            if (!protocol) return UsageError("unknown protocol '" + name + "'");
            options.Protocol = *protocol;
        } else if (arg == "--baud" && hasValue) {
            const std::string value = argv[++i];
            if (value == "auto") {
                options.Baud.reset();
            } else if (const auto baud = PositiveNumber(value); baud && *baud <= 4000000) {
                options.Baud = static_cast<int>(*baud);
            } else {
                return UsageError("--baud takes a rate in baud or 'auto', not '" + value + "'");
            }
        } else if (arg == "--duration" && hasValue) {
            // The end is a millisecond timer: about 24 days at the most.
            const std::string value = argv[++i];
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(seconds > 0) || seconds > 2e6)
                return UsageError("--duration takes seconds, not '" + value + "'");
            options.DurationS = seconds;
        } else if (arg == "-o" && hasValue) {
            options.Output = argv[++i];
            if (options.Output.empty()) return UsageError("-o needs a file name");
        } else if (const std::optional<int> shared = ParseSharingOption(argc, argv, i, share);
                   shared) {
            if (*shared != kExitOk) return *shared;
        } else if (options.Device.empty() && !arg.empty() && arg[0] != '-') {
            options.Device = arg;
        } else {
            return UsageError("unexpected argument '" + arg + "'");
        }
    }
    if (options.Device.empty()) return UsageError("no DEVICE given");
    if (const std::string error = share.Finish(options.Share); !error.empty())
        return UsageError(error);
    if (options.Share.Serve && options.Share.Serve->Caster)
        options.Share.Serve->Caster->Protocol = ProtocolName(options.Protocol);
    std::string host, port;
    if (options.Device.rfind("tcp:", 0) == 0 && !ParseTcpDevice(options.Device, host, port))
        return UsageError("'" + options.Device + "' is not of the form tcp://HOST:PORT");

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    Recorder recorder(options, stderr, stdout);
    TerminationSignals termination([&recorder](int) { recorder.Stop(); });
    return recorder.Run();
}

} // namespace veltrano::cli
