// TileBackground: tiles fetched by the TileStore drawn where the plot's transform puts them.
#include "gui/plot/tile_background.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/plot/plot_geometry.h"
#include "gui/map/tile_store.h"
#include "gui/plot/visual_logo.h"

namespace veltrano {

namespace {

const QColor kNoTileColour(224, 224, 224); // where a tile is missing

// The layout's rectangle as a Qt floating-point rectangle with the same left, top, width and
// height.
QRectF Rect(const TileRect& r) {
    return {r.Left, r.Top, r.Width, r.Height};
}

// The tile server's credit, small and on a pale box, in the bottom right corner, which the
// plot's grid and labels leave free.
void DrawAttribution(QImage& picture, const QString& text) {
    if (text.isEmpty()) return;
    QPainter p(&picture);
    QFont font;
    font.setPixelSize(9);
    p.setFont(font);
    const QFontMetrics metrics(font);
    // Elided to the plot width less 4 pixels. The box is the shown text's width plus 4 and sits
    // flush right, so a 100-pixel text gives a 104-pixel box starting at kPlotSize - 104.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, kPlotSize - 4);
    const int width = metrics.horizontalAdvance(shown) + 4;
    const QRect box(kPlotSize - width, kPlotSize - metrics.height(), width, metrics.height());
    p.fillRect(box, QColor(255, 255, 255, 190));
    p.setPen(QColor(40, 40, 40));
    p.drawText(box, Qt::AlignCenter, shown);
}

// The logo with what went wrong, over the upper half where the plot draws no grid labels.
QImage NoTilesPicture(const QString& reason) {
    // Converted to RGB32, the format of the tiled picture.
    QImage picture = VisualLogo().convertToFormat(QImage::Format_RGB32);
    QPainter p(&picture);
    QFont font;
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor(255, 200, 0));
    const QRect area(8, 24, kPlotSize - 16, kPlotHalf - 40);
    p.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QString(TileBackground::kNoTilesText) + "\n" + reason);
    return picture;
}

} // namespace

TileBackground::TileBackground(TileStore& store, QObject* parent)
    : QObject(parent), Store(&store) {}

TileBackground::~TileBackground() {
    Cancel();
}

void TileBackground::Compose(const ReferencePoint& ref, int zoom) {
    const Key key{ref, zoom};
    // The same reference and zoom while under way restarts nothing. Once finished, Request is
    // reset, so the same key composes again.
    if (Request == key) return;
    Cancel();
    // Store is a QPointer: if the store is gone, nothing starts and no signal follows.
    if (!Store) return;
    Request = key;
    // Taken after Cancel. A queued completion carrying an older number finds it stale.
    const uint64_t generation = ++Generation;
    Layout = LayoutPlotTiles(ref, zoom, Store->MaxZoom());
    Picture = QImage(kPlotSize, kPlotSize, QImage::Format_RGB32);
    Picture.fill(kNoTileColour);
    Drawn = 0;
    FirstError.clear();
    // Counts the answers still due. Each answer, whether a picture or not, lowers it by one, and
    // the last calls Complete.
    Outstanding = Layout.Tiles.size();
    // With no tiles the completion still comes from the event loop, like tile answers, and only if
    // no later Compose has run meanwhile.
    if (Outstanding == 0) {
        FirstError = "Map tiles: no tiles cover this place";
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == Generation) Complete();
            },
            Qt::QueuedConnection);
        return;
    }
    for (size_t i = 0; i < Layout.Tiles.size(); ++i) {
        // The index i finds the tile's placement in Layout when its answer comes back. The ticket
        // lets Cancel withdraw the fetch.
        Tickets.push_back(Store->Fetch(Layout.Tiles[i].Tile, this, [this, i](const TileAnswer& a) {
            QImage tile;
            // Empty bytes pass an empty image with the store's error. Bytes that do not decode
            // replace that error with their own.
            if (!a.Bytes.isEmpty() && !tile.loadFromData(a.Bytes))
                TileArrived(i, {}, "Map tiles: a tile is not a picture");
            else
                TileArrived(i, tile, a.Error);
        }));
    }
}

void TileBackground::Cancel() {
    if (Store) {
        for (uint64_t ticket : Tickets)
            Store->Cancel(ticket);
    }
    Tickets.clear();
    Request.reset();
    Outstanding = 0;
}

void TileBackground::TileArrived(size_t index, const QImage& tile, const QString& error) {
    // Answers after Cancel, or after the last one was counted, are dropped.
    if (!Request || Outstanding == 0) return;
    if (tile.isNull()) {
        // Only the first reason is kept for the no-tiles picture.
        if (FirstError.isEmpty()) FirstError = error;
    } else {
        // A tile of another size is scaled to kTileSize first, so Source is read in kTileSize
        // pixels.
        const TilePlacement& at = Layout.Tiles[index];
        // The tile's own pixels, enlarged without blending, as the static map shows them.
        const QImage full = tile.width() == kTileSize && tile.height() == kTileSize
                                ? tile
                                : tile.scaled(kTileSize, kTileSize);
        QPainter p(&Picture);
        p.drawImage(Rect(at.Target), full, Rect(at.Source));
        ++Drawn;
    }
    if (--Outstanding == 0) Complete();
}

void TileBackground::Complete() {
    if (!Request) return;
    QImage result;
    // Example: with 4 tiles, 3 drawn gives the tiles with attribution and complete false, and 0
    // drawn gives the logo picture, also with complete false.
    const bool complete = Drawn == static_cast<int>(Layout.Tiles.size()) && Drawn > 0;
    if (Drawn > 0) {
        result = Picture;
        DrawAttribution(result, Store ? Store->Attribution() : QString());
    } else {
        result = NoTilesPicture(FirstError);
    }
    // With Request reset, the same key can compose again, for example to retry an incomplete
    // picture.
    Tickets.clear();
    Request.reset();
    Picture = QImage();
    emit BackgroundReady(result, complete);
}

} // namespace veltrano
