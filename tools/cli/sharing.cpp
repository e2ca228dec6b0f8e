// Stream sharing and corrections for the headless commands.
#include "sharing.h"

#include <QByteArray>

#include <cstdlib>

#include "core/ntrip/ntrip_url.h"
#include "io/secret_file.h"

namespace veltrano::cli {

// An empty environment variable counts as unset, so the file is then tried; the file's text is
// returned as ReadSecretFile gives it, and `error` is written only when both sources come up
// empty.
std::optional<std::string> FindPassword(const char* variable, const char* fileName,
                                        std::string& error) {
    const QByteArray fromEnvironment = qgetenv(variable);
    if (!fromEnvironment.isEmpty()) return fromEnvironment.toStdString();
    const QString file = SecretFilePath(fileName);
    if (std::optional<std::string> fromFile = ReadSecretFile(file)) return fromFile;
    error = std::string("no password: set ") + variable + " or write it to " + file.toStdString() +
            " (chmod 600)";
    return std::nullopt;
}

// Splits at the last colon, so "[::1]:2101" gives host "[::1]" and port "2101", and "2101" alone
// keeps host 127.0.0.1.
bool ParseListenAddress(const std::string& text, QHostAddress& address, quint16& port,
                        std::string& error) {
    std::string host = "127.0.0.1";
    std::string portText = text;
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
        // Brackets are stripped only with something between them, leaving "::1" for setAddress;
        // any other host text goes to setAddress unchanged.
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
    }
    char* end = nullptr;
    const long value = std::strtol(portText.c_str(), &end, 10);
    // `*end` must be the terminator, so "80x" fails; "" fails on its own test. The range is
    // checked here, before the cast to quint16 below, so no value can wrap.
    if (portText.empty() || *end != '\0' || value < 1 || value > 65535) {
        error = "the port must be a number from 1 to 65535, not '" + portText + "'";
        return false;
    }
    if (!address.setAddress(QString::fromStdString(host))) {
        error = "'" + host + "' is not an IP address (give one of this computer's, or 0.0.0.0)";
        return false;
    }
    port = static_cast<quint16>(value);
    return true;
}

// Reads up to three numbers with strtod, stepping over one comma after each. For "51.5,-0.1" the
// second number is followed by the terminator, not a comma, so count is bumped to 2 and the loop
// ends; height stays 0. "51.5," stops with count 1 when strtod reads nothing.
bool ParsePosition(const std::string& text, double& lat, double& lon, double& height,
                   std::string& error) {
    double values[3] = {0, 0, 0};
    const char* p = text.c_str();
    int count = 0;
    for (; count < 3; ++count) {
        char* end = nullptr;
        values[count] = std::strtod(p, &end);
        if (end == p) break;
        p = end;
        if (*p != ',') {
            ++count;
            break;
        }
        ++p;
    }
    // Leftover text, as in "1,2,3,4" where p stops at "4", is refused. The negated range tests
    // also refuse a NaN from strtod, since every comparison with NaN is false.
    if (*p != '\0' || count < 2 || !(values[0] >= -90 && values[0] <= 90) ||
        !(values[1] >= -180 && values[1] <= 180)) {
        error = "a position is LAT,LON[,H] in degrees and metres, not '" + text + "'";
        return false;
    }
    lat = values[0];
    lon = values[1];
    height = values[2];
    return true;
}

tools::Option NtripVersionOption(NtripVersion& version) {
    // The handler returns an empty string on success and the message otherwise; it writes through
    // a reference, so `version` must outlive parsing.
    return {"--ntrip-version", 0, "V", "1 or 2 (default 2)", [&version](const std::string& value) {
                if (value != "1" && value != "2")
                    return std::string("--ntrip-version takes 1 or 2");
                version = value == "1" ? NtripVersion::V1 : NtripVersion::V2;
                return std::string();
            }};
}

