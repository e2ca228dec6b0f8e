// DockedPanels: the windows the main window keeps around it: placed by its check boxes, put
// back when the screen changes, dragged along by its title bar, minimised and restored with it,
// and repainted at a bounded rate while data come in.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

class QCheckBox;
class QWidget;

namespace veltrano {

class MainFormFace;
class Veltrano;
struct Settings;

class DockedPanels : public QObject {
    Q_OBJECT

public:
    // Watches the main window (its state) and its title bar (drag, the picture's click).
    DockedPanels(MainFormFace& main, Veltrano& owner);

    // Places or hides the window of a check box from the table of docked windows, and moves the
    // windows stacked below it; false when that window does not exist.
    bool Dock(QCheckBox* box);
    void LayOutDocked();
    // The position box: the attitude window goes with its panel. The statistic box: the plot
    // learns of it, and true when its panel was opened (the run's statistics start anew).
    bool DockPosition();
    bool DockStatistic();
    // Puts every ticked window back beside the main one (the screen changed).
    void PlacePanels();
    void ApplyDockSettings(const Settings& s);
    void StoreDockSettings(Settings& s) const;

    // The main window and the docked ones draw what came in; unless `force`, at most once per
    // RepaintIntervalMs, with a repaint of its own later when changes wait meanwhile.
    void RepaintDocked(bool force);
    // Repaints at most this often during playback and recording (ms); 0 repaints after every
    // chunk.
    int RepaintIntervalMs = 20;
    // The panel changes the main window gathers while a chunk is dispatched: whether some wait,
    // and showing them (before the repaint draws them).
    std::function<bool()> ChangesWaiting;
    std::function<void()> ShowWaitingChanges;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TopPanelMouseDown(QPoint at);
    void TopPanelMouseMove(QPoint at);
    void TopPanelMouseUp();
    // The about window opens at the main window's left.
    void TitleImageClick();
    // Each panel is a window of its own: the visible ones are minimised with the main window
    // (by its button or by the window system) and restored with it.
    void FollowMinimized();

    MainFormFace& Main;
    Veltrano& Owner;
    QPoint DragOrigin;
    bool Dragging = false;
    std::vector<QPointer<QWidget>> MinimizedWindows; // minimised with the main window
    QElapsedTimer SinceRepaint;
    // Repaints what waits when no further chunk comes to do it.
    QTimer RepaintTimer;
};

} // namespace veltrano
