// TMapForm: the docked "INTERACTIVE MAP" window, a web view showing the receiver's track on a
// tile map, driven by one line of script per call.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QToolButton>

#include <string>
#include <string_view>

#include "core/app/settings.h"
#include "gui/app/frame_form.h"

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
    // ready. Coordinates in degrees, the course in degrees.
    void MapCenter(double latDeg, double lonDeg, int zoom);
    void MapPoint(double latDeg, double lonDeg, int course, const char* colour);
    void ClearPath();

    // Runs one line in the page, ignoring its result and any script error; dropped while
    // MapScriptState is negative. A toPoint line first sets LastMapLatitude/LastMapLongitude.
    void RunMapScript(std::string_view text);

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

    QWebEngineProfile* Profile = nullptr;
    QWebEngineView* CppWebBrowser = nullptr;
    std::string TileUrl = kDefaultMapTileUrl;
    std::string TileAttribution;
    QString KeyFile;
    bool KeyFileWarned = false;
    // Tells the page load that the latest FormShow started from one started before it.
    int LoadGeneration = 0;
};

} // namespace veltrano
