// The windows that stand around the main window, one row each: the placement by the check
// boxes, the drag of the title bar, the repaint after incoming data and the settings all read
// this one table.
#pragma once

#include <span>

class QCheckBox;
class QWidget;

namespace veltrano {

class MainFormFace;
class Veltrano;
struct Settings;

// Where a window goes when its box is ticked.
enum class DockColumn {
    UnderMain,  // stacked under the main window, below the ticked ones before it
    BesideMain, // at the main window's top right corner
    UnderPlot,  // stacked from the main window's left edge, under the scatter plot's height or
                // under the main window's stack where that reaches lower
    Free,       // not placed by the main window
};

struct DockedWindow {
    QWidget* (*Form)(const Veltrano& owner); // nullptr while the window does not exist
    QCheckBox* MainFormFace::*Box;           // nullptr: no check box places it
    DockColumn Column;
    bool RepaintsOnData;     // repainted (at most every RepaintIntervalMs) after incoming data
    bool MovesWithMain;      // dragged along by the main window's title bar
    bool Settings::*Checked; // the box's key in the settings; nullptr: not kept
};

// In the order the windows are placed, repainted and moved.
std::span<const DockedWindow> DockedWindows();

} // namespace veltrano
