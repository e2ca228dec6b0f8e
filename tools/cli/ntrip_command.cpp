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
#include "commands.h"
#include "core/ntrip/sourcetable.h"
#include "io/serial_link.h"
#include "io/tcp_link.h"
#include "io/termination_signals.h"
#include "sharing.h"

namespace veltrano::cli {

namespace {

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
    "\n"
    "  -o FILE       append the corrections to FILE\n"
    "  -o DEVICE     send them to a receiver on a serial device (/dev/ttyUSB0 ...) at --baud\n"
    "  -o tcp://HOST:PORT  send them to a receiver reached over TCP\n"
    "                (default: standard output, which must not be a terminal)\n"
    "  --baud B      the serial device's rate (default 115200)\n"
    "  --ntrip-version V  1 or 2 (default 2)\n"
    "  --position LAT,LON[,H]  the rover's position in degrees and metres: sent as GGA to\n"
    "                casters that need it; with --sourcetable, the nearest streams come first\n"
    "  --gga-every S  seconds between GGA sentences (default 10; 0: never)\n"
    "  --duration S  end after S seconds (default: until stopped)\n"
    "  --sourcetable list the caster's streams: mountpoint, identifier, format, navigation\n"
    "                systems, position, whether it wants GGA, and the distance\n"
    "\n"
    "The state (connecting, connected, reconnecting in N s), the bytes, their rate and the\n"
    "age of the last data are shown on standard error. Ctrl-C or SIGTERM end it (exit 0);\n"
    "exit 1 when the caster refuses or the output fails, 2 on a usage error.\n";

int UsageError(const std::string& message) {
    std::fprintf(stderr, "veltrano-cli ntrip: %s\n", message.c_str());
    std::fputs(kNtripUsage, stderr);
    return kExitUsage;
}

void PrintTable(const Sourcetable& table, bool near, double lat, double lon) {
    std::printf("%-20s %-24s %-14s %-16s %9s %10s %4s %s\n", "MOUNTPOINT", "IDENTIFIER", "FORMAT",
                "SYSTEMS", "LATITUDE", "LONGITUDE", "GGA", near ? "DISTANCE" : "");
    for (const SourcetableStream& s : table.Streams) {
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

// Where the corrections go: a file or standard output by descriptor, a receiver by its link.
class Output {
public:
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
            Link = std::make_unique<TcpLink>();
        } else if (struct stat info{}; stat(target.c_str(), &info) == 0 && S_ISCHR(info.st_mode)) {
            settings.PortName = target;
            settings.Baud = baud;
            Link = std::make_unique<SerialLink>();
        }
        if (Link) {
            if (!Link->Open(settings)) {
                error = target + ": " +
                        (Link->OpenFailureText().empty() ? "cannot open" : Link->OpenFailureText());
                return false;
            }
            return true;
        }
        Fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (Fd < 0) {
            error = target + ": " + std::strerror(errno);
            return false;
        }
        OwnsFd = true;
        return true;
    }

    bool Write(const QByteArray& bytes, std::string& error) {
        if (Link) {
            if (Link->Send(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                     static_cast<size_t>(bytes.size()))))
                return true;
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

    ~Output() {
        if (Link) Link->Close();
        if (OwnsFd) ::close(Fd);
    }

private:
    std::unique_ptr<ReceiverLink> Link;
    int Fd = -1;
    bool OwnsFd = false;
};

} // namespace

int RunNtrip(int argc, char** argv) {
    std::string urlText, output, positionText;
    bool table = false;
    int baud = 115200;
    int ggaEveryS = 10;
    double durationS = 0;
    NtripVersion version = NtripVersion::V2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kNtripUsage, stdout);
            return kExitOk;
        }
        if (arg == "--sourcetable") {
            table = true;
        } else if (arg == "-o" && hasValue) {
            output = argv[++i];
            if (output.empty()) return UsageError("-o needs a file or device");
        } else if (arg == "--position" && hasValue) {
            positionText = argv[++i];
        } else if (arg == "--ntrip-version" && hasValue) {
            const std::string v = argv[++i];
            if (v != "1" && v != "2") return UsageError("--ntrip-version takes 1 or 2");
            version = v == "1" ? NtripVersion::V1 : NtripVersion::V2;
        } else if ((arg == "--baud" || arg == "--gga-every" || arg == "--duration") && hasValue) {
            const std::string v = argv[++i];
            char* end = nullptr;
            const double value = std::strtod(v.c_str(), &end);
            const bool whole = value == std::floor(value);
            if (v.empty() || *end != '\0' ||
                (arg == "--baud" && (!whole || value < 50 || value > 4000000)) ||
                (arg == "--gga-every" && (!whole || value < 0 || value > 3600)) ||
                (arg == "--duration" && !(value > 0 && value <= 2e6))) {
                std::string message = arg;
                message += " does not take '";
                message += v;
                return UsageError(message + "'");
            }
            if (arg == "--baud") baud = static_cast<int>(value);
            if (arg == "--gga-every") ggaEveryS = static_cast<int>(value);
            if (arg == "--duration") durationS = value;
        } else if (urlText.empty() && arg.rfind("ntrip://", 0) == 0) {
            urlText = arg;
        } else {
            return UsageError("unexpected argument '" + arg + "'");
        }
    }
    if (urlText.empty()) return UsageError("no ntrip:// address given");
    double lat = 0, lon = 0, height = 0;
    std::string error;
    if (!positionText.empty() && !ParsePosition(positionText, lat, lon, height, error))
        return UsageError(error);

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    NtripClientSettings settings;
    NtripErrorKind kind = NtripErrorKind::None;
    if (!NtripSettingsFromUrl(urlText, settings, error, &kind)) {
        std::fprintf(stderr, "veltrano-cli ntrip: %s\n", error.c_str());
        // A missing password is the machine's setup, not a mistake on the command line.
        return kind == NtripErrorKind::NoPassword ? kExitFailure : kExitUsage;
    }
    settings.Request.Version = version;
    settings.GgaEveryS = ggaEveryS;
    NtripClient client;
    int exitCode = kExitOk;
    const bool live = isatty(STDERR_FILENO) != 0;
    bool ended = false;
    auto end = [&](int code, const std::string& message) {
        if (ended) return; // Stop reports its state once more
        ended = true;
        if (live) std::fputs("\n", stderr);
        if (!message.empty()) std::fprintf(stderr, "veltrano-cli ntrip: %s\n", message.c_str());
        exitCode = code;
        client.Stop();
        QCoreApplication::exit(code);
    };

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
    if (settings.Request.Mountpoint.empty())
        return UsageError("the address names no mountpoint (use --sourcetable to list them)");

    Output out;
    if (!out.Open(output, baud, error)) {
        std::fprintf(stderr, "veltrano-cli ntrip: %s\n", error.c_str());
        return kExitFailure;
    }
    if (!positionText.empty()) client.SetPosition(lat, lon, height);
    QObject::connect(&client, &NtripClient::Data, [&](const QByteArray& bytes) {
        std::string why;
        if (!out.Write(bytes, why))
            end(kExitFailure, (output.empty() ? "output" : output) + ": " + why);
    });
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
    QTimer duration;
    duration.setSingleShot(true);
    QObject::connect(&duration, &QTimer::timeout, [&] { end(kExitOk, {}); });
    if (durationS > 0) duration.start(static_cast<int>(durationS * 1000));
    if (!client.Start(settings)) {
        std::fprintf(stderr, "veltrano-cli ntrip: %s\n", client.Status().Error.c_str());
        return kExitUsage;
    }
    QCoreApplication::exec();
    const NtripClientStatus last = client.Status();
    std::fprintf(stderr, "%s bytes of corrections received\n", std::to_string(last.Bytes).c_str());
    return exitCode;
}

} // namespace veltrano::cli
