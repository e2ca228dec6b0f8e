// TileBackground: the scatter plot's map background put together from web map tiles, without a
// map key, while the plot goes on drawing.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/plot/reference_point.h"
#include "core/plot/tile_layout.h"

namespace veltrano {

class TileStore;

class TileBackground : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kNoTilesText =
        "Map: no tiles - offline? See Map Settings... on the plot's menu";

    TileBackground(TileStore& store, QObject* parent = nullptr);
    ~TileBackground() override;

    // Starts the picture for the plot centred on `ref` at `zoom`. An unfinished earlier one is
    // dropped without a signal; the same request while it is under way changes nothing.
    void Compose(const ReferencePoint& ref, int zoom);
    void Cancel();
    bool Busy() const { return Request.has_value(); }

signals:
    // The 307 x 307 picture for the latest Compose: the tiles with the source's attribution in
    // the bottom right corner, or, when no tile could be had, the logo with kNoTilesText and
    // the reason. `complete` is false when any tile was missing: worth asking again later.
    void BackgroundReady(const QImage& picture, bool complete);

private:
    struct Key {
        ReferencePoint Ref;
        int Zoom = 0;
        bool operator==(const Key&) const = default;
    };
    void TileArrived(size_t index, const QImage& tile, const QString& error);
    void Complete();

    QPointer<TileStore> Store;
    std::optional<Key> Request;
    TileLayout Layout;
    std::vector<uint64_t> Tickets;
    QImage Picture;
    size_t Outstanding = 0;
    int Drawn = 0;
    QString FirstError;
    uint64_t Generation = 0; // counts Compose calls, so that a late answer finds itself stale
};

} // namespace veltrano
