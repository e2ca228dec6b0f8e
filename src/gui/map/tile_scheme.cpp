// The "veltrano-tile" scheme: tile requests of the web map answered from the TileStore.
#include "gui/map/tile_scheme.h"

#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "gui/map/tile_store.h"

namespace veltrano {

namespace {

constexpr const char* kTileHost = "tiles";

QByteArray MimeTypeOf(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG")) return "image/png";
    if (bytes.startsWith("\xFF\xD8\xFF")) return "image/jpeg";
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return "image/webp";
    return "application/octet-stream";
}

} // namespace

void RegisterTileScheme() {
    QWebEngineUrlScheme scheme(kTileScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QString TileSchemeUrlTemplate() {
    return QString("%1://%2/{z}/{x}/{y}").arg(kTileScheme, kTileHost);
}

void InstallTileScheme(QWebEngineProfile& profile, TileStore& store) {
    profile.installUrlSchemeHandler(kTileScheme, new TileSchemeHandler(store, &profile));
}

TileSchemeHandler::TileSchemeHandler(TileStore& store, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), Store(&store) {}

void TileSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    // Only checked numbers reach the store, whatever a page asks for.
    const std::optional<TileId> tile =
        url.host() == kTileHost ? ParseTilePath(url.path().mid(1).toStdString()) : std::nullopt;
    if (job->requestMethod() != "GET" || !tile) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    if (!Store) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // The job goes when the page drops the request; the store then forgets it too.
    Store->Fetch(*tile, job, [job](const TileAnswer& answer) {
        if (answer.Bytes.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(answer.Bytes);
        job->reply(MimeTypeOf(answer.Bytes), body);
    });
}

} // namespace veltrano
