// TileStore: tiles from a server (disk cache, two connections, stale copies when offline), a tile
// folder or an MBTiles file.
#include "gui/map/tile_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "core/plot/map_tile_url.h"
#include "gui/plot/static_map.h"

namespace veltrano {

namespace {

// Turns megabyte counts into bytes for the disk cache limit and back for messages; a CacheMB of
// 200, say, gives a cache of 209,715,200 bytes.
constexpr int64_t kBytesPerMegabyte = 1024 * 1024;

// Tile numbers as "z/x/y" text for messages only; tile Z 3, X 4, Y 2 reads "3/4/2".
QString NumberName(const TileId& tile) {
    return QString("%1/%2/%3").arg(tile.Z).arg(tile.X).arg(tile.Y);
}

// A reply's failure in words that never carry the address (it may hold the key).
QString FailureText(QNetworkReply* reply) {
    const QUrl url = reply->url();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QString why;
    // A status other than 200 is reported by its code, such as "HTTP 404"; with no status, or a
    // 200 that still failed, the NetworkError enumerator's name is used instead.
    if (status.isValid() && status.toInt() != 200) {
        why = QString("HTTP %1").arg(status.toInt());
    } else {
        why = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
    }
    // Only the host is named, so neither the path nor a query carrying the key reaches the
    // message.
    return QString("Map tiles: %1 gave no tile (%2)").arg(url.host(), why);
}

QString TooLarge(const QString& what) {
    // The limit is shown in whole MiB, by integer division of kMaxTileBytes.
    return QString("Map tiles: %1 is larger than %2 MiB, too large for a tile")
        .arg(what)
        .arg(TileStore::kMaxTileBytes / kBytesPerMegabyte);
}

// Runs on a worker thread: a slow or hostile file never stalls the window. Only a regular file
// is opened, and only up to the tile limit is read. The type is checked before opening, since
// opening a FIFO waits for a writer; O_NONBLOCK keeps a name swapped in between from waiting.
TileAnswer ReadTileFile(const TileId& tile, const QString& folder) {
    TileAnswer answer{tile, {}, {}, false};
    const QString name = folder + "/" + QString::fromStdString(TileFileName(tile));
    const QByteArray path = QFile::encodeName(name);
    // stat follows symbolic links, so a link to a regular tile file passes, while a link to a FIFO
    // or a folder is refused here.
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        answer.Error = QString("Map tiles: no tile %1 in %2").arg(NumberName(tile), folder);
        return answer;
    }
    if (!S_ISREG(info.st_mode)) {
        answer.Error = QString("Map tiles: %1 is not a regular file; a tile folder holds image "
                               "files only")
                           .arg(name);
        return answer;
    }
    // An oversized file is refused by its listed size without ever being opened.
    if (info.st_size > TileStore::kMaxTileBytes) {
        answer.Error = TooLarge(name);
        return answer;
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // fstat checks the file actually opened, in case another file took the name after the stat
    // above.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        answer.Error = QString("Map tiles: cannot read %1: %2")
                           .arg(name, fd < 0 ? std::strerror(errno) : "not a regular file");
        if (fd >= 0) ::close(fd);
        return answer;
    }
    // Room for the size seen plus one byte, growing should the file have grown since, but
    // never past one byte beyond the limit: that byte tells a file too large.
    const qsizetype most = TileStore::kMaxTileBytes + 1;
    // One byte beyond the size seen: a file that has not changed fills all but that byte, and the
    // next read returns 0. A file of 1000 bytes gets 1001 bytes of room and ends with got 1000.
    QByteArray bytes(static_cast<qsizetype>(info.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // Room doubles each time it fills, capped at one byte beyond the limit; once that last
            // byte is filled the file is known to be too large, and reading stops.
            if (got >= most) break;
            bytes.resize(std::min(most, 2 * got));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        // A read interrupted by a signal is tried again rather than taken as the end.
        if (n < 0 && errno == EINTR) continue;
        // End of file (0) or a read error ends the loop; the bytes read so far are kept.
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    // Only true when the extra byte past the limit was filled.
    if (got > TileStore::kMaxTileBytes) {
        answer.Error = TooLarge(name);
        return answer;
    }
    bytes.truncate(got);
    answer.Bytes = bytes;
    // An empty file counts as a missing tile, so no empty image is served.
    if (answer.Bytes.isEmpty())
        answer.Error = QString("Map tiles: no tile %1 in %2").arg(NumberName(tile), folder);
    return answer;
}

// Accepts surrounding spaces and only 0 to kMaxTileZoom: " 12 " gives 12, while "-1" or "abc" give
// nothing.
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
    // The cache directory and size are set before the cache is handed to the network manager, so
    // every request uses them from the first.
    Cache->setMaximumCacheSize(CacheMB * kBytesPerMegabyte);
    Network->setCache(Cache);
    // Starts on the default server with no attribution; Configure replaces this later.
    Configure(kDefaultMapTileUrl, "", CacheMB);
}

TileStore::~TileStore() {
    // Removes the named SQLite connection, so it does not outlive the store.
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
    // Waiting requests are answered with this reason before any source fields change, so none of
    // them are served from the new source.
    GiveUpAll("Map tiles: the tile source changed");
    CloseMbTiles();
    CacheMB = cacheMegabytes;
    Cache->setMaximumCacheSize(CacheMB * kBytesPerMegabyte);
    SourceText = source;
    SourceKind = ClassifyMapTileSource(source);
    // A source that cannot be classified falls back to the default server instead of leaving the
    // store without one.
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
        // Kept so that TakeServerLayer can rebuild the layer with a fresh key on later fetches.
        ConfiguredAttribution = attribution;
        TakeServerLayer();
        return;
    }
    // Folders and MBTiles files are opened through the cleaned path.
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
    // The key is read only when the template asks for one.
    if (MapTileUrlNeedsKey(SourceText)) key = ReadMapApiKey(DefaultMapApiKeyFile());
    const MapTileLayer layer = MakeMapTileLayer(SourceText, ConfiguredAttribution, key);
    LayerUrl = layer.Url;
    AttributionText = QString::fromStdString(layer.Attribution);
    // An empty layer address means a key is needed and none was found; Pump then answers every job
    // with this error instead of going to the network.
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
        // Only folder names that are the canonical number count: "07" parses to 7 but is not "7",
        // so it is skipped. Folders "0", "1" and "15" give a highest zoom of 15.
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
    // The store's address makes the connection name unique, so two stores never share one SQLite
    // connection.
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
                // A null MAX means the tiles table is empty.
                if (highest.exec("SELECT MAX(zoom_level) FROM tiles") && highest.next() &&
                    !highest.value(0).isNull())
                    SourceMaxZoom = ZoomNumber(highest.value(0).toString()).value_or(-1);
                else
                    problem = highest.lastError().isValid() ? highest.lastError().text()
                                                            : "it holds no tiles";
            }
            QSqlQuery credit(db);
            // The file's own attribution is used only when the settings gave none; tags are
            // stripped, so "<a href=...>Name</a>" becomes "Name".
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
            // A failed file is served by no zoom of its own, so the server default zoom range
            // stands in.
            SourceMaxZoom = kServerTileMaxZoom;
        }
    }
    // Closed again on error; Pump never calls ReadMbTile while OpenError is set.
    if (!OpenError.isEmpty()) CloseMbTiles();
}

