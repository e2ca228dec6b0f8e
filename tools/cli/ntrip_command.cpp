// veltrano-cli ntrip: corrections from an NTRIP caster to a file, a receiver or standard
// output, and a caster's sourcetable.
#include <QCoreApplication>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "byte_source.h"
#include "command_line.h"
#include "core/ntrip/sourcetable.h"
#include "io/ntrip_client.h"
#include "io/termination_signals.h"
#include "run/receiver_run.h"
#include "sharing.h"

namespace veltrano::cli {

namespace {

// Head of the ntrip help text handed to CommandLine; kNtripTail follows it and lists the status
// line and the exit codes.
constexpr const char* kNtripUsage =
    "usage: veltrano-cli ntrip [--ntrip-version 1|2] [--gga-every S --position LAT,LON[,H]]\n"
    "                          [-o FILE|DEVICE|tcp://HOST:PORT [--baud B]] [--duration S]\n"
    "                          ntrip://[USER@]HOST[:PORT]/MOUNT\n"
    "       veltrano-cli ntrip --sourcetable [--position LAT,LON] ntrip://HOST[:PORT]/\n"
    "\n"
    "Receives a mountpoint's corrections from an NTRIP caster (NTRIP 1.0 or 2.0, chunked\n"
    "or not, Basic authorization) and writes them, unchanged, to a file, a receiver or\n"
    "standard output. A dropped or unreachable caster is tried again after 1, 2, 4 ... 60 s;\n"
    "a wrong password or an unknown mountpoint ends the command. The port defaults to 2101.\n"
    "The password of USER comes from VELTRANO_NTRIP_PASSWORD, else from the file\n"
    "~/.config/veltrano/ntrip_password, which must be readable by its owner only; it is never\n"
    "given on the command line.\n"
    "\n";

constexpr const char* kNtripTail =
    "\n"
    "The state (connecting, connected, reconnecting in N s), the bytes, their rate and the\n"
    "age of the last data are shown on standard error. Ctrl-C or SIGTERM end it (exit 0);\n"
    "exit 1 when the caster refuses or the output fails, 2 on a usage error.\n";

// The table goes to standard output and the incomplete-table note to standard error, so a
// redirected table holds only rows. The DISTANCE header and the distances appear only when `near`
// is set.
void PrintTable(const Sourcetable& table, bool near, double lat, double lon) {
    std::printf("%-20s %-24s %-14s %-16s %9s %10s %4s %s\n", "MOUNTPOINT", "IDENTIFIER", "FORMAT",
                "SYSTEMS", "LATITUDE", "LONGITUDE", "GGA", near ? "DISTANCE" : "");
    for (const SourcetableStream& s : table.Streams) {
        // Holds either "-" or the two coordinates, "%9.4f %10.4f" = 9 + 1 + 10 = 20 characters,
        // which the row prints as one %20s column under the header's "%9s %10s".
        char where[48] = "-";
        if (s.HasPosition)
            std::snprintf(where, sizeof where, "%9.4f %10.4f", s.Latitude, s.Longitude);
        std::string distance;
        if (near && s.HasPosition) {
            char km[32];
            std::snprintf(km, sizeof km, "%.1f km",
                          GreatCircleKm(lat, lon, s.Latitude, s.Longitude));
            distance = km;
        }
        std::printf("%-20s %-24s %-14s %-16s %20s %4s %s\n", s.Mountpoint.c_str(),
                    s.Identifier.c_str(), s.Format.c_str(), s.NavSystem.c_str(), where,
                    s.Nmea ? "yes" : "no", distance.c_str());
    }
    if (!table.Complete) std::fputs("(the table ended without ENDSOURCETABLE)\n", stderr);
}

// Where the corrections go: a file or standard output by descriptor, a receiver by the run's
// link.
class Output {
public:
    explicit Output(ReceiverRun& run) : Run(run) {}

    bool Open(const std::string& target, int baud, std::string& error) {
        std::string host, port;
        if (target.empty()) {
            if (isatty(STDOUT_FILENO)) {
                error = "standard output is a terminal: give -o FILE or redirect it";
                return false;
            }
            Fd = STDOUT_FILENO;
            return true;
        }
        LinkSettings settings;
        if (ParseTcpDevice(target, host, port)) {
            settings.PortName = "TCP";
            settings.TcpHost = host;
            settings.TcpPort = port;
            ToReceiver = true;
        } else if (struct stat info{}; stat(target.c_str(), &info) == 0 && S_ISCHR(info.st_mode)) {
            settings.PortName = target;
            settings.Baud = baud;
            ToReceiver = true;
        }
        if (ToReceiver) {
            ReceiverLink& link = Run.Link();
            // The link's own failure text is used when it has one, else "cannot open", and it is
            // prefixed with the target.
            if (!link.Open(settings)) {
                error = target + ": " +
                        (link.OpenFailureText().empty() ? "cannot open" : link.OpenFailureText());
                return false;
            }
            return true;
        }
        // O_APPEND adds to an earlier capture instead of truncating it, O_CREAT makes it with mode
        // 0644, and O_CLOEXEC keeps the descriptor out of child processes.
        Fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (Fd < 0) {
            error = target + ": " + std::strerror(errno);
            return false;
        }
        OwnsFd = true;
        return true;
    }

