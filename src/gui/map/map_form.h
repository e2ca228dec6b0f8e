// TMapForm: the docked "INTERACTIVE MAP" window, a web view showing the receiver's track on a
// tile map, driven by script lines; points go to the page in batches.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QToolButton>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/settings.h"
#include "core/plot/map_script.h"
#include "gui/app/frame_form.h"

class QTimer;
class QWebEngineView;
class QWebEngineProfile;

namespace veltrano {

class TMapForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TMapForm(Veltrano& owner);
    ~TMapForm() override;

    // The tile settings; the key is looked for (environment, then `keyFile`) each time the page
    // loads, and only when the template asks for it.
    void ApplySettings(const Settings& settings) override;
    void StoreSettings(Settings& settings) const override;
    void SetKeyFile(const QString& path) { KeyFile = path; }

    // Entry points of the scatter plot, Play and Record; each does nothing until the page is
    // ready. Coordinates in degrees, the course in degrees (not drawn). A point is queued, and
    // the queue goes to the page kFlushMs later or once it holds kLargeBatch points.
    void MapCenter(double latDeg, double lonDeg, int zoom);
    // `afterGap`: the line breaks before this point.
    void MapPoint(double latDeg, double lonDeg, int course, const char* colour,
                  bool afterGap = false);
    void ClearPath();

    // Sends the queued points now (held back while the stored track is still being sent).
    void FlushMapPoints();

    // Runs one line in the page after the queued points, ignoring its result and any script
    // error; dropped while MapScriptState is negative. A toPoint line first sets
    // LastMapLatitude/LastMapLongitude.
    void RunMapScript(std::string_view text);

    // True while the stored track is going to a page that has just become ready.
    bool SendingStoredTrack() const { return StoredNext < StoredEnd; }

    static constexpr int kFlushMs = 100;
    static constexpr size_t kLargeBatch = 20000;

    void PointsCheckBoxClick();
    void FullScreenCheckBoxClick();
    void SetCurrentButtonClick();

    // The browser control; null until the window is first shown.
    QWebEngineView* Browser() const { return CppWebBrowser; }

    // Negative until the page has loaded and its map exists, 0 from then on.
    int MapScriptState = -1;
    double LastMapLatitude = 0;  // degrees
    double LastMapLongitude = 0; // degrees
    QRect SavedBounds;           // left, top, width, height before Full Screen

    QFrame* Panel1 = nullptr;
    QCheckBox* PointsCheckBox = nullptr;
    QCheckBox* FullScreenCheckBox = nullptr;
    QToolButton* SetCurrentButton = nullptr;
    QFrame* BrowserPanel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();
    void LoadMapPage();
    void PageLoaded(bool ok);
    void CreateBrowser();
    void StartStoredTrack();
    void SendStoredChunk();
    void ResetQueue();
    void RunPageScript(std::string_view text);

    QWebEngineProfile* Profile = nullptr;
    QWebEngineView* CppWebBrowser = nullptr;
    std::string TileUrl = kDefaultMapTileUrl;
    std::string TileAttribution;
    // The latest setMapCenter line: a page that becomes ready starts there, not at (0, 0).
    std::string LastCenter;
    QString KeyFile;
    bool KeyFileWarned = false;
    // Tells the page load that the latest FormShow started from one started before it.
    int LoadGeneration = 0;

    std::vector<MapTrackPoint> PendingPoints; // live points not yet sent
    QTimer* FlushTimer = nullptr;
    std::string ScriptText;  // the batch being built, kept for its capacity
    uint64_t StoredNext = 0; // the next stored point (PointBase::Added numbering) to send
    uint64_t StoredEnd = 0;  // the first point that arrived after the page became ready
    std::vector<MapTrackPoint> StoredChunk;
};

} // namespace veltrano
