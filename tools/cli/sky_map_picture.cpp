// Drawing the sky map on an image.
#include "sky_map_picture.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/skymap/sky_grid.h"
#include "core/skymap/snr_colour.h"

namespace veltrano::cli {

namespace {

// Maps a direction to pixels: the zenith at Centre, the horizon at Radius, azimuth clockwise from
// straight up. With Radius 300, elevation 60 gives r = 100, and azimuth 90 puts the point 100 px
// right of Centre.
struct Polar {
    QPointF Centre;
    double Radius; // pixels of the horizon

    QPointF At(double azimuthDeg, double elevationDeg) const {
        const double r = Radius * (90 - elevationDeg) / 90;
        const double a = azimuthDeg * std::numbers::pi / 180;
        // Image y grows downward, hence the minus: azimuth 0 (north) points up.
        return {Centre.x() + r * std::sin(a), Centre.y() - r * std::cos(a)};
    }
};

QColor ColourOf(double snr) {
    const Rgb c = SnrColour(snr);
    return {c.Red, c.Green, c.Blue};
}

// The cell's S/N mean over the systems asked for: each system weighted by its count.
std::optional<double> CellMean(const SkyGrid& grid, const SkyMapView& view, int az, int el) {
    double sum = 0;
    uint32_t count = 0;
    for (int system = 0; system < kStationSystemCount; ++system) {
        if (view.System && *view.System != system) continue;
        const uint32_t n = grid.Count(system, view.Band, az, el);
        if (n == 0) continue;
        sum += *grid.Mean(system, view.Band, az, el) * n;
        count += n;
    }
    return count > 0 ? std::optional(sum / count) : std::nullopt;
}

// Traces the cell as a ring sector, outer arc at its lower elevation and inner arc back, in
// one-degree steps, so the edges curve with the rings.
QPainterPath CellPath(const Polar& polar, int az, int el) {
    QPainterPath path;
    // Capped at 90, so in the top row the inner edge shrinks to the centre point.
    const int top = std::min(90, el + kSkyCellDeg);
    path.moveTo(polar.At(az, el));
    for (int a = az; a <= az + kSkyCellDeg; ++a)
        path.lineTo(polar.At(a, el));
    for (int a = az + kSkyCellDeg; a >= az; --a)
        path.lineTo(polar.At(a, top));
    path.closeSubpath();
    return path;
}

void DrawLegend(QPainter& p, const QRectF& bar) {
    // One strip per pixel of bar width, each 1.5 px wide so neighbours overlap.
    const int steps = static_cast<int>(bar.width());
    for (int i = 0; i < steps; ++i) {
        const double snr = kSnrScaleLowDb + (kSnrScaleHighDb - kSnrScaleLowDb) * i / steps;
        p.fillRect(QRectF(bar.left() + i, bar.top(), 1.5, bar.height()), ColourOf(snr));
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar);
    const QFontMetricsF metrics(p.font());
    // Ticks every 5 dB from the scale's low end, truncated to a whole number, at the same linear
    // place as the gradient.
    for (int db = static_cast<int>(kSnrScaleLowDb); db <= kSnrScaleHighDb; db += 5) {
        const double x =
            bar.left() + bar.width() * (db - kSnrScaleLowDb) / (kSnrScaleHighDb - kSnrScaleLowDb);
        p.drawLine(QPointF(x, bar.bottom()), QPointF(x, bar.bottom() + 4));
        const QString text = QString::number(db);
        p.drawText(
            QPointF(x - metrics.horizontalAdvance(text) / 2, bar.bottom() + 5 + metrics.ascent()),
            text);
    }
    const QString unit = QStringLiteral("mean S/N, dB-Hz");
    p.drawText(QPointF(bar.right() + 8, bar.center().y() + metrics.ascent() / 2 - 1), unit);
    // The obstructed cells' sample, left of the scale.
    const QRectF swatch(bar.left() - 100, bar.top(), 16, bar.height());
    p.fillRect(swatch, QColor(190, 190, 190));
    p.fillRect(swatch, QBrush(QColor(90, 90, 90), Qt::BDiagPattern));
    p.drawRect(swatch);
    p.drawText(QPointF(swatch.right() + 5, bar.center().y() + metrics.ascent() / 2 - 1),
               QStringLiteral("obstructed"));
}

} // namespace

// Lays out a title strip, then the square map of side min(width, height − legend − title), then
// the legend below it.
void DrawSkyMap(QImage& image, const SkyGrid& grid, const SkyMapView& view) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Liberation Sans"));
    // Font size follows the width: 720 px gives 14 px; small images keep 11.
    font.setPixelSize(std::max(11, image.width() / 50));
    p.setFont(font);
    const QFontMetricsF metrics(font);

