// Where a window goes so that the user can reach it: on the screens as the desktop has them.
#pragma once

#include <QPoint>
#include <QSize>

namespace veltrano {

// The top-left corner for a window of `size` wanted at `wanted`: unchanged while it lies wholly
// on one screen's available area, else moved the shortest way onto the nearest one.
QPoint ReachablePlace(QPoint wanted, QSize size);

} // namespace veltrano