// Host, port, mountpoint and user are written before the password lookup, so a failure for a
// missing password leaves them set.
bool NtripSettingsFromUrl(const std::string& text, NtripClientSettings& settings,
                          std::string& error, NtripErrorKind* kind) {
    const std::optional<NtripUrl> url = ParseNtripUrl(text, error);
    if (!url) {
        if (kind != nullptr) *kind = NtripErrorKind::BadAddress;
        return false;
    }
    settings.Request.Host = url->Host;
    settings.Request.Port = url->Port;
    settings.Request.Mountpoint = url->Mountpoint;
    settings.Request.User = url->User;
    // Cleared first, so a password from earlier settings never stays with an address that names no
    // user.
    settings.Request.Password.clear();
    if (!url->User.empty()) {
        const std::optional<std::string> password =
            FindPassword(kNtripPasswordVariable, kNtripPasswordFile, error);
        if (!password) {
            if (kind != nullptr) *kind = NtripErrorKind::NoPassword;
            return false;
        }
        settings.Request.Password = *password;
    }
    return true;
}

Sharing::Sharing(ReceiverRun& run, std::function<void(const std::string&)> log)
    : Run(run), Log(std::move(log)) {}

// Stop disconnects the lambdas that capture `this`, so the run's client and server cannot call
// into a destroyed Sharing.
Sharing::~Sharing() {
    Stop();
}

// The server is started before the client; if the client then fails, the server stays up until
// Stop.
bool Sharing::Start(const SharingOptions& options, std::string& error) {
    if (options.Serve) {
        StreamServer& server = Run.Sharing();
        QString why;
        if (!server.Listen(*options.Serve, &why)) {
            error = "cannot serve the stream on " + why.toStdString();
            return false;
        }
        // Set only after Listen succeeds, so Stop closes only a server this object started.
        Server = &server;
        Connections.push_back(
            QObject::connect(Server, &StreamServer::Event,
                             [this](const QString& text) { Log(text.toStdString()); }));
        const StreamServerSettings& s = *options.Serve;
        std::string where =
            s.Address.toString().toStdString() + ":" + std::to_string(Server->Port());
        if (s.Caster) where = "ntrip://" + where + "/" + s.Caster->Mountpoint;
        Log("serving the receiver's stream on " + where);
        // The password clause is added unless a caster with a user is configured.
        if (!s.Address.isLoopback())
            Log("warning: anyone who can reach this computer on port " +
                std::to_string(Server->Port()) + " can read the receiver's stream" +
                (s.Caster && !s.Caster->User.empty() ? "" : ", and no password is asked"));
    }
    if (options.Ntrip) {
        NtripClient& client = Run.Corrections();
        Connections.push_back(QObject::connect(&client, &NtripClient::StatusChanged, [this] {
            const NtripClientStatus status = Client->Status();
            // Only changes of phase are logged; repeated signals in the same phase are dropped.
            if (status.Phase == LastPhase) return;
            LastPhase = status.Phase;
            Log("ntrip: " + NtripStatusText(status));
        }));
        // Assigned before client.Start, so the status lambda above can read Client if Start
        // signals at once.
        Client = &client;
        // Zeroed here, so the sent and held counts shown by StatusText cover this start only.
        Run.ClearCorrectionCounts();
        if (!client.Start(*options.Ntrip)) {
            error = "ntrip: " + client.Status().Error;
            // Nulled so Stop and StatusText leave the failed client alone; its connection stays in
            // Connections until Stop.
            Client = nullptr;
            return false;
        }
    }
    return true;
}

// Calling it twice is harmless: the pointers are null and the list empty after the first call.
void Sharing::Stop() {
    if (Client) Client->Stop();
    Client = nullptr;
    if (Server) Server->Close();
    Server = nullptr;
    // The run outlives this: what its client and server say later is not logged here.
    for (const QMetaObject::Connection& connection : Connections)
        QObject::disconnect(connection);
    Connections.clear();
}

// Each part starts with " | ", so the text can be appended to a status line as it stands.
std::string Sharing::StatusText() const {
    std::string text;
    if (Client) {
        const NtripClientStatus status = Client->Status();
        // While connected the bytes sent are shown; in any other phase, the status text.
        text += " | ntrip " + (status.Phase == NtripPhase::Connected
                                   ? ByteCountText(Run.CorrectionsSent()) + " to the receiver"
                                   : NtripStatusText(status));
        if (Run.CorrectionsHeld() > 0)
            text += ", " + ByteCountText(Run.CorrectionsHeld()) + " not sent (not recording)";
    }
    if (Server) {
        const int n = Server->ClientCount();
        text += " | " + std::to_string(n) + (n == 1 ? " client" : " clients");
    }
    return text;
}

} // namespace veltrano::cli
