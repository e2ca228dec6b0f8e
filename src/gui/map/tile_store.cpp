// TileStore: tiles from a server (disk cache, two connections, stale copies when offline), a tile
// folder or an MBTiles file.
#include "gui/map/tile_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

#include "core/plot/map_tile_url.h"
#include "gui/plot/static_map.h"

namespace veltrano {

namespace {

constexpr int64_t kBytesPerMegabyte = 1024 * 1024;

QString NumberName(const TileId& tile) {
    return QString("%1/%2/%3").arg(tile.Z).arg(tile.X).arg(tile.Y);
}

// A reply's failure in words that never carry the address (it may hold the key).
QString FailureText(QNetworkReply* reply) {
    const QUrl url = reply->url();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QString why;
    if (status.isValid() && status.toInt() != 200) {
        why = QString("HTTP %1").arg(status.toInt());
    } else {
        why = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
    }
    return QString("Map tiles: %1 gave no tile (%2)").arg(url.host(), why);
}

std::optional<int> ZoomNumber(const QString& text) {
    bool ok = false;
    const int zoom = text.trimmed().toInt(&ok);
    if (!ok || zoom < 0 || zoom > kMaxTileZoom) return std::nullopt;
    return zoom;
}

} // namespace

TileStore::TileStore(QString cacheFolder, QObject* parent)
    : QObject(parent), CachePath(std::move(cacheFolder)) {
    Network = new QNetworkAccessManager(this);
    Cache = new QNetworkDiskCache(this);
    Cache->setCacheDirectory(CachePath);
    Cache->setMaximumCacheSize(CacheMB * kBytesPerMegabyte);
    Network->setCache(Cache);
    Configure(kDefaultMapTileUrl, "", CacheMB);
}

TileStore::~TileStore() {
    CloseMbTiles();
}

QString TileStore::DefaultCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/tiles";
}

QByteArray TileStore::UserAgent() {
    return "Veltrano/" VELTRANO_VERSION " (+GNSS receiver monitor)";
}

void TileStore::Configure(const std::string& source, const std::string& attribution,
                          int cacheMegabytes) {
    GiveUpAll("Map tiles: the tile source changed");
    CloseMbTiles();
    CacheMB = cacheMegabytes;
    Cache->setMaximumCacheSize(CacheMB * kBytesPerMegabyte);
    SourceText = source;
    SourceKind = ClassifyMapTileSource(source);
    if (SourceKind == MapTileSourceKind::Invalid) {
        SourceText = kDefaultMapTileUrl;
        SourceKind = MapTileSourceKind::Server;
    }
    OpenError.clear();
    LayerUrl.clear();
    LocalPath.clear();
    SourceMaxZoom = kServerTileMaxZoom;
    AttributionText = QString::fromStdString(attribution);
    if (SourceKind == MapTileSourceKind::Server) {
        ConfiguredAttribution = attribution;
        TakeServerLayer();
        return;
    }
    LocalPath = QDir::cleanPath(QString::fromStdString(SourceText));
    if (SourceKind == MapTileSourceKind::Folder)
        OpenFolder();
    else
        OpenMbTiles();
}

// The key is read again for every tile: it may come later (the secret store answers, the user
// types one in the map settings) or change.
void TileStore::TakeServerLayer() {
    std::optional<std::string> key;
    if (MapTileUrlNeedsKey(SourceText)) key = ReadMapApiKey(DefaultMapApiKeyFile());
    const MapTileLayer layer = MakeMapTileLayer(SourceText, ConfiguredAttribution, key);
    LayerUrl = layer.Url;
    AttributionText = QString::fromStdString(layer.Attribution);
    OpenError = LayerUrl.empty()
                    ? QString("Map tiles: the tile address asks for a map key, and none is set")
                    : QString();
}

void TileStore::OpenFolder() {
    const QDir folder(LocalPath);
    if (!folder.exists()) {
        OpenError = QString("Map tiles: the tile folder %1 does not exist").arg(LocalPath);
        return;
    }
    std::optional<int> highest;
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::optional<int> zoom = ZoomNumber(name);
        if (zoom && name == QString::number(*zoom)) highest = std::max(highest.value_or(0), *zoom);
    }
    if (!highest) {
        OpenError = QString("Map tiles: %1 holds no zoom folders (0, 1, 2 ... each with "
                            "<x>/<y>.png tiles)")
                        .arg(LocalPath);
        return;
    }
    SourceMaxZoom = *highest;
}

