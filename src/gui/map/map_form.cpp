// TMapForm: the interactive map window and the script lines it sends to the map page.
#include "gui/map/map_form.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/plot/map_tile_url.h"
#include "gui/app/veltrano.h"
#include "gui/map/tile_scheme.h"
#include "gui/map/tile_store.h"
#include "gui/plot/static_map.h"

namespace veltrano {

namespace {

constexpr int kStripHeight = 17;
constexpr int kPanelHeight = 27;
constexpr int kButtonWidth = 23;
constexpr int kBrowserInset = 2; // the lowered bevel around the browser

const QUrl kMapPageUrl("qrc:/map/map_page.html");

// Stored points per script when a page becomes ready: about half a megabyte of text, so that the
// window stays responsive while a long track goes out.
constexpr size_t kStoredChunk = 20000;

// The map page: links (the tile attribution) open in the desktop's browser instead of replacing
// the map, and the page's console stays quiet: script errors are no concern of the window, and
// a failed tile address would carry the map service key.
class MapPage : public QWebEnginePage {
public:
    MapPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (isMainFrame && type == NavigationTypeLinkClicked) {
            if (url.scheme() == "https" || url.scheme() == "http") QDesktopServices::openUrl(url);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}
};

// A cross-hair over the red current-position disc; the disabled form in grey.
QPixmap SetCurrentGlyph(bool enabled) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor line = enabled ? QColor(0, 0, 139) : QColor(128, 128, 128);
    const QColor fill = enabled ? QColor(255, 0, 0) : QColor(192, 192, 192);
    painter.setPen(QPen(line, 1));
    painter.drawLine(QPointF(8, 1), QPointF(8, 5));
    painter.drawLine(QPointF(8, 11), QPointF(8, 15));
    painter.drawLine(QPointF(1, 8), QPointF(5, 8));
    painter.drawLine(QPointF(11, 8), QPointF(15, 8));
    painter.drawEllipse(QPointF(8, 8), 5.5, 5.5);
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(8, 8), 2.5, 2.5);
    return pixmap;
}

} // namespace

TMapForm::TMapForm(Veltrano& owner)
    : TFrameForm(owner, "MapForm", "INTERACTIVE MAP", QSize(693, 523), Kind::Docked),
      KeyFile(DefaultMapApiKeyFile()) {
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    PointsCheckBox = new QCheckBox("Show Points", Panel1);
    PointsCheckBox->setObjectName("PointsCheckBox");
    PointsCheckBox->setGeometry(8, 6, 81, 17);
    PointsCheckBox->setChecked(true);
    connect(PointsCheckBox, &QCheckBox::clicked, this, [this] { PointsCheckBoxClick(); });

    FullScreenCheckBox = new QCheckBox("Full Screen", Panel1);
    FullScreenCheckBox->setObjectName("FullScreenCheckBox");
    // Wider only where the font needs it, so that the caption is never cut.
    FullScreenCheckBox->setGeometry(111, 6, std::max(74, FullScreenCheckBox->sizeHint().width()),
                                    17);
    connect(FullScreenCheckBox, &QCheckBox::clicked, this, [this] { FullScreenCheckBoxClick(); });

    SetCurrentButton = new QToolButton(Panel1);
    SetCurrentButton->setObjectName("SetCurrentButton");
    SetCurrentButton->setAutoRaise(true);
    SetCurrentButton->setToolTip("Set Current");
    QIcon glyph(SetCurrentGlyph(true));
    glyph.addPixmap(SetCurrentGlyph(false), QIcon::Disabled);
    SetCurrentButton->setIcon(glyph);
    connect(SetCurrentButton, &QToolButton::clicked, this, [this] { SetCurrentButtonClick(); });

    BrowserPanel = new QFrame(this);
    BrowserPanel->setObjectName("BrowserPanel");
    BrowserPanel->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    BrowserPanel->setAutoFillBackground(true);

    FlushTimer = new QTimer(this);
    FlushTimer->setSingleShot(true);
    FlushTimer->setInterval(kFlushMs);
    connect(FlushTimer, &QTimer::timeout, this, [this] { FlushMapPoints(); });

    resizeEvent(nullptr);
}

TMapForm::~TMapForm() {
    // The page must go before the profile it was made with.
    delete CppWebBrowser;
}

void TMapForm::ApplySettings(const Settings& settings) {
    const bool changed =
        TileUrl != settings.MapTileUrl || TileAttribution != settings.MapTileAttribution;
    TileUrl = settings.MapTileUrl;
    TileAttribution = settings.MapTileAttribution;
    // A shown map takes other tiles at once (a new key is asked for at every load).
    if (isVisible() && (changed || MapTileUrlNeedsKey(TileUrl))) LoadMapPage();
}

void TMapForm::StoreSettings(Settings& settings) const {
    settings.MapTileUrl = TileUrl;
    settings.MapTileAttribution = TileAttribution;
}

