// Scatter plot drawing: the rebuilt background and grid, marks and their density, the labels
// after each position, the wedges and the composition that puts the picture on the screen.
#include "gui/plot/visual_form.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/geo/units.h"
#include "core/plot/border_fill.h"
#include "gui/app/veltrano.h"
#include "gui/common/rgb_colour.h"
#include "gui/plot/point_redraw.h"
#include "gui/plot/static_map.h"
#include "gui/plot/tile_background.h"
#include "gui/plot/visual_form_image.h"
#include "gui/plot/visual_logo.h"

namespace veltrano {

namespace {

const QColor kOlive(128, 128, 0);
const QColor kLime(0, 255, 0);
const QColor kAqua(0, 255, 255);

} // namespace

QFont TVisualForm::PlotFont() {
    QFont font;
    font.setPixelSize(11);
    // Plain pixels in the label colour: the report recolours exact colours, and blended edges
    // would also read as marks of other colours.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void TVisualForm::TextAt(QPainter& p, int x, int y, const QString& text) {
    p.drawText(QPoint(x, y + p.fontMetrics().ascent()), text);
}

void TVisualForm::ShowPicture(const QImage& picture) {
    CompositionPending = false;
    Image->SetPicture(picture);
}

void TVisualForm::RenderScaleLabels() {
    const int w = kPlotSize;
    const int h = kPlotSize;
    const QFont font = PlotFont();
    ScaleLabelTop = h / 2 - 6;
    ScaleLabelStrip = QImage(w, QFontMetrics(font).height() + 1, QImage::Format_ARGB32);
    ScaleLabelStrip.fill(Qt::transparent);
    QPainter p(&ScaleLabelStrip);
    p.setFont(font);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::black);
    p.setPen(kLime);
    TextAt(p, 2 * w / 3 - 10, 0,
           QString::fromStdString(ScaleLabelText(Scale.SpanMetres / 6, Scale.SpanMetres)));
    TextAt(p, 5 * w / 6 - 10, 0,
           QString::fromStdString(ScaleLabelText(Scale.SpanMetres / 3, Scale.SpanMetres)));
}