void TileStore::CloseMbTiles() {
    // An empty connection name means no MBTiles file is open.
    if (MbTilesConnection.isEmpty()) return;
    {
        QSqlDatabase db = QSqlDatabase::database(MbTilesConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(MbTilesConnection);
    MbTilesConnection.clear();
}

uint64_t TileStore::Fetch(const TileId& tile, QObject* receiver, Done done) {
    // A keyed server takes the key again at each fetch, so a key that arrives later takes effect
    // without reconfiguring.
    if (SourceKind == MapTileSourceKind::Server && MapTileUrlNeedsKey(SourceText))
        TakeServerLayer();
    // Tickets are issued in rising order so that Cancel can find one waiter among the many that
    // share a job.
    const uint64_t ticket = NextTicket++;
    Waiter waiter{ticket, receiver, std::move(done)};
    auto same =
        std::find_if(Jobs.begin(), Jobs.end(), [&](const Job& job) { return job.Tile == tile; });
    // Requests for a tile already waiting or loading join its job and receive the same answer.
    if (same != Jobs.end()) {
        same->Waiters.push_back(std::move(waiter));
        return ticket;
    }
    Jobs.push_back({tile, {}, nullptr});
    Jobs.back().Waiters.push_back(std::move(waiter));
    // Counts jobs with no network reply yet, folder reads in progress included.
    const auto waiting = std::count_if(Jobs.begin(), Jobs.end(),
                                       [](const Job& job) { return job.Reply == nullptr; });
    if (waiting > kMaxQueued) {
        // Jobs are appended in arrival order, so the first unstarted one is the oldest; its
        // waiters are answered with an error on a later event-loop turn, never from inside Fetch.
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
        // Only the waiter goes; a job left without waiters and without a reply is dropped at the
        // next Pump.
        std::erase_if(job.Waiters, [ticket](const Waiter& w) { return w.Ticket == ticket; });
    }
}

void TileStore::SchedulePump() {
    // Many Fetch calls in one event-loop turn lead to a single Pump.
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
        // Jobs that need no network: every job of a folder or MBTiles source, every job of a
        // source with an open error, and any invalid tile.
        return !job.Reply && !job.Reading &&
               (SourceKind != MapTileSourceKind::Server || !OpenError.isEmpty() ||
                !IsValidTile(job.Tile));
    };
    // Searched again after each answer, since Finish erases the job and a callback may add new
    // jobs.
    for (auto it = std::find_if(Jobs.begin(), Jobs.end(), answerable); it != Jobs.end();
         it = std::find_if(Jobs.begin(), Jobs.end(), answerable)) {
        const TileId tile = it->Tile;
        // Invalid tiles go first, then the source error; folder jobs start a background read,
        // which marks them Reading so this loop passes them next time.
        if (!IsValidTile(tile))
            Finish(it, {tile, {}, "Map tiles: no such tile " + NumberName(tile), false});
        else if (!OpenError.isEmpty())
            Finish(it, {tile, {}, OpenError, false});
        else if (SourceKind == MapTileSourceKind::Folder)
            StartRead(*it);
        else
            Finish(it, ReadMbTile(tile));
    }
    // Server jobs start in arrival order until kMaxConnections replies are running; the rest wait
    // for a later Pump.
    for (Job& job : Jobs) {
        if (Running >= kMaxConnections) break;
        if (!job.Reply && !job.Reading) Start(job);
    }
}

void TileStore::StartRead(Job& job) {
    // The read number ties the worker's answer back to this job in FileRead.
    job.Reading = NextRead++;
    auto promise = std::make_shared<QPromise<TileAnswer>>();
    auto* watcher = new QFutureWatcher<TileAnswer>(this);
    // The watcher's finished signal is handled on the store's thread, so Finish never runs on the
    // worker.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, read = job.Reading] {
        watcher->deleteLater();
        FileRead(read, watcher->result());
    });
    watcher->setFuture(promise->future());
    promise->start();
    // The worker holds copies only: the store may be gone when it ends.
    QThreadPool::globalInstance()->start([promise, tile = job.Tile, folder = LocalPath] {
        promise->addResult(ReadTileFile(tile, folder));
        promise->finish();
    });
}

