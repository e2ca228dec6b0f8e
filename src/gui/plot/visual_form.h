// TVisualForm: the docked "VISUAL" panel: a 307 x 307 scatter plot of the accepted positions
// around the reference point, with the reference edits, the zoom, the accuracy against the
// reference, the sky view and the course and speed wedges, and the report picture.
#pragma once

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/app/action_state.h"
#include "core/panels/satellite_entry.h"
#include "core/plot/density_map.h"
#include "core/plot/plot_geometry.h"
#include "core/plot/plot_position.h"
#include "core/plot/plot_wedge.h"
#include "core/plot/reference_point.h"
#include "core/plot/sky_geometry.h"
#include "gui/app/frame_form.h"

class QPainter;

namespace veltrano {

class PointBase;
class PointRedraw;
class StaticMap;
class TileBackground;
class TPlotImage;
struct PanelSwitches;
struct PlotPoint;
struct Settings;

class TVisualForm : public TFrameForm {
    Q_OBJECT

public:
    static constexpr int kReportWidth = 421; // the report picture: the plot and a text column

    explicit TVisualForm(Veltrano& owner);
    ~TVisualForm() override;

    // The pipeline stored an accepted position (its Plot and PlotPoints): drawn as the marker,
    // with its texts (UpdatePlot).
    void PositionAdded();
    // The part of a new position that cannot wait for the next frame: the marker moves on (the
    // previous one becomes a mark), its height is kept for the strip and the web map gets it.
    // ShowNewestTexts then shows the texts once for however many positions came. `toMap` false
    // leaves the web map out (a redraw marks the same position again).
    void MarkNewest(bool toMap = true);
    void ShowNewestTexts();
    // The plot's boxes that decide the pipeline's rows: sky view, course and speed arrows.
    void TakePanelSwitches(PanelSwitches& on) const;
    // Fresh background, grid and scale; marks, density, sky list and height strip cleared.
    void RebuildPlot();
    // Puts the current picture on the screen with the sky view and wedges as ticked. The
    // picture is composed when the screen is next painted (or ShownPicture asked), so that a
    // file played fast pays for the pictures that are seen, not for one per solution.
    void SatCheckBoxClick();
    // The picture on the screen, composed first if SatCheckBoxClick left it pending.
    const QImage& ShownPicture();
    // Labels, scale labels and the current marker after a new position or a redraw pass.
    void UpdatePlot();
    // The 12-pixel mark: grey by the density count, or the fix quality colour.
    void DrawBlob(int x, int y, bool densityMode);
    // The ring of a position taken during an open event.
    void DrawEventRing(int x, int y);
    // Stored points drawn again after a rebuild (redraw thread, on the GUI thread).
    void DrawStoredPoints(const PlotPoint* points, int count);
    void FinishRedraw();
    // Replays the point base onto the rebuilt picture (pausing a played file meanwhile).
    void RequestRedraw();
    // Point base of the plot (the pipeline's); Play, Record and Clear allocate it anew.
    const PointBase& Points() const;

    // Settings.
    // Reference point and zoom from the settings file, and back.
    void ApplySettings(const Settings& settings) override;
    void StoreSettings(Settings& settings) const override;
    // Only the map fields (the background's source), then the plot is drawn again.
    void ApplyMapSettings(const Settings& settings);

    // Handlers.
    void FormShow();
    void ShowReference();
    void LatEditChange();
    void LonEditChange();
    void AltEditChange();
    void SetCurrentButtonClick();
    void SetStatisticButtonClick();
    void ImageMouseDown(QPoint at);
    void ImageDblClick();
    // One click of an arrow: the left raises the zoom level by 2, the right lowers it by 2.
    enum class Arrow { Left, Right };
    void RUpDownClick(Arrow arrow);
    void FormMouseWheel(int delta);
    void ClearButtonClick();
    void CopyButtonClick();
    void SaveReportItemClick();
    void MapTypeItemClick();
    void OptionsItemClick();
    void FormContextPopup();
    void MapCheckBoxClick();
    // The positions reach the plot only through the statistic: while STATISTIC is off the plot
    // says so instead of staying silently empty.
    void StatisticTicked(bool on);

    // The report picture of CopyButtonClick (421 x 307).
    QImage ReportImage();
    // The sky view drawn over the plot into SkyBitmap.
    void DrawSkyView();
    void DrawSnrLayer(QPainter& p) const;
    void DrawSatellite(const SatelliteEntry& satellite);
    void DrawWedge(const WedgeShape& wedge);

    // State.
    ReferencePoint Reference;
    // False until a reference was read from the settings or set here; the first position then
    // becomes the reference, so that a new user sees the cloud at once.
    bool HasReference = false;
    // Zoom level 0 ... 28, kept between runs.
    int StoredR = 22;
    int Position() const { return RPosition; }

    QImage PlotBitmap;    // background, grid, labels and marks
    QImage SkyBitmap;     // PlotBitmap with the sky view
    QImage OverlayBitmap; // PlotBitmap or SkyBitmap with the wedges
    QImage ClipboardBitmap;
    PlotScale Scale;
    int MarkerX = 0;
    int MarkerY = 0;
    DensityMap Density;
    int ClickX = 0;
    int ClickY = 0;

    // The interactive map, once it exists: re-centre (degrees, zoom) and a new point (degrees,
    // course, colour word).
    std::function<void(double lat, double lon, int zoom)> OnMapCenter;
    std::function<void(double lat, double lon, int course, const char* colour, bool afterGap)>
        OnMapPoint;
    // Where "Save plot picture..." writes; replaced in tests. Empty: cancelled.
    std::function<QString()> AskReportFile;
    // The static map downloader, and the tile picture used when there is no map key.
    StaticMap& Map() { return *MapLoader; }
    TileBackground* Tiles() { return TileLoader; }

