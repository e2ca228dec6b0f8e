// VisualLogo: the scatter plot's own background picture.
#include "gui/plot/visual_logo.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace veltrano {

namespace {

constexpr int kSize = 307;

// One point of the rose: a kite from the centre to `length` at `angleDeg` (clockwise from
// north), its left half lit and its right half in shade, as on a printed compass card.
void DrawRosePoint(QPainter& p, QPointF centre, double angleDeg, double length, double width,
                   const QColor& lit, const QColor& shade) {
    const double a = angleDeg * std::numbers::pi / 180.0;
    const QPointF tip = centre + QPointF(std::sin(a) * length, -std::cos(a) * length);
    const QPointF left = centre + QPointF(std::sin(a - std::numbers::pi / 2) * width,
                                          -std::cos(a - std::numbers::pi / 2) * width);
    const QPointF right = centre + QPointF(std::sin(a + std::numbers::pi / 2) * width,
                                           -std::cos(a + std::numbers::pi / 2) * width);
    p.setPen(Qt::NoPen);
    p.setBrush(lit);
    p.drawPolygon(QPolygonF({centre, left, tip}));
    p.setBrush(shade);
    p.drawPolygon(QPolygonF({centre, tip, right}));
}

QImage PaintLogo() {
    QImage image(kSize, kSize, QImage::Format_RGB32);
    const QPointF centre(kSize / 2, kSize / 2);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QRadialGradient field(centre, kSize * 0.75);
    field.setColorAt(0.0, QColor(24, 33, 48));
    field.setColorAt(1.0, QColor(7, 10, 16));
    p.fillRect(image.rect(), field);

    const QColor ring(90, 120, 150, 60);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ring, 1.0));
    for (double r : {34.0, 68.0, 102.0})
        p.drawEllipse(centre, r, r);
    p.setPen(QPen(ring, 1.5));
    p.drawEllipse(centre, 136.0, 136.0);

    // Bearing ticks on the outer ring: every 10 degrees, longer every 30.
    for (int deg = 0; deg < 360; deg += 10) {
        const double a = deg * std::numbers::pi / 180.0;
        const double inner = deg % 30 == 0 ? 126.0 : 131.0;
        const QPointF dir(std::sin(a), -std::cos(a));
        p.drawLine(centre + dir * inner, centre + dir * 136.0);
    }

    for (int deg = 45; deg < 360; deg += 90)
        DrawRosePoint(p, centre, deg, 52, 9, QColor(110, 140, 170, 45), QColor(60, 80, 100, 45));
    for (int deg = 0; deg < 360; deg += 90)
        DrawRosePoint(p, centre, deg, 92, 13, QColor(140, 170, 200, 70), QColor(70, 95, 120, 70));
    p.setBrush(QColor(160, 190, 215, 110));
    p.drawEllipse(centre, 3.0, 3.0);

    QFont name("Sans Serif");
    name.setPixelSize(24);
    name.setBold(true);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(name);
    p.setPen(QColor(170, 195, 220, 190));
    // Below the rose's south point, clear of the scale labels the plot writes on the centre line.
    p.drawText(QRectF(0, 226, kSize, 32), Qt::AlignCenter, "VELTRANO");

    QFont subtitle("Sans Serif");
    subtitle.setPixelSize(10);
    subtitle.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(subtitle);
    p.setPen(QColor(120, 145, 170, 150));
    p.drawText(QRectF(0, 256, kSize, 16), Qt::AlignCenter, "GNSS MONITOR");
    p.end();
    return image;
}

} // namespace

QImage VisualLogo() {
    static const QImage logo = PaintLogo();
    return logo;
}

} // namespace veltrano