void TileStore::FileRead(uint64_t read, const TileAnswer& answer) {
    // Not found when the source changed or nobody wanted the tile any more meanwhile.
    auto job =
        std::find_if(Jobs.begin(), Jobs.end(), [read](const Job& j) { return j.Reading == read; });
    // The answer is dropped when no job carries this read number.
    if (job != Jobs.end()) Finish(job, answer);
    // Pumps again so jobs that arrived during the read are served.
    SchedulePump();
}

void TileStore::Start(Job& job) {
    const TileId& t = job.Tile;
    // The address comes from LayerUrl as TakeServerLayer last built it.
    QNetworkRequest request(QUrl(QString::fromStdString(MapTileAddress(LayerUrl, t.Z, t.X, t.Y))));
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
    // Fresh cached tiles are not asked for again; stale ones are asked with their validators.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = Network->get(request);
    job.Reply = reply;
    // Running counts replies in flight against kMaxConnections; ReplyFinished lowers it.
    ++Running;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { ReplyFinished(reply); });
    // The announced length is refused before any body comes; an endless body once it passes.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        LimitReply(reply, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    // The body stays in the reply until it ends: what it holds is what came. (Progress signals
    // come only every so often; readyRead with every piece.)
    connect(reply, &QNetworkReply::readyRead, this,
            [this, reply] { LimitReply(reply, reply->bytesAvailable()); });
}

void TileStore::LimitReply(QNetworkReply* reply, int64_t bytes) {
    // A length of 0 (no header) never exceeds the limit; the flag ensures each reply is aborted
    // only once.
    if (bytes <= kMaxTileBytes || reply->property("tooLarge").toBool()) return;
    reply->setProperty("tooLarge", true);
    reply->abort(); // finished comes from here, with the flag set
}