void TileStore::OpenMbTiles() {
    const QFileInfo info(LocalPath);
    if (!info.isFile() || !info.isReadable()) {
        OpenError = QString("Map tiles: cannot read the MBTiles file %1: %2")
                        .arg(LocalPath, info.exists() ? "not a readable file" : "no such file");
        return;
    }
    MbTilesConnection = QString("veltrano-tiles-%1").arg(quintptr(this));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", MbTilesConnection);
        db.setDatabaseName(LocalPath);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QString problem;
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery zoom(db);
            // The metadata's maxzoom when it is there, else the highest zoom of the tiles.
            if (zoom.exec("SELECT value FROM metadata WHERE name = 'maxzoom'") && zoom.next())
                SourceMaxZoom = ZoomNumber(zoom.value(0).toString()).value_or(-1);
            else
                SourceMaxZoom = -1;
            QSqlQuery highest(db);
            if (SourceMaxZoom < 0) {
                if (highest.exec("SELECT MAX(zoom_level) FROM tiles") && highest.next() &&
                    !highest.value(0).isNull())
                    SourceMaxZoom = ZoomNumber(highest.value(0).toString()).value_or(-1);
                else
                    problem = highest.lastError().isValid() ? highest.lastError().text()
                                                            : "it holds no tiles";
            }
            QSqlQuery credit(db);
            if (AttributionText.isEmpty() &&
                credit.exec("SELECT value FROM metadata WHERE name = 'attribution'") &&
                credit.next()) {
                // Often HTML with a link; the picture shows plain text.
                AttributionText = credit.value(0).toString().remove(QRegularExpression("<[^>]*>"));
            }
        }
        if (!problem.isEmpty() || SourceMaxZoom < 0) {
            OpenError =
                QString("Map tiles: %1 is not a usable MBTiles file (%2); make it again with a "
                        "tool that writes MBTiles")
                    .arg(LocalPath, problem.isEmpty() ? "no zoom levels" : problem);
            SourceMaxZoom = kServerTileMaxZoom;
        }
    }
    if (!OpenError.isEmpty()) CloseMbTiles();
}

void TileStore::CloseMbTiles() {
    if (MbTilesConnection.isEmpty()) return;
    {
        QSqlDatabase db = QSqlDatabase::database(MbTilesConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(MbTilesConnection);
    MbTilesConnection.clear();
}

uint64_t TileStore::Fetch(const TileId& tile, QObject* receiver, Done done) {
    if (SourceKind == MapTileSourceKind::Server && MapTileUrlNeedsKey(SourceText))
        TakeServerLayer();
    const uint64_t ticket = NextTicket++;
    Waiter waiter{ticket, receiver, std::move(done)};
    auto same =
        std::find_if(Jobs.begin(), Jobs.end(), [&](const Job& job) { return job.Tile == tile; });
    if (same != Jobs.end()) {
        same->Waiters.push_back(std::move(waiter));
        return ticket;
    }
    Jobs.push_back({tile, {}, nullptr});
    Jobs.back().Waiters.push_back(std::move(waiter));
    const auto waiting = std::count_if(Jobs.begin(), Jobs.end(),
                                       [](const Job& job) { return job.Reply == nullptr; });
    if (waiting > kMaxQueued) {
        auto oldest = std::find_if(Jobs.begin(), Jobs.end(),
                                   [](const Job& job) { return job.Reply == nullptr; });
        // Answered from the event loop like every other answer.
        auto given = std::make_shared<Job>(std::move(*oldest));
        Jobs.erase(oldest);
        QTimer::singleShot(0, this, [given] {
            const TileAnswer answer{given->Tile, {}, "Map tiles: too many tiles waiting", false};
            for (const Waiter& w : given->Waiters)
                if (w.Receiver) w.Callback(answer);
        });
    }
    SchedulePump();
    return ticket;
}

void TileStore::Cancel(uint64_t ticket) {
    for (Job& job : Jobs) {
        std::erase_if(job.Waiters, [ticket](const Waiter& w) { return w.Ticket == ticket; });
    }
}

void TileStore::SchedulePump() {
    if (PumpPosted) return;
    PumpPosted = true;
    QTimer::singleShot(0, this, [this] {
        PumpPosted = false;
        Pump();
    });
}

void TileStore::Pump() {
    // Nobody wants them any more: they never leave the queue.
    for (Job& job : Jobs)
        std::erase_if(job.Waiters, [](const Waiter& w) { return w.Receiver.isNull(); });
    std::erase_if(Jobs, [](const Job& job) { return !job.Reply && job.Waiters.empty(); });
    // One at a time, found again after each: an answer's receiver may ask for more tiles.
    const auto answerable = [this](const Job& job) {
        return !job.Reply && (SourceKind != MapTileSourceKind::Server || !OpenError.isEmpty() ||
                              !IsValidTile(job.Tile));
    };
    for (auto it = std::find_if(Jobs.begin(), Jobs.end(), answerable); it != Jobs.end();
         it = std::find_if(Jobs.begin(), Jobs.end(), answerable)) {
        const TileId tile = it->Tile;
        if (!IsValidTile(tile))
            Finish(it, {tile, {}, "Map tiles: no such tile " + NumberName(tile), false});
        else if (!OpenError.isEmpty())
            Finish(it, {tile, {}, OpenError, false});
        else
            Finish(it, ReadLocal(tile));
    }
    for (Job& job : Jobs) {
        if (Running >= kMaxConnections) break;
        if (!job.Reply) Start(job);
    }
}

void TileStore::Start(Job& job) {
    const TileId& t = job.Tile;
    QNetworkRequest request(QUrl(QString::fromStdString(MapTileAddress(LayerUrl, t.Z, t.X, t.Y))));
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
    // Fresh cached tiles are not asked for again; stale ones are asked with their validators.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = Network->get(request);
    job.Reply = reply;
    ++Running;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { ReplyFinished(reply); });
}

void TileStore::ReplyFinished(QNetworkReply* reply) {
    reply->deleteLater();
    --Running;
    auto job =
        std::find_if(Jobs.begin(), Jobs.end(), [reply](const Job& j) { return j.Reply == reply; });
    if (job != Jobs.end()) {
        if (reply->error() == QNetworkReply::NoError) {
            KeepHeaderless(reply);
            Finish(job, {job->Tile, reply->readAll(), {}, false});
        } else {
            Finish(job, StaleCopy(job->Tile, reply));
        }
    }
    SchedulePump();
}

void TileStore::KeepHeaderless(QNetworkReply* reply) {
    if (reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool()) return;
    QNetworkCacheMetaData meta = Cache->metaData(reply->url());
    if (!meta.isValid() || !meta.saveToDisk() || meta.expirationDate().isValid()) return;
    for (const auto& [name, value] : meta.rawHeaders()) {
        // "no-cache" and the like are the server's word: left as they are.
        if (name.compare("Cache-Control", Qt::CaseInsensitive) == 0) return;
    }
    meta.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(kHeaderlessLifetimeSeconds));
    Cache->updateMetaData(meta);
}