// Layout: the strip and Panel1 across the top, the browser panel filling the rest, at any size
// (Full Screen changes it).
void TMapForm::resizeEvent(QResizeEvent* event) {
    if (event) TFrameForm::resizeEvent(event);
    const int w = width();
    const int h = height();
    if (StaticText1) StaticText1->setGeometry(0, 0, w, kStripHeight);
    if (auto* bevel = findChild<QFrame*>("Bevel1", Qt::FindDirectChildrenOnly))
        bevel->setGeometry(0, kStripHeight, w, h - kStripHeight);
    Panel1->setGeometry(0, kStripHeight, w, kPanelHeight);
    SetCurrentButton->setGeometry(w - 1 - kButtonWidth, 1, kButtonWidth, kPanelHeight - 2);
    const int top = kStripHeight + kPanelHeight;
    BrowserPanel->setGeometry(0, top, w, h - top);
    if (CppWebBrowser)
        CppWebBrowser->setGeometry(kBrowserInset, kBrowserInset, w - 2 * kBrowserInset,
                                   h - top - 2 * kBrowserInset);
}

void TMapForm::showEvent(QShowEvent* event) {
    TFrameForm::showEvent(event);
    if (event->spontaneous()) return;
    FormShow();
}

// Every showing loads the page again; once it is ready it goes to the latest centre asked for
// (the plot's reference and zoom) and the stored track comes back.
void TMapForm::FormShow() {
    if (!PointsCheckBox->isChecked()) {
        PointsCheckBox->setChecked(true);
        PointsCheckBoxClick();
    }
    if (FullScreenCheckBox->isChecked()) {
        FullScreenCheckBox->setChecked(false);
        FullScreenCheckBoxClick();
    }
    LoadMapPage();
}

// The web engine is started only here, at the first showing: the program builds every window
// at start, and most runs never open the map.
void TMapForm::CreateBrowser() {
    Profile = new QWebEngineProfile(this); // off the record: no cache or cookies on disk
    Profile->setHttpUserAgent(Profile->httpUserAgent() + " Veltrano/" VELTRANO_VERSION);
    // Tiles come through the program's tile store: one cache and one source for both maps.
    if (Owner.Tiles) InstallTileScheme(*Profile, *Owner.Tiles);
    CppWebBrowser = new QWebEngineView(BrowserPanel);
    CppWebBrowser->setObjectName("CppWebBrowser");
    auto* page = new MapPage(Profile, CppWebBrowser);
    QWebEngineSettings* settings = page->settings();
    // The page comes from the program's resources and its tiles from the tile store's scheme:
    // it has no business with the network itself.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    CppWebBrowser->setPage(page);
    // Any load (also Reload from the page's menu) empties the map: it takes scripts again, and the
    // stored track, once the new page is ready.
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        MapScriptState = -1;
        ResetQueue();
        ++LoadGeneration;
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) { PageLoaded(ok); });
    // A page process that dies (out of memory after a very long track, say) would leave a dead
    // map: load it again, as a new showing does.
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status == QWebEnginePage::NormalTerminationStatus) return;
                MapScriptState = -1;
                ResetQueue();
                if (isVisible()) LoadMapPage();
            });
    resizeEvent(nullptr);
    CppWebBrowser->show();
}

void TMapForm::LoadMapPage() {
    MapScriptState = -1;
    ResetQueue();
    ++LoadGeneration;
    if (!CppWebBrowser) CreateBrowser();
    CppWebBrowser->page()->load(kMapPageUrl);
}

// The map exists once initMap has run; the tile layer goes in as JSON text, so nothing in the
// settings or the key can become script.
void TMapForm::PageLoaded(bool ok) {
    if (!ok || MapScriptState >= 0) return;
    const TileStore* tiles = Owner.Tiles.get();
    // An unusable source or a keyed one without a key draws no tiles: the track still draws.
    const bool keyMissing =
        tiles && MapTileUrlNeedsKey(tiles->Source()) && !ReadMapApiKey(KeyFile, &KeyFileWarned);
    const bool defaultServer = tiles && tiles->Source() == kDefaultMapTileUrl;
    const QJsonArray arguments{tiles && !keyMissing ? TileSchemeUrlTemplate() : QString(),
                               tiles ? tiles->Attribution() : QString(),
                               defaultServer ? QString(kOsmCopyrightLink) : QString(),
                               tiles ? tiles->MaxZoom() : kServerTileMaxZoom};
    const QString script =
        "initMap.apply(null, " +
        QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)) + ")";
    const int generation = LoadGeneration;
    QPointer<TMapForm> self(this);
    CppWebBrowser->page()->runJavaScript(script, [self, generation](const QVariant& result) {
        if (!self || self->LoadGeneration != generation || !result.toBool()) return;
        self->MapScriptState = 0;
        self->RunMapScript(self->LastCenter);
        self->StartStoredTrack();
    });
}

void TMapForm::ResetQueue() {
    PendingPoints.clear();
    FlushTimer->stop();
    StoredNext = StoredEnd = 0;
}