void TileStore::ReplyFinished(QNetworkReply* reply) {
    // Deleted later because this runs inside the reply's own finished signal.
    reply->deleteLater();
    --Running;
    auto job =
        std::find_if(Jobs.begin(), Jobs.end(), [reply](const Job& j) { return j.Reply == reply; });
    // The job may be gone already, dropped from the queue or given up.
    if (job != Jobs.end()) {
        // A reply cut off as too large still falls back to a cached copy of the same address.
        if (reply->property("tooLarge").toBool()) {
            Finish(job,
                   StaleCopy(job->Tile, reply, TooLarge("the tile from " + reply->url().host())));
        } else if (reply->error() == QNetworkReply::NoError) {
            KeepHeaderless(reply);
            Finish(job, {job->Tile, reply->readAll(), {}, false});
        } else {
            Finish(job, StaleCopy(job->Tile, reply, FailureText(reply)));
        }
    }
    SchedulePump();
}

void TileStore::KeepHeaderless(QNetworkReply* reply) {
    // Only replies that came from the network are considered, not ones served from the cache.
    if (reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool()) return;
    QNetworkCacheMetaData meta = Cache->metaData(reply->url());
    // Only entries saved to disk without an expiry date qualify.
    if (!meta.isValid() || !meta.saveToDisk() || meta.expirationDate().isValid()) return;
    for (const auto& [name, value] : meta.rawHeaders()) {
        // "no-cache" and the like are the server's word: left as they are.
        if (name.compare("Cache-Control", Qt::CaseInsensitive) == 0) return;
    }
    // Gives a tile the server sent without expiry headers an expiry kHeaderlessLifetimeSeconds
    // from now.
    meta.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(kHeaderlessLifetimeSeconds));
    Cache->updateMetaData(meta);
}

TileAnswer TileStore::StaleCopy(const TileId& tile, QNetworkReply* reply,
                                const QString& why) const {
    TileAnswer answer{tile, {}, why, false};
    // The unique_ptr owns the device returned by the cache and closes it on return.
    const std::unique_ptr<QIODevice> cached(Cache->data(reply->url()));
    if (cached && cached->size() <= kMaxTileBytes) {
        answer.Bytes = cached->readAll();
        // Stale only when cached bytes were found; then the error is cleared, otherwise the
        // failure text stays.
        answer.Stale = !answer.Bytes.isEmpty();
        if (answer.Stale) answer.Error.clear();
    }
    return answer;
}

TileAnswer TileStore::ReadMbTile(const TileId& tile) const {
    TileAnswer answer{tile, {}, {}, false};
    // The length first: an oversized blob is never loaded.
    QSqlQuery query(QSqlDatabase::database(MbTilesConnection, false));
    // The first column holds the blob only when it is within the limit, the second its length, so
    // an oversized tile is detected without being loaded.
    query.prepare("SELECT CASE WHEN length(tile_data) <= ? THEN tile_data END, length(tile_data) "
                  "FROM tiles WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?");
    query.addBindValue(static_cast<qlonglong>(kMaxTileBytes));
    query.addBindValue(tile.Z);
    query.addBindValue(tile.X);
    query.addBindValue(static_cast<qlonglong>(MbTilesRow(tile)));
    if (query.exec() && query.next()) {
        // A stored length over the limit is reported as too large rather than as missing.
        if (query.value(1).toLongLong() > kMaxTileBytes) {
            answer.Error = TooLarge("tile " + NumberName(tile) + " in " + LocalPath);
            return answer;
        }
        answer.Bytes = query.value(0).toByteArray();
    }
    // No matching row, or an empty blob, reads as a missing tile.
    if (answer.Bytes.isEmpty())
        answer.Error = QString("Map tiles: no tile %1 in %2").arg(NumberName(tile), LocalPath);
    return answer;
}

void TileStore::Finish(std::list<Job>::iterator job, const TileAnswer& answer) {
    // Waiters are moved out and the job erased before any callback runs, so a callback that
    // fetches the same tile starts a new job rather than joining this one.
    const std::vector<Waiter> waiters = std::move(job->Waiters);
    Jobs.erase(job);
    for (const Waiter& w : waiters)
        if (w.Receiver) w.Callback(answer);
}

void TileStore::GiveUpAll(const QString& why) {
    for (Job& job : Jobs) {
        if (job.Reply) {
            // Disconnected first, so ReplyFinished never runs for these aborted replies and
            // Running is not lowered twice.
            job.Reply->disconnect(this);
            job.Reply->abort();
            job.Reply->deleteLater();
        }
    }
    Running = 0;
    // The jobs move into a shared list and the queue is left empty for the new source; their
    // waiters are answered on a later event-loop turn, not from inside Configure.
    auto given = std::make_shared<std::list<Job>>(std::move(Jobs));
    Jobs.clear();
    // Nothing is posted when no job was waiting.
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