void TVisualForm::DrawScaleLabels() {
    // Both labels lie right of this column.
    const int left = 2 * kPlotSize / 3 - 10;
    const int width = std::min(ScaleLabelStrip.width(), PlotBitmap.width());
    const int rows = std::min(ScaleLabelStrip.height(), PlotBitmap.height() - ScaleLabelTop);
    for (int y = 0; y < rows; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(ScaleLabelStrip.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(PlotBitmap.scanLine(ScaleLabelTop + y));
        for (int x = left; x < width; ++x) {
            if (qAlpha(from[x]) == 255) to[x] = from[x];
        }
    }
}

void TVisualForm::RebuildPlot() {
    const int w = kPlotSize;
    const int h = kPlotSize;
    QImage background = VisualLogo();
    if (MapTypeItem->isChecked()) {
        // The map comes later: this rebuild stands on the logo, and the arrival rebuilds again.
        // The zoom of the plot's own scale, so that map and circles agree.
        const MapKey key{Reference.RefLatitude, Reference.RefLongitude, double(RPosition)};
        if (MapPictureKey == key && !MapPicture.isNull()) {
            background = MapPicture;
        } else if (MapLoader->DownloadStaticMap(key[0], key[1], RPosition)) {
            PendingMapKey = key;
        } else if (TileLoader) {
            // No static map service or no key for it: web map tiles, which need no key.
            TileLoader->Compose(Reference, RPosition);
            PendingMapKey = key;
        }
    }
    PlotBitmap = background.convertToFormat(QImage::Format_RGB32);
    if (PlotBitmap.size() != QSize(w, h)) PlotBitmap = PlotBitmap.scaled(w, h);
    {
        QPainter p(&PlotBitmap);
        p.setPen(kOlive);
        p.setBrush(Qt::NoBrush);
        p.drawLine(0, h / 2, w, h / 2);
        p.drawLine(w / 2, 0, w / 2, h);
        // Bounds as the ellipse's outer pixels: the right and bottom ones are not painted.
        p.drawEllipse(QRect(0, 0, w - 1, h - 1));
        p.drawEllipse(QRect(w / 6, h / 6, 5 * w / 6 - w / 6 - 1, 5 * h / 6 - h / 6 - 1));
        p.drawEllipse(QRect(w / 3, h / 3, 2 * w / 3 - w / 3 - 1, 2 * h / 3 - h / 3 - 1));
    }
    Scale = ComputePlotScale(Reference, RPosition);
    RenderScaleLabels();
    DrawScaleLabels();
    {
        QPainter p(&PlotBitmap);
        p.setFont(PlotFont());
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(Qt::black);
        p.setPen(kAqua);
        TextAt(p, w / 2 - 3, 0, "N");
        TextAt(p, w / 2 - 3, h - 14, "S");
        TextAt(p, 1, h / 2 - 6, "W");
        TextAt(p, w - 8, h / 2 - 6, "E");
    }
    ShowPicture(PlotBitmap);
    MarkerX = 0;
    MarkerY = 0;
    Density.Clear();
    Owner.Pipe.WipeHeightStrip(); // the strip is wiped with the plot
    Owner.Pipe.ClearSky();
    if (MapCheckBox->isChecked() && OnMapCenter) {
        OnMapCenter(Reference.RefLatitude * kRadToDeg, Reference.RefLongitude * kRadToDeg, StoredR);
    }
}

void TVisualForm::MapArrived(const QImage& map, bool complete) {
    MapPicture = map;
    MapPictureIncomplete = !complete;
    MapPictureKey = PendingMapKey;
    PendingMapKey.reset();
    if (!MapTypeItem->isChecked()) return;
    RebuildPlot();
    RequestRedraw();
}

void TVisualForm::DrawBlob(int x, int y, bool densityMode) {
    const QRgb marker = ToQColor(MarkerColour(Owner.Pipe.Plot().FixQuality)).rgb();
    for (const PlotPixel& px : BlobPixels(x, y)) {
        if (!InsidePlot(px.X, px.Y)) continue;
        QRgb colour = marker;
        if (densityMode) {
            const int v = Density.Hit(px.X, px.Y);
            colour = qRgb(v, v, v);
        }
        reinterpret_cast<QRgb*>(PlotBitmap.scanLine(px.Y))[px.X] = colour;
    }
}

void TVisualForm::DrawStoredPoints(const PlotPoint* points, int count) {
    for (int i = 0; i < count; ++i) {
        const PlotPixel p =
            PlotTransform(Reference, Scale.PixelsPerMetre, points[i].Latitude, points[i].Longitude);
        DrawBlob(p.X, p.Y, true);
        if (points[i].DuringEvent) DrawEventRing(p.X, p.Y);
    }
}

void TVisualForm::DrawEventRing(int x, int y) {
    QPainter p(&PlotBitmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(ToQColor(kEventRingColour));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(x, y), kEventRingRadius, kEventRingRadius);
}

void TVisualForm::FinishRedraw() {
    // The web map has this position already: a redraw must not add it to the track again.
    MarkNewest(false);
    ShowNewestTexts();
    SatCheckBoxClick();
}

// Positions.

void TVisualForm::PositionAdded() {
    UpdatePlot();
}

void TVisualForm::TakePanelSwitches(PanelSwitches& on) const {
    on.SkyView = SatCheckBox->isChecked();
    on.CourseArrow = COGCheckBox->isChecked();
    on.SpeedArrow = SOGCheckBox->isChecked();
}

void TVisualForm::UpdatePlot() {
    MarkNewest();
    ShowNewestTexts();
}

void TVisualForm::MarkNewest(bool toMap) {
    const PlotState& current = Owner.Pipe.Plot();
    // A redraw before the first accepted solution has no position to mark or to centre on.
    if (!current.HasPosition) return;
    if (!HasReference) SetCurrentButtonClick();
    // The previous marker becomes an ordinary mark.
    DrawBlob(MarkerX, MarkerY, true);
    const PlotPixel marker =
        PlotTransform(Reference, Scale.PixelsPerMetre, current.Latitude, current.Longitude);
    DrawBlob(marker.X, marker.Y, false);
    if (current.DuringEvent) DrawEventRing(marker.X, marker.Y);
    MarkerX = marker.X;
    MarkerY = marker.Y;
    // The strip draws this position's height, and those before it not drawn yet, from the
    // reference in force now.
    Owner.Pipe.SetHeightReference(Reference.RefHeight);
    if (toMap && MapCheckBox->isChecked() && OnMapPoint) {
        const int course = std::isfinite(current.Course) ? static_cast<int>(current.Course) : 0;
        OnMapPoint(current.Latitude * kRadToDeg, current.Longitude * kRadToDeg, course,
                   MapColourWord(current.MapColourCode), current.AfterGap);
    }
}

void TVisualForm::ShowNewestTexts() {
    const SolutionStatistic& stat = Owner.Pipe.SolutionStats();
    const PlotOffset offset = OffsetFromReference(Reference, Scale, stat.MeanLat, stat.MeanLon);
    DrawScaleLabels();

    auto put = [](QLabel* label, double metres) {
        label->setText(QString::fromStdString(MetresLabelText(metres)));
    };
    put(rmsBLabel, 2 * stat.RmsNorth);
    put(dMbLabel, offset.North);
    put(rmsLLabel, 2 * stat.RmsEast);
    put(dMlLabel, offset.East);
    put(rmsHLabel, 2 * stat.RmsHeight);
    put(dMhLabel, stat.MeanHeight - Reference.RefHeight);
    put(rmsXLabel, 2 * stat.Rms2D);
    put(dMxLabel, std::sqrt(offset.East * offset.East + offset.North * offset.North));
}

// Composition.

void TVisualForm::SatCheckBoxClick() {
    const bool sky = SatCheckBox->isChecked();
    if (BoxesOn != sky) {
        SatSystemPanel->setEnabled(sky);
        PaintSystemBoxes(sky);
        BoxesOn = sky;
    }
    CompositionPending = true;
    Image->update();
}

const QImage& TVisualForm::ShownPicture() {
    ComposePicture();
    return Image->Picture();
}

void TVisualForm::ComposePicture() {
    if (!CompositionPending) return;
    CompositionPending = false;
    const bool sky = SatCheckBox->isChecked();
    if (sky) DrawSkyView();
    const QImage& base = sky ? SkyBitmap : PlotBitmap;
    const bool course = COGCheckBox->isChecked();
    const bool speed = SOGCheckBox->isChecked();
    if (!course && !speed) {
        Image->SetPicture(base, false);
        return;
    }
    OverlayBitmap = base.copy();
    const AttitudePlotValues& attitude = Owner.Pipe.AttitudePlot();
    const PlotState& current = Owner.Pipe.Plot();
    if (course) {
        if (attitude.PlotImuYawValid) DrawWedge(ImuYawWedge(attitude.PlotImuYaw));
        if (attitude.PlotHeadingState == 4) DrawWedge(HeadingWedge(attitude.PlotHeading));
        // Last, so the course lies on top.
        if (current.Course >= 0) DrawWedge(CourseWedge(current.Course));
    }
    if (speed) DrawWedge(SpeedWedge(current.Speed));
    Image->SetPicture(OverlayBitmap, false);
}

void TVisualForm::DrawWedge(const WedgeShape& wedge) {
    const WedgeOutline outline = OutlineOf(wedge);
    QPolygon path;
    for (const PlotPixel& p : outline.Arc)
        path << QPoint(p.X, p.Y);
    path << QPoint(outline.Tip.X, outline.Tip.Y)
         << QPoint(outline.Arc.front().X, outline.Arc.front().Y);
    {
        QPainter p(&OverlayBitmap);
        p.setPen(QPen(ToQColor(wedge.Pen), 1));
        p.drawPolyline(path);
    }
    const PixelBuffer buffer{reinterpret_cast<uint32_t*>(OverlayBitmap.bits()),
                             OverlayBitmap.width(), OverlayBitmap.height(),
                             static_cast<int>(OverlayBitmap.bytesPerLine() / sizeof(QRgb))};
    BorderFill(buffer, outline.Seed.X, outline.Seed.Y, ToQColor(wedge.Pen).rgb(),
               ToQColor(wedge.Brush).rgb());
}

} // namespace veltrano