TileAnswer TileStore::StaleCopy(const TileId& tile, QNetworkReply* reply) const {
    TileAnswer answer{tile, {}, FailureText(reply), false};
    const std::unique_ptr<QIODevice> cached(Cache->data(reply->url()));
    if (cached) {
        answer.Bytes = cached->readAll();
        answer.Stale = !answer.Bytes.isEmpty();
        if (answer.Stale) answer.Error.clear();
    }
    return answer;
}

TileAnswer TileStore::ReadLocal(const TileId& tile) const {
    TileAnswer answer{tile, {}, {}, false};
    if (SourceKind == MapTileSourceKind::Folder) {
        // Built from checked numbers only: the path stays inside the folder.
        QFile file(LocalPath + "/" + QString::fromStdString(TileFileName(tile)));
        if (file.open(QIODevice::ReadOnly)) answer.Bytes = file.readAll();
        if (answer.Bytes.isEmpty())
            answer.Error = QString("Map tiles: no tile %1 in %2").arg(NumberName(tile), LocalPath);
        return answer;
    }
    QSqlQuery query(QSqlDatabase::database(MbTilesConnection, false));
    query.prepare("SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND "
                  "tile_row = ?");
    query.addBindValue(tile.Z);
    query.addBindValue(tile.X);
    query.addBindValue(static_cast<qlonglong>(MbTilesRow(tile)));
    if (query.exec() && query.next()) answer.Bytes = query.value(0).toByteArray();
    if (answer.Bytes.isEmpty())
        answer.Error = QString("Map tiles: no tile %1 in %2").arg(NumberName(tile), LocalPath);
    return answer;
}

void TileStore::Finish(std::list<Job>::iterator job, const TileAnswer& answer) {
    const std::vector<Waiter> waiters = std::move(job->Waiters);
    Jobs.erase(job);
    for (const Waiter& w : waiters)
        if (w.Receiver) w.Callback(answer);
}

void TileStore::GiveUpAll(const QString& why) {
    for (Job& job : Jobs) {
        if (job.Reply) {
            job.Reply->disconnect(this);
            job.Reply->abort();
            job.Reply->deleteLater();
        }
    }
    Running = 0;
    auto given = std::make_shared<std::list<Job>>(std::move(Jobs));
    Jobs.clear();
    if (given->empty()) return;
    QTimer::singleShot(0, this, [given, why] {
        for (const Job& job : *given) {
            const TileAnswer answer{job.Tile, {}, why, false};
            for (const Waiter& w : job.Waiters)
                if (w.Receiver) w.Callback(answer);
        }
    });
}

} // namespace veltrano
