// veltrano-cli record: its options, and the event loop the recorder runs in.
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands.h"
#include "io/termination_signals.h"
#include "recorder.h"

namespace veltrano::cli {

namespace {

constexpr const char* kRecordUsage =
    "usage: veltrano-cli record [--protocol nmea|binr|binr2] [--baud B|auto] [--duration S]\n"
    "                           [-o FILE] DEVICE|tcp://HOST:PORT\n"
    "\n"
    "Records a live receiver's stream to disk, as the program's Record does: the raw bytes\n"
    "exactly as they arrive, written to the system chunk by chunk (nothing read is lost if\n"
    "the recorder is killed) and synced every 128 KiB, and for BINR and BINR2 the NMEA file\n"
    "of the solutions beside it. The start-of-recording commands go to the receiver first and\n"
    "the end-of-recording commands last. When the receiver falls silent or its device goes\n"
    "away, the recorder synchronises again and goes on in a new file.\n"
    "Ctrl-C, SIGTERM or SIGHUP end the recording cleanly (exit 0).\n"
    "\n"
    "  --protocol P  nmea (default), binr or binr2\n"
    "  --baud B      record at B baud at once; 'auto' (default) first searches the rate the\n"
    "                receiver talks at, asks a BINR or BINR2 receiver to move to 115200 and\n"
    "                reports what it found\n"
    "  --duration S  end after S seconds of recording, at most 2000000 (default: until\n"
    "                stopped)\n"
    "  -o FILE       record file name; a time stamp _YYYYMMDD_hhmmss goes before its\n"
    "                extension. By default the receiver's version names the file (after\n"
    "                --baud auto), else rgfile.nme, rgfile.dat or rgfile.b2\n"
    "  DEVICE        a serial device such as /dev/ttyUSB0 or /dev/serial/by-id/...;\n"
    "                tcp://HOST:PORT reads a TCP server instead\n"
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

} // namespace

int RunRecord(int argc, char** argv) {
    RecordOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kRecordUsage, stdout);
            return kExitOk;
        }
        if (arg == "--protocol" && hasValue) {
            const std::optional<ProtocolKind> protocol = ParseProtocolName(argv[++i]);
            if (!protocol) return UsageError(std::string("unknown protocol '") + argv[i] + "'");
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
        } else if (options.Device.empty() && !arg.empty() && arg[0] != '-') {
            options.Device = arg;
        } else {
            return UsageError("unexpected argument '" + arg + "'");
        }
    }
    if (options.Device.empty()) return UsageError("no DEVICE given");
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
