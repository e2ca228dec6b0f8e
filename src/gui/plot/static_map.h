// StaticMap: downloads the scatter plot's road-map background without blocking the window, and
// finds the map service key (environment or owner-only key file).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace veltrano {

// The map service key is never written to veltrano.ini nor printed: it comes from the
// environment variable VELTRANO_MAP_API_KEY, or else from a key file that only its owner can
// read (mode 0600 or 0400; any other mode is ignored with a warning naming the file on stderr).
inline constexpr const char* kMapApiKeyVariable = "VELTRANO_MAP_API_KEY";

// The key file: <generic config location>/veltrano/map_api_key, on Linux
// $XDG_CONFIG_HOME/veltrano/map_api_key, by default ~/.config/veltrano/map_api_key.
QString DefaultMapApiKeyFile();

// What the desktop's secret store gave (MapKeyStore), kept for the run; nullopt forgets it.
void SetSecretStoreMapKey(std::optional<std::string> key);

// The key from the environment, else from the secret store, else from `keyFile`; surrounding
// blanks and line ends are dropped. nullopt when neither gives a non-empty key. `warned`, when
// given, keeps the warning about a badly protected file to one per caller.
std::optional<std::string> ReadMapApiKey(const QString& keyFile, bool* warned = nullptr);

class StaticMap : public QObject {
    Q_OBJECT

public:
    static constexpr int kMapSize = 307;           // pixels, width and height
    static constexpr int kReadTimeoutMs = 500;     // longest silence once the request is sent
    static constexpr int kOverallTimeoutMs = 3000; // whole download, connection included

    explicit StaticMap(QObject* parent = nullptr);
    ~StaticMap() override;

    // The StaticMapHost setting; the default is the settings file's default.
    void SetHost(const std::string& host) { Host = host; }
    const std::string& GetHost() const { return Host; }
    // Where the key is looked for after the environment; DefaultMapApiKeyFile() unless changed.
    void SetKeyFile(const QString& path) { KeyFile = path; }

    // Starts fetching the map centred on the reference point (radians) at `zoom`. An unfinished
    // earlier download is dropped without a signal, so MapReady always belongs to the latest
    // call. Returns false when nothing was started (no key, unusable host): no signal follows
    // and the logo stays. Otherwise exactly one of MapReady and MapFailed follows, from the event
    // loop, within about kOverallTimeoutMs.
    bool DownloadStaticMap(double refLatitudeRad, double refLongitudeRad, int zoom);
    // Drops an unfinished download without a signal (the map was switched off, the window hid).
    void Cancel();
    bool Busy() const { return !Reply.isNull(); }

signals:
    // A decoded kMapSize x kMapSize map for the latest request.
    void MapReady(const QImage& map);
    // The latest request failed: no connection, time-out, a status other than 200 and 302, or a
    // body that is not a JPEG of the map's size. The logo stays; nobody is told more.
    void MapFailed();

private:
    void ReplyData();
    void ReplyFinished();
    void Fail();
    void DropReply();

    QNetworkAccessManager* Network = nullptr;
    QPointer<QNetworkReply> Reply;
    QByteArray Body;
    QTimer ReadTimer;
    QTimer OverallTimer;
    std::string Host;
    QString KeyFile;
    bool KeyFileWarned = false;
};

} // namespace veltrano