    // Controls.
    TPlotImage* Image = nullptr;
    QLineEdit* LatEdit = nullptr;
    QLineEdit* LonEdit = nullptr;
    QLineEdit* AltEdit = nullptr;
    QWidget* RUpDown = nullptr;
    QToolButton* RLeftButton = nullptr;
    QToolButton* RRightButton = nullptr;
    QToolButton* ClearButton = nullptr;
    QToolButton* CopyButton = nullptr;
    QToolButton* SetCurrentButton = nullptr;
    QToolButton* SetStatisticButton = nullptr;
    QLabel* rmsBLabel = nullptr;
    QLabel* dMbLabel = nullptr;
    QLabel* rmsLLabel = nullptr;
    QLabel* dMlLabel = nullptr;
    QLabel* rmsHLabel = nullptr;
    QLabel* dMhLabel = nullptr;
    QLabel* rmsXLabel = nullptr;
    QLabel* dMxLabel = nullptr;
    QCheckBox* COGCheckBox = nullptr;
    QCheckBox* SOGCheckBox = nullptr;
    QCheckBox* SatCheckBox = nullptr;
    QWidget* SatSystemPanel = nullptr;
    QCheckBox* GPSCheckBox = nullptr;
    QCheckBox* GLNCheckBox = nullptr;
    QCheckBox* SBASCheckBox = nullptr;
    QCheckBox* GLLCheckBox = nullptr;
    QCheckBox* BDSCheckBox = nullptr;
    QCheckBox* MapCheckBox = nullptr;
    QLabel* StatisticHint = nullptr;
    QMenu* ImagePopupMenu = nullptr;
    QAction* ClearItem = nullptr;
    QAction* CopyItem = nullptr;
    QAction* SaveReportItem = nullptr;
    QAction* ExportTrackItem = nullptr;    // the played recording as GPX, KML or CSV
    QAction* AccuracyReportItem = nullptr; // its accuracy report as HTML or PDF
    QAction* SetCurrentItem = nullptr;
    QAction* SetStatisticItem = nullptr;
    QAction* MapTypeItem = nullptr;
    QAction* MapSettingsItem = nullptr;
    // The sky view's layer of the run's S/N over the sky, obstructed cells hatched.
    QAction* SkySnrItem = nullptr;
    QAction* OptionsItem = nullptr;

signals:
    // The plot asks the main window for what is its own: a playback button pressed (a redraw
    // pauses a playback and resumes it as it was), a track or report saved, the map settings.
    void PlaybackPressed(ActionState button);
    void ReviewSaveRequested(bool report);
    void MapSettingsRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildLayout();
    void BuildImage();
    void BuildReferenceEdits();
    void BuildZoomControl();
    void BuildSpeedButtons();
    void BuildValueLabels();
    void BuildViewBoxes();
    void BuildSatSystemPanel();
    void BuildMapCheckBox();
    void BuildImagePopupMenu();
    QLineEdit* ReferenceEdit(const char* name, const char* caption, int y, int captionX, int editX,
                             int width, const char* mask, const char* text);
    QLabel* ValueLabel(const char* name, const char* caption, int y);
    QToolButton* SpeedButton(const char* name, const char* hint, int x, int glyph);
    QCheckBox* SystemCheckBox(const char* name, const char* caption, int x, int y);
    QCheckBox* SystemBox(SkySystemBox box) const;
    void PaintSystemBoxes(bool on);
    // The two scale labels, rendered once per rebuild and stamped onto the plot after each
    // position: drawing text for every solution of a file played fast would cost most of it.
    void RenderScaleLabels();
    void DrawScaleLabels();
    void ShowPicture(const QImage& picture);
    void ComposePicture();
    void SetPosition(int position);
    void ZoomChanged();
    void ReferenceChanged();
    void MapArrived(const QImage& map, bool complete = true);
    // The labels' font, 11 pixels high.
    static QFont PlotFont();
    // Text with its top-left corner at (x, y), as the plot's labels are placed; an opaque
    // painter fills the text's box with its background.
    static void TextAt(QPainter& p, int x, int y, const QString& text);
    // Text of a reference edit with its unfilled places as blanks.
    static std::string EditText(const QLineEdit* edit);
    static void SetFontColour(QWidget* widget, const QColor& colour);

    int RPosition = 1;
    bool WheelToggle = false;
    std::unique_ptr<PointRedraw> Redraw;
    StaticMap* MapLoader = nullptr;
    TileBackground* TileLoader = nullptr; // nullptr when the owner has no tile store
    // The last map received and what it was fetched for: a rebuild for the same centre and zoom
    // uses it instead of fetching again.
    using MapKey = std::array<double, 3>; // latitude, longitude (rad), zoom
    QImage MapPicture;
    std::optional<MapKey> MapPictureKey;
    std::optional<MapKey> PendingMapKey; // what the download under way is for
    bool MapPictureIncomplete = false;   // tiles were missing: asked again when Map is re-ticked
    int WheelRemainder = 0;              // wheel angle not yet a whole notch (1/8 degree)
    bool CompositionPending = false;
    QImage ScaleLabelStrip; // transparent but for the labels' boxes, rows from ScaleLabelTop
    int ScaleLabelTop = 0;
    std::optional<bool> BoxesOn; // the colours the system boxes show: sky view on or off
};

} // namespace veltrano
