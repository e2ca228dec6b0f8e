// TileStore: map tiles by number for both maps: from a tile server through a disk cache, from a
// tile folder or from an MBTiles file. Answers come from the event loop, never at once.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "core/plot/map_tile_source.h"

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

namespace veltrano {

struct TileAnswer {
    TileId Tile;
    QByteArray Bytes;   // the tile's image file (PNG, JPEG, ...); empty when there is none
    QString Error;      // why there is none, for the user; "" with bytes
    bool Stale = false; // an expired copy from the cache: the server could not be asked
};

class TileStore : public QObject {
    Q_OBJECT

public:
    // Tile servers' usage policies ask for few parallel connections.
    static constexpr int kMaxConnections = 2;
    // Tiles waiting for a connection; beyond it the oldest wish is given up.
    static constexpr int kMaxQueued = 256;
    static constexpr int kTransferTimeoutMs = 15000;
    // How long a tile the server sent without any cache headers counts as fresh.
    static constexpr int64_t kHeaderlessLifetimeSeconds = 7 * 24 * 3600;
    // No real tile comes near it; a source sending more (an endless reply, a link to a device)
    // gets an error instead of the program's memory.
    static constexpr int64_t kMaxTileBytes = 4 * 1024 * 1024;

    // `cacheFolder`: where server tiles are kept on disk (tests give their own).
    explicit TileStore(QString cacheFolder = DefaultCacheFolder(), QObject* parent = nullptr);
    ~TileStore() override;

    // <the user's cache folder>/tiles, on Linux ~/.cache/<program>/tiles.
    static QString DefaultCacheFolder();
    // What the store says it is to tile servers: "Veltrano/<version> (+GNSS receiver monitor)".
    static QByteArray UserAgent();

    // The MapTileUrl, MapTileAttribution and MapCacheMB settings. A server template asking for
    // "{key}" gets the map service key (ReadMapApiKey) when it is configured. A local source is
    // opened at once; SourceError says when it cannot be used. Waiting tiles are answered with
    // an error.
    void Configure(const std::string& source, const std::string& attribution, int cacheMegabytes);
    const std::string& Source() const { return SourceText; }
    int CacheMegabytes() const { return CacheMB; }
    MapTileSourceKind Kind() const { return SourceKind; }
    // The highest zoom the source has tiles of (kServerTileMaxZoom for servers).
    int MaxZoom() const { return SourceMaxZoom; }
    // Plain text to show with the tiles (the default server's own for it).
    const QString& Attribution() const { return AttributionText; }
    // Why the configured local source gives no tiles; "" when it opened.
    const QString& SourceError() const { return OpenError; }
    const QString& CacheFolder() const { return CachePath; }

    using Done = std::function<void(const TileAnswer&)>;
    // Asks for a tile; `done` runs once, from the event loop, unless `receiver` is destroyed or
    // the ticket cancelled first. An invalid tile number is answered with an error.
    uint64_t Fetch(const TileId& tile, QObject* receiver, Done done);
    void Cancel(uint64_t ticket);

private:
    struct Waiter {
        uint64_t Ticket = 0;
        QPointer<QObject> Receiver;
        Done Callback;
    };
    struct Job {
        TileId Tile;
        std::vector<Waiter> Waiters;
        QNetworkReply* Reply = nullptr; // under way when set
        uint64_t Reading = 0;           // a tile folder's file being read, by its number
    };

    void SchedulePump();
    void Pump();
    void Start(Job& job);
    void ReplyFinished(QNetworkReply* reply);
    void LimitReply(QNetworkReply* reply, int64_t bytes);
    void StartRead(Job& job);
    void FileRead(uint64_t read, const TileAnswer& answer);
    // Hands `answer` to the job's waiters still there and forgets the job.
    void Finish(std::list<Job>::iterator job, const TileAnswer& answer);
    TileAnswer ReadMbTile(const TileId& tile) const;
    TileAnswer StaleCopy(const TileId& tile, QNetworkReply* reply, const QString& why) const;
    void KeepHeaderless(QNetworkReply* reply);
    void TakeServerLayer();
    void OpenFolder();
    void OpenMbTiles();
    void CloseMbTiles();
    void GiveUpAll(const QString& why);

    QString CachePath;
    QNetworkAccessManager* Network = nullptr;
    QNetworkDiskCache* Cache = nullptr;
    std::string SourceText;
    MapTileSourceKind SourceKind = MapTileSourceKind::Invalid;
    std::string LayerUrl; // the server template with the key filled in; never shown
    QString LocalPath;
    QString MbTilesConnection; // the open MBTiles database's connection name, "" when none
    QString AttributionText;
    QString OpenError;
    int SourceMaxZoom = kServerTileMaxZoom;
    std::string ConfiguredAttribution;
    int CacheMB = 256;
    std::list<Job> Jobs;
    int Running = 0;
    uint64_t NextTicket = 1;
    uint64_t NextRead = 1;
    bool PumpPosted = false;
};

} // namespace veltrano