// The page starts empty: the points the point base holds go first, oldest first, one chunk after
// the page has taken the one before. Points arriving meanwhile are stored as well, so only those
// from now on are sent live, and they wait until the stored ones are in.
void TMapForm::StartStoredTrack() {
    ResetQueue();
    const PointBase& base = Owner.Pipe.PlotPointBase();
    StoredEnd = base.Added();
    StoredNext = StoredEnd - static_cast<uint64_t>(base.Count());
    if (base.Count() > 0) {
        const MapTrackPoint newest = MapTrackPointOf(base.At(base.SlotOf(StoredEnd - 1)));
        if (std::isfinite(newest.LatDeg) && std::isfinite(newest.LonDeg)) {
            LastMapLatitude = newest.LatDeg;
            LastMapLongitude = newest.LonDeg;
        }
    }
    SendStoredChunk();
}

void TMapForm::SendStoredChunk() {
    const PointBase& base = Owner.Pipe.PlotPointBase();
    StoredChunk.clear();
    while (StoredNext < StoredEnd && StoredChunk.size() < kStoredChunk) {
        const int32_t slot = base.SlotOf(StoredNext);
        if (slot < 0) {
            // Overwritten by the ring (or dropped by a new run) since: go on from the oldest
            // point still stored.
            StoredNext =
                std::max(StoredNext + 1, base.Added() - static_cast<uint64_t>(base.Count()));
            continue;
        }
        StoredChunk.push_back(MapTrackPointOf(base.At(slot)));
        ++StoredNext;
    }
    ScriptText.clear();
    AppendMapPointsScript(ScriptText, StoredChunk);
    if (ScriptText.empty()) {
        StoredNext = StoredEnd;
        if (!PendingPoints.empty()) FlushTimer->start();
        return;
    }
    const int generation = LoadGeneration;
    QPointer<TMapForm> self(this);
    CppWebBrowser->page()->runJavaScript(
        QString::fromUtf8(ScriptText.data(), static_cast<qsizetype>(ScriptText.size())),
        [self, generation](const QVariant&) {
            if (self && self->LoadGeneration == generation && self->SendingStoredTrack())
                self->SendStoredChunk();
        });
}

void TMapForm::FlushMapPoints() {
    FlushTimer->stop();
    if (MapScriptState < 0 || !CppWebBrowser || PendingPoints.empty() || SendingStoredTrack())
        return;
    ScriptText.clear();
    AppendMapPointsScript(ScriptText, PendingPoints);
    PendingPoints.clear();
    RunPageScript(ScriptText);
}

void TMapForm::RunPageScript(std::string_view text) {
    CppWebBrowser->page()->runJavaScript(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void TMapForm::RunMapScript(std::string_view text) {
    if (MapScriptState < 0 || !CppWebBrowser || text.empty()) return;
    FlushMapPoints();
    if (const std::optional<MapScriptPoint> point = ParseMapPointScript(text)) {
        LastMapLatitude = point->LatDeg;
        LastMapLongitude = point->LonDeg;
    }
    RunPageScript(text);
}

void TMapForm::MapCenter(double latDeg, double lonDeg, int zoom) {
    // Kept for the page that is still loading, and for the next showing.
    LastCenter = MapCenterScript(latDeg, lonDeg, zoom);
    RunMapScript(LastCenter);
}

void TMapForm::MapPoint(double latDeg, double lonDeg, int, const char* colour, bool afterGap) {
    if (MapScriptState < 0 || !CppWebBrowser) return;
    if (!std::isfinite(latDeg) || !std::isfinite(lonDeg)) return;
    LastMapLatitude = latDeg;
    LastMapLongitude = lonDeg;
    PendingPoints.push_back({latDeg, lonDeg, MapColourIndex(colour ? colour : ""), afterGap});
    if (SendingStoredTrack()) return;
    if (PendingPoints.size() >= kLargeBatch)
        FlushMapPoints();
    else if (!FlushTimer->isActive())
        FlushTimer->start();
}

// The rest of a stored track still going out would be cleared at once: it is not sent.
void TMapForm::ClearPath() {
    if (MapScriptState >= 0) StoredNext = StoredEnd;
    RunMapScript(kClearPathScript);
}

void TMapForm::PointsCheckBoxClick() {
    RunMapScript(PointsCheckBox->isChecked() ? kShowPointsScript : kHidePointsScript);
}

// The whole screen the window is on, and back to exactly where and how large it was.
void TMapForm::FullScreenCheckBoxClick() {
    if (FullScreenCheckBox->isChecked()) {
        SavedBounds = QRect(pos(), size());
        const QRect whole = screen()->geometry();
        setFixedSize(whole.size());
        move(whole.topLeft());
    } else if (SavedBounds.isValid()) {
        setFixedSize(SavedBounds.size());
        move(SavedBounds.topLeft());
    }
}

void TMapForm::SetCurrentButtonClick() {
    MapCenter(LastMapLatitude, LastMapLongitude, -1);
}

} // namespace veltrano