    const double legendHeight = metrics.height() * 3.5;
    const double titleHeight = metrics.height() * 1.8;
    const double side =
        std::min<double>(image.width(), image.height() - legendHeight - titleHeight);
    const double margin = metrics.height() * 1.6;
    // The margin inside the square leaves room for the compass letters outside the horizon ring.
    const Polar polar{QPointF(image.width() / 2.0, titleHeight + side / 2), side / 2 - margin};

    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, image.width(), titleHeight), Qt::AlignCenter,
               QString::fromStdString(view.Title));

    p.setPen(Qt::NoPen);
    // The light disk is painted first, so cells with no samples show it.
    p.setBrush(QColor(248, 248, 248));
    p.drawEllipse(polar.Centre, polar.Radius, polar.Radius);
    for (int el = 0; el < 90; el += kSkyCellDeg)
        for (int az = 0; az < 360; az += kSkyCellDeg) {
            const QPainterPath cell = CellPath(polar, az, el);
            // Obstruction is checked first and wins over any S/N the cell has.
            if (grid.Blocked(az, el)) {
                p.fillPath(cell, QColor(190, 190, 190));
                p.fillPath(cell, QBrush(QColor(90, 90, 90), Qt::BDiagPattern));
            } else if (const auto mean = CellMean(grid, view, az, el)) {
                p.fillPath(cell, ColourOf(*mean));
            }
        }

    // Rings every 30° of elevation, spokes every 30° of azimuth.
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::NoBrush);
    // Rings at 0, 30 and 60 degrees; each label sits just right of and below the ring's north
    // point.
    for (int el = 0; el < 90; el += 30) {
        const double r = polar.Radius * (90 - el) / 90;
        p.drawEllipse(polar.Centre, r, r);
        p.drawText(polar.At(0, el) + QPointF(3, metrics.ascent() + 1),
                   QString::number(el) + QChar(0x00B0));
    }
    for (int az = 0; az < 360; az += 30)
        p.drawLine(polar.Centre, polar.At(az, 0));
    const char* const compass[] = {"N", "E", "S", "W"};
    for (int i = 0; i < 4; ++i) {
        const QString text = QString::fromLatin1(compass[i]);
        const QPointF at = polar.At(i * 90, 0);
        // A unit vector from the centre to the letter's point; N gives (0, −1), so its label is
        // pushed up, off the ring.
        const QPointF out((at.x() - polar.Centre.x()) / polar.Radius,
                          (at.y() - polar.Centre.y()) / polar.Radius);
        const double w = metrics.horizontalAdvance(text);
        p.drawText(QPointF(at.x() + out.x() * (w + 4) - w / 2,
                           at.y() + out.y() * (metrics.height() * 0.8) + metrics.ascent() / 2 - 1),
                   text);
    }

    // At most 360 px, half the width; shifted right by 30 to make room for the obstructed swatch
    // on its left.
    const double barWidth = std::min(image.width() * 0.5, 360.0);
    DrawLegend(p, QRectF((image.width() - barWidth) / 2 + 30,
                         titleHeight + side + metrics.height() * 0.4, barWidth,
                         metrics.height() * 0.9));
}

} // namespace veltrano::cli
