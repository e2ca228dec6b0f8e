// StaticMap: downloads the scatter plot's road-map background without blocking the window, and
// finds the map service key.
#include "gui/plot/static_map.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "core/app/settings.h"
#include "core/plot/static_map_url.h"
#include "io/secret_file.h"

namespace veltrano {

namespace {

constexpr const char* kUserAgent = "Mozilla/5.0 (Windows NT 6.3; Trident/7.0; rv 11.0) like Gecko";
constexpr const char* kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
// A 307 x 307 JPEG is some tens of kilobytes; a server sending far more is not a map service.
constexpr qsizetype kMaxBodyBytes = 4 * 1024 * 1024;

// A function-local static, built on first use and kept for the whole run, apart from any StaticMap
// object.
std::optional<std::string>& SecretStoreKey() {
    static std::optional<std::string> key;
    return key;
}

} // namespace

void SetSecretStoreMapKey(std::optional<std::string> key) {
    SecretStoreKey() = std::move(key);
}

QString DefaultMapApiKeyFile() {
    return SecretFilePath("map_api_key");
}

std::optional<std::string> ReadMapApiKey(const QString& keyFile, bool* warned) {
    // The environment wins, then the secret store, then the file. A variable holding only blanks
    // is trimmed to empty and falls through.
    const QByteArray fromEnvironment = qgetenv(kMapApiKeyVariable).trimmed();
    if (!fromEnvironment.isEmpty()) return fromEnvironment.toStdString();
    if (SecretStoreKey()) return SecretStoreKey();
    return ReadSecretFile(keyFile, warned);
}

StaticMap::StaticMap(QObject* parent)
    : QObject(parent), Network(new QNetworkAccessManager(this)), Host(Settings{}.StaticMapHost),
      KeyFile(DefaultMapApiKeyFile()) {
    // Requests go straight to the host, past any application or system proxy.
    Network->setProxy(QNetworkProxy::NoProxy);
    ReadTimer.setSingleShot(true);
    ReadTimer.setInterval(kReadTimeoutMs);
    OverallTimer.setSingleShot(true);
    OverallTimer.setInterval(kOverallTimeoutMs);
    // Both timers end in Fail, which returns at once once the reply is gone, so a timer firing
    // after the finish emits nothing.
    connect(&ReadTimer, &QTimer::timeout, this, &StaticMap::Fail);
    connect(&OverallTimer, &QTimer::timeout, this, &StaticMap::Fail);
}

StaticMap::~StaticMap() {
    DropReply();
}

bool StaticMap::DownloadStaticMap(double refLatitudeRad, double refLongitudeRad, int zoom) {
    // The earlier reply is disconnected and aborted first, so it can emit neither MapReady nor
    // MapFailed after this call.
    DropReply();
    const std::optional<std::string> key = ReadMapApiKey(KeyFile, &KeyFileWarned);
    if (!key) return false;
    const std::string url = StaticMapUrl(Host, refLatitudeRad, refLongitudeRad, zoom, *key);
    // An unusable host gives an empty URL. As with a missing key, nothing starts and no signal
    // follows.
    if (url.empty()) return false;

    QNetworkRequest request(QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode));
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setRawHeader("Accept", kAccept);
    // Redirects are not followed, so a 302 reply's own body reaches ReplyFinished and is judged
    // like a 200 one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    Reply = Network->get(request);
    // The read time-out runs from the moment the request is out; the connection itself is
    // bounded by the overall time-out only.
    connect(Reply, &QNetworkReply::requestSent, this, [this] { ReadTimer.start(); });
    // Each header change restarts the silence window, as each data chunk does in ReplyData.
    connect(Reply, &QNetworkReply::metaDataChanged, this, [this] { ReadTimer.start(); });
    connect(Reply, &QNetworkReply::readyRead, this, &StaticMap::ReplyData);
    connect(Reply, &QNetworkReply::finished, this, &StaticMap::ReplyFinished);
    // Data never restarts this timer, so the whole download is bounded by kOverallTimeoutMs
    // however steadily bytes arrive.
    OverallTimer.start();
    return true;
}

void StaticMap::Cancel() {
    DropReply();
}

void StaticMap::ReplyData() {
    if (!Reply) return;
    ReadTimer.start();
    Body += Reply->readAll();
    // A body past the cap is aborted at once rather than at the end, and Fail emits MapFailed.
    if (Body.size() > kMaxBodyBytes) Fail();
}

void StaticMap::ReplyFinished() {
    if (!Reply) return;
    Body += Reply->readAll();
    const bool transferOk = Reply->error() == QNetworkReply::NoError;
    const int status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Copied before DropReply, which clears Body.
    const QByteArray body = Body;
    DropReply();

    // Example: a 307 x 307 JPEG with status 200 gives MapReady, while a 300 x 300 JPEG or a PNG
    // gives MapFailed.
    QImage map;
    // Only a complete body: the JPEG reader draws a truncated picture without complaint.
    if (transferOk && (status == 200 || status == 302) && body.size() <= kMaxBodyBytes &&
        map.loadFromData(body, "JPG") && map.width() == kMapSize && map.height() == kMapSize) {
        emit MapReady(map.convertToFormat(QImage::Format_RGB32));
    } else {
        emit MapFailed();
    }
}

void StaticMap::Fail() {
    if (!Reply) return;
    DropReply();
    emit MapFailed();
}

// Runs from the destructor, Cancel, Fail, ReplyFinished and each new download. The timers and
// buffer are reset even when there is no reply.
void StaticMap::DropReply() {
    ReadTimer.stop();
    OverallTimer.stop();
    Body.clear();
    if (!Reply) return;
    QNetworkReply* reply = Reply;
    // Reply is nulled and disconnected before abort, which emits finished, so that emission
    // reaches neither slot.
    Reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    // deleteLater rather than delete, since this can run inside one of the reply's own signals.
    reply->deleteLater();
}

} // namespace veltrano
