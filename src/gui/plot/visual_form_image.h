// TPlotImage: the picture of the scatter plot window: shows the composed plot, reports presses
// and double clicks, and opens its popup menu on a right click.
#pragma once

#include <QImage>
#include <QMenu>
#include <QWidget>

#include <functional>

namespace veltrano {

class TPlotImage : public QWidget {
    Q_OBJECT

public:
    TPlotImage(QWidget* parent, QSize size);

    // Takes the picture (a shared copy) and repaints, unless told not to from a paint.
    void SetPicture(const QImage& picture, bool repaint = true);
    const QImage& Picture() const { return Shown; }

    QMenu* PopupMenu = nullptr;
    // Runs before each paint: the owner may put a picture composed late in place.
    std::function<void()> BeforePaint;
    std::function<void(QPoint)> OnMouseDown;
    std::function<void()> OnDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QImage Shown;
};

} // namespace veltrano
