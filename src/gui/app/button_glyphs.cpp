// Glyph and picture drawing with QPainter, so the program ships no image files of others.
#include "gui/app/button_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace veltrano {

namespace {

// Draws in a 16×16 coordinate space with round-capped ink lines and ink fill, so shapes come out
// solid unless a case clears the brush. Only Record uses `accent`.
void DrawShape(QPainter& p, Glyph glyph, const QColor& ink, const QColor& accent) {
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    switch (glyph) {
    case Glyph::Synchro: {
        p.setBrush(Qt::NoBrush);
        // Eight points trace a square wave; the brush is cleared so the polyline is drawn as an
        // open stroke.
        const QPointF wave[] = {{1, 12}, {4, 12},  {4, 4},  {8, 4},
                                {8, 12}, {12, 12}, {12, 4}, {15, 4}};
        p.drawPolyline(wave, 8);
        break;
    }
    case Glyph::Eject: {
        const QPointF up[] = {{3, 9}, {13, 9}, {8, 3}};
        p.drawPolygon(up, 3);
        p.drawRect(QRectF(3, 11, 10, 2));
        break;
    }
    case Glyph::Play: {
        const QPointF tri[] = {{5, 3}, {5, 13}, {12, 8}};
        p.drawPolygon(tri, 3);
        break;
    }
    case Glyph::Rewind: {
        const QPointF a[] = {{2, 4}, {2, 12}, {8, 8}};
        const QPointF b[] = {{8, 4}, {8, 12}, {14, 8}};
        p.drawPolygon(a, 3);
        p.drawPolygon(b, 3);
        break;
    }
    case Glyph::Pause:
        p.drawRect(QRectF(4, 3, 2.5, 10));
        p.drawRect(QRectF(9.5, 3, 2.5, 10));
        break;
    case Glyph::Stop:
        p.drawRect(QRectF(4, 4, 8, 8));
        break;
    case Glyph::Record:
        // Record alone uses a thin 1-unit ink outline around an accent-filled disc.
        p.setPen(QPen(ink, 1));
        p.setBrush(accent);
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        break;
    case Glyph::Clock:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(8, 8), QPointF(8, 4.5));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
        break;
    case Glyph::Sound: {
        const QPointF body[] = {{2, 6}, {5, 6}, {9, 3}, {9, 13}, {5, 10}, {2, 10}};
        p.drawPolygon(body, 6);
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree: this starts at −60° and spans 120°, giving
        // the right-facing side of each sound wave.
        p.drawArc(QRectF(8, 5, 5, 6), -60 * 16, 120 * 16);
        p.drawArc(QRectF(8, 3, 8, 10), -60 * 16, 120 * 16);
        break;
    }
    case Glyph::Minimize:
        p.drawRect(QRectF(4, 11, 8, 1.5));
        break;
    case Glyph::Close:
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
        break;
    }
}

} // namespace

QPixmap GlyphPixmap(Glyph glyph, bool enabled) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The enabled look uses navy ink, or dark red ink for Record, with a bright red accent.
    if (enabled) {
        const QColor ink = glyph == Glyph::Record ? QColor(96, 0, 0) : QColor(0, 0, 128);
        DrawShape(p, glyph, ink, QColor(230, 0, 0));
    } else {
        // The disabled look is embossed: a white copy is offset one pixel down and right, then a
        // grey copy is drawn over it at the original place, leaving a white edge below and to the
        // right.
        p.translate(1, 1);
        DrawShape(p, glyph, Qt::white, Qt::white);
        p.translate(-1, -1);
        DrawShape(p, glyph, QColor(128, 128, 128), QColor(128, 128, 128));
    }
    return pixmap;
}

QIcon GlyphIcon(Glyph glyph) {
    QIcon icon;
    // Supplying the Disabled pixmap makes Qt show this embossed version instead of greying the
    // normal one itself.
    icon.addPixmap(GlyphPixmap(glyph, true), QIcon::Normal);
    icon.addPixmap(GlyphPixmap(glyph, false), QIcon::Disabled);
    return icon;
}

QPixmap ProductPicture(int width, int height, bool withName) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales the 16-unit drawing to the smaller of the width and the usable height. With the name
    // shown, only 78% of the height is used, leaving the bottom band for text. For example, 100×97
    // with the name gives min(100, 75.66)/16 ≈ 4.73.
    const qreal s = std::min<qreal>(width, withName ? height * 0.78 : height) / 16.0;
    p.scale(s, s);
    // Orbit with a satellite.
    p.setPen(QPen(QColor(0, 90, 200), 0.9));
    p.setBrush(Qt::NoBrush);
    // Draws the upper part of the orbit ellipse, from 20° through 160°.
    p.drawArc(QRectF(1, 1, 14, 9), 20 * 16, 140 * 16);
    p.setBrush(QColor(230, 160, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12.6, 2.6), 1.4, 1.4);
    // Antenna dish on its mast.
    p.setBrush(QColor(70, 70, 70));
    p.drawRect(QRectF(7.3, 10, 1.4, 5));
    p.drawRect(QRectF(5, 14.2, 6, 1.3));
    QPainterPath dish;
    dish.moveTo(3, 7);
    // A quadratic curve from (3,7) toward (8,14) back up to (13,7), closed by a straight rim,
    // forms the bowl of the dish.
    dish.quadTo(8, 14, 13, 7);
    dish.closeSubpath();
    p.setBrush(QColor(200, 0, 0));
    p.drawPath(dish);
    // The transform is reset so the name is placed in pixels rather than scaled units.
    p.resetTransform();
    if (withName) {
        QFont font = p.font();
        font.setBold(true);
        // The font is at least 8 pixels high; a height of 97 gives 12.
        font.setPixelSize(std::max(8, height / 8));
        p.setFont(font);
        p.setPen(QColor(0, 0, 160));
        // The text band starts at 80% of the height and is a fifth of it tall: for a height of 97,
        // y is 77 and the band is 19 pixels.
        p.drawText(QRect(0, static_cast<int>(height * 0.8), width, height / 5), Qt::AlignCenter,
                   "VELTRANO");
    }
    return pixmap;
}

QIcon ChoiceGlyph(bool accept) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (accept) {
        p.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(2.5, 8.5);
        tick.lineTo(6.5, 12.5);
        tick.lineTo(13.5, 3.5);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(QColor(192, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    }
    // Only the normal pixmap is given, so Qt derives the disabled look itself, unlike GlyphIcon.
    return QIcon(pixmap);
}

} // namespace veltrano
