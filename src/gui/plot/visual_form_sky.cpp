// Sky view over the scatter plot: the elevation rings, one disc per satellite of the last
// complete set, and the system check boxes that choose what is drawn.
#include "gui/plot/visual_form.h"

#include "gui/app/veltrano.h"
#include "run/run_watch.h"

#include <QPainter>

#include <algorithm>

#include "core/skymap/sky_layer.h"
#include "gui/common/rgb_colour.h"
#include "gui/plot/visual_form_image.h"

namespace veltrano {

namespace {

const QColor kGrey(128, 128, 128);

} // namespace

QCheckBox* TVisualForm::SystemBox(SkySystemBox box) const {
    switch (box) {
    case SkySystemBox::Gps:
        return GPSCheckBox;
    case SkySystemBox::Gln:
        return GLNCheckBox;
    case SkySystemBox::Sbas:
        return SBASCheckBox;
    case SkySystemBox::Gll:
        return GLLCheckBox;
    case SkySystemBox::Bds:
        return BDSCheckBox;
    }
    return GPSCheckBox;
}

void TVisualForm::PaintSystemBoxes(bool on) {
    for (int i = 0; i < kSkySystemBoxCount; ++i) {
        const auto box = static_cast<SkySystemBox>(i);
        const QColor background = ToQColor(SkyBoxColour(box, on));
        const QColor text = on ? QColor(Qt::white) : kGrey;
        // A style sheet, since the platform styles draw a check box's ground themselves; the
        // colours hold while the panel is disabled.
        const QString sheet = QString("QCheckBox { background-color: %1; color: %2; }")
                                  .arg(background.name(), text.name());
        QCheckBox* check = SystemBox(box);
        if (check->styleSheet() != sheet) check->setStyleSheet(sheet);
    }
}

void TVisualForm::DrawSkyView() {
    const int w = kPlotSize;
    const int h = kPlotSize;
    SkyBitmap = PlotBitmap.copy();
    QPainter p(&SkyBitmap);
    if (SkySnrItem->isChecked()) DrawSnrLayer(p);
    p.setPen(QColor(128, 128, 0));
    p.drawLine(0, 0, w, h);
    p.drawLine(0, h, w, 0);
    p.setFont(PlotFont());
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::black);
    p.setPen(QColor(255, 0, 255));
    // The outer, middle and inner grid circles are the 0, 30 and 60 degree elevation rings.
    TextAt(p, w / 8, h / 8, QString::fromUtf8("0\u00B0"));
    TextAt(p, 2 * w / 8 - 1, 2 * h / 8 - 1, QString::fromUtf8("30\u00B0"));
    TextAt(p, 3 * w / 8 - 3, 3 * h / 8 - 3, QString::fromUtf8("60\u00B0"));
    p.end();
    const SatelliteList& sky = Owner.Pipe.Sky();
    const int count = std::min<int>(sky.SnapshotCount, kSatelliteListSize);
    for (int i = 0; i < count; ++i) {
        if (sky.Snapshot[i].SystemCode > 0) DrawSatellite(sky.Snapshot[i]);
    }
}

void TVisualForm::DrawSnrLayer(QPainter& p) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const SkyLayerCell& cell : SkyLayerCells(Owner.Run->Watch().Sky())) {
        QPolygon shape;
        for (const PlotPixel& corner : cell.Corners)
            shape << QPoint(corner.X, corner.Y);
        QColor fill = cell.HasSnr ? ToQColor(cell.Colour) : QColor(Qt::black);
        // Half seen through: the plot's points stay visible under the layer.
        fill.setAlpha(150);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPolygon(shape);
        if (cell.Blocked) {
            p.setBrush(QBrush(QColor(200, 200, 200), Qt::BDiagPattern));
            p.drawPolygon(shape);
        }
    }
    p.restore();
}

void TVisualForm::DrawSatellite(const SatelliteEntry& s) {
    const std::optional<SkySystemStyle> style = SkySystemStyleOf(s.SystemCode);
    if (!style || !SystemBox(style->Box)->isChecked()) return;
    const PlotPixel at = SkyPosition(s.Elevation, s.Azimuth);
    const bool bright = s.Snr1 > kSkyBrightSnr || s.Snr2 > kSkyBrightSnr;
    const QColor fill = ToQColor(bright ? style->Bright : style->Dim);
    QPainter p(&SkyBitmap);
    switch (s.UsedState) {
    case 0:
        p.setPen(QPen(fill, 1));
        break;
    case 1:
        p.setPen(QPen(Qt::white, 1));
        break;
    default:
        p.setPen(QPen(Qt::white, 2));
        break;
    }
    p.setBrush(fill);
    // Bounded by (x - 12, y - 12) and (x + 12, y + 12), the far edges not painted.
    p.drawEllipse(QRect(at.X - kSkyDiscRadius, at.Y - kSkyDiscRadius, 2 * kSkyDiscRadius - 1,
                        2 * kSkyDiscRadius - 1));
    const SkyLabel label = SkyLabelOf(s.SystemCode, s.Number);
    p.setFont(PlotFont());
    p.setPen(bright ? QColor(Qt::white) : kGrey);
    TextAt(p, at.X + label.OffsetX, at.Y + kSkyLabelTop, QString::fromStdString(label.Text));
}

} // namespace veltrano
