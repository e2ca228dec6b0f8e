// The scatter plot's picture widget.
#include "gui/plot/visual_form_image.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace veltrano {

TPlotImage::TPlotImage(QWidget* parent, QSize size)
    : QWidget(parent), Shown(size, QImage::Format_RGB32) {
    setFixedSize(size);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    Shown.fill(Qt::black);
}

void TPlotImage::SetPicture(const QImage& picture, bool repaint) {
    Shown = picture;
    if (repaint) update();
}

void TPlotImage::paintEvent(QPaintEvent*) {
    if (BeforePaint) BeforePaint();
    QPainter p(this);
    p.drawImage(0, 0, Shown);
}

void TPlotImage::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) OnMouseDown(event->position().toPoint());
    event->accept();
}

void TPlotImage::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnDoubleClick) OnDoubleClick();
    event->accept();
}

void TPlotImage::contextMenuEvent(QContextMenuEvent* event) {
    // The picture's own menu; a right click elsewhere on the window opens the used points.
    if (PopupMenu) PopupMenu->popup(event->globalPos());
    event->accept();
}

} // namespace veltrano