    // Receiver output goes through the run as one byte vector. File output loops because write may
    // take only part of the buffer; EINTR retries the same offset, and any other failure or a
    // zero-byte write ends with strerror's text.
    bool Write(const QByteArray& bytes, std::string& error) {
        if (ToReceiver) {
            const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
            if (Run.SendToReceiver(Bytes(data, data + bytes.size()))) return true;
            error = "the receiver link failed";
            return false;
        }
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(Fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = std::strerror(errno);
                return false;
            }
            done += n;
        }
        return true;
    }

    // Only a descriptor this object opened is closed, so standard output is left open; the link is
    // closed only when it was opened for the receiver.
    ~Output() {
        if (ToReceiver) Run.Link().Close();
        if (OwnsFd) ::close(Fd);
    }

private:
    ReceiverRun& Run;
    bool ToReceiver = false;
    int Fd = -1;
    bool OwnsFd = false;
};

} // namespace

// Options are parsed first and the position and URL checked. After that the run takes one of two
// paths, both in a Qt event loop: listing the sourcetable, or streaming a mountpoint to the output
// until a failure, a signal or --duration ends it.
int RunNtrip(int argc, char** argv) {
    std::string urlText, output, positionText;
    bool table = false;
    int baud = 115200;
    int ggaEveryS = 10;
    double durationS = 0;
    NtripVersion version = NtripVersion::V2;
    CommandLine line("ntrip", kNtripUsage, kNtripTail);
    // A number option: a value `fits` takes, else "NAME does not take 'V'".
    auto number = [](const char* name, auto fits, auto set) {
        return [=](const std::string& value) {
            double n = 0;
            if (!tools::ReadNumber(value, n) || !fits(n))
                return std::string(name) + " does not take '" + value + "'";
            set(n);
            return std::string();
        };
    };
    line.Table.Options = {
        {"", 'o', "FILE|DEVICE|tcp://HOST:PORT",
         "append the corrections to FILE, send them to a receiver on a serial\n"
         "DEVICE (/dev/ttyUSB0 ...) at --baud, or to one reached over TCP\n"
         "(default: standard output, which must not be a terminal)",
         [&output](const std::string& value) {
             output = value;
             return value.empty() ? std::string("-o needs a file or device") : std::string();
         },
         "-o needs a file or device"},
        {"--baud", 0, "B", "the serial device's rate (default 115200)",
         number(
             "--baud", [](double n) { return n == std::floor(n) && n >= 50 && n <= 4000000; },
             [&baud](double n) { baud = static_cast<int>(n); })},
        NtripVersionOption(version),
        {"--position", 0, "LAT,LON[,H]",
         "the rover's position in degrees and metres: sent as GGA to\n"
         "casters that need it; with --sourcetable, the nearest streams come first",
         [&positionText](const std::string& value) {
             positionText = value;
             return std::string();
         }},
        {"--gga-every", 0, "S", "seconds between GGA sentences (default 10; 0: never)",
         number(
             "--gga-every", [](double n) { return n == std::floor(n) && n >= 0 && n <= 3600; },
             [&ggaEveryS](double n) { ggaEveryS = static_cast<int>(n); })},
        {"--duration", 0, "S", "end after S seconds (default: until stopped)",
         number(
             "--duration", [](double n) { return n > 0 && n <= 2e6; },
             [&durationS](double n) { durationS = n; })},
        {"--sourcetable", 0, "",
         "list the caster's streams: mountpoint, identifier, format, navigation\n"
         "systems, position, whether it wants GGA, and the distance",
         [&table](const std::string&) {
             table = true;
             return std::string();
         }},
    };
    line.Table.Word = [&urlText](const std::string& word) {
        if (!urlText.empty() || word.rfind("ntrip://", 0) != 0) return false;
        urlText = word;
        return true;
    };
    if (const auto exit = line.Parse(argc, argv)) return *exit;
    if (urlText.empty()) return line.UsageError("no ntrip:// address given");
    double lat = 0, lon = 0, height = 0;
    std::string error;
    // The position is parsed after all options, so a bad one is reported as a usage error like the
    // others.
    if (!positionText.empty() && !ParsePosition(positionText, lat, lon, height, error))
        return line.UsageError(error);

    // Qt sees only the program name, so it never reads the command's own options.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    NtripClientSettings settings;
    NtripErrorKind kind = NtripErrorKind::None;
    // A missing password exits 1 like other failures; every other URL error exits 2 as a usage
    // error.
    if (!NtripSettingsFromUrl(urlText, settings, error, &kind)) {
        std::fprintf(stderr, "veltrano-cli ntrip: %s\n", error.c_str());
        // A missing password is the machine's setup, not a mistake on the command line.
        return kind == NtripErrorKind::NoPassword ? kExitFailure : kExitUsage;
    }
    // The version and GGA interval from the options replace whatever the URL reading put in the
    // settings.
    settings.Request.Version = version;
    settings.GgaEveryS = ggaEveryS;
    // The run's client and link: the corrections reach a receiver as the program's would.
    ReceiverRun run;
    NtripClient& client = run.Corrections();
    int exitCode = kExitOk;
    // On a terminal the status line is redrawn in place; otherwise one line is written for each
    // change of phase.
    const bool live = isatty(STDERR_FILENO) != 0;
    bool ended = false;
    // Reentrant and single-shot: client.Stop() can emit StatusChanged again, which may call end.
    // The flag keeps the first exit code and message and prevents recursion. The leading newline
    // ends a live status line before the message.
    auto end = [&](int code, const std::string& message) {
        if (ended) return; // Stop reports its state once more
        ended = true;
        if (live) std::fputs("\n", stderr);
        if (!message.empty()) std::fprintf(stderr, "veltrano-cli ntrip: %s\n", message.c_str());
        exitCode = code;
        client.Stop();
        QCoreApplication::exit(code);
    };

    // Handlers are connected before the fetch so a quick answer is not lost. The table is sorted
    // on a copy, and only when a position was given.
    if (table) {
        QObject::connect(&client, &NtripClient::SourcetableReady, [&](const Sourcetable& t) {
            Sourcetable sorted = t;
            if (!positionText.empty()) SortNearestFirst(sorted.Streams, lat, lon);
            PrintTable(sorted, !positionText.empty(), lat, lon);
            QCoreApplication::exit(kExitOk);
        });
        QObject::connect(&client, &NtripClient::SourcetableFailed, [&](const QString& why) {
            std::fprintf(stderr, "veltrano-cli ntrip: %s\n", why.toStdString().c_str());
            QCoreApplication::exit(kExitFailure);
        });
        if (!client.FetchSourcetable(settings)) return kExitUsage;
        return QCoreApplication::exec();
    }
    // Checked only here, so an address without a mountpoint is still valid for --sourcetable.
    if (settings.Request.Mountpoint.empty())
        return line.UsageError("the address names no mountpoint (use --sourcetable to list them)");

    // Declared after `run`, so it is destroyed first and closes the run's link while the run still
    // exists.
    Output out(run);
    if (!out.Open(output, baud, error)) {
        std::fprintf(stderr, "veltrano-cli ntrip: %s\n", error.c_str());
        return kExitFailure;
    }
    if (!positionText.empty()) client.SetPosition(lat, lon, height);
    // A write failure ends the command with exit 1, naming the -o target or "output".
    QObject::connect(&client, &NtripClient::Data, [&](const QByteArray& bytes) {
        std::string why;
        if (!out.Write(bytes, why))
            end(kExitFailure, (output.empty() ? "output" : output) + ": " + why);
    });
    // Remembers the last phase shown, so off a terminal only a change of phase prints a line. On a
    // terminal "\r" returns to the line start and "\033[K" clears what the previous text left.
    NtripPhase shown = NtripPhase::Idle;
    QObject::connect(&client, &NtripClient::StatusChanged, [&] {
        const NtripClientStatus status = client.Status();
        if (status.Phase == NtripPhase::Failed) {
            end(kExitFailure, status.Error);
            return;
        }
        if (live) {
            std::fprintf(stderr, "\r%s\033[K", NtripStatusText(status).c_str());
        } else if (status.Phase != shown) {
            std::fprintf(stderr, "%s\n", NtripStatusText(status).c_str());
        }
        shown = status.Phase;
    });
    TerminationSignals termination([&](int) { end(kExitOk, {}); });
    // --duration is at most 2e6 s, which becomes at most 2,000,000,000 ms and fits in an int; for
    // example 1.5 s starts a 1500 ms single-shot timer.
    QTimer duration;
    duration.setSingleShot(true);
    QObject::connect(&duration, &QTimer::timeout, [&] { end(kExitOk, {}); });
    if (durationS > 0) duration.start(static_cast<int>(durationS * 1000));
    // A client that cannot start reports its status error and exits 2.
    if (!client.Start(settings)) {
        std::fprintf(stderr, "veltrano-cli ntrip: %s\n", client.Status().Error.c_str());
        return kExitUsage;
    }
    // exec's result is not used; exitCode holds whatever end() set, and stays 0 if end() never
    // ran.
    QCoreApplication::exec();
    const NtripClientStatus last = client.Status();
    std::fprintf(stderr, "%s bytes of corrections received\n", std::to_string(last.Bytes).c_str());
    return exitCode;
}

} // namespace veltrano::cli
