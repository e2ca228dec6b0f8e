// Where a window goes so that the user can reach it.
#include "gui/app/screen_place.h"

#include <QGuiApplication>
#include <QScreen>

#include <vector>

#include "core/app/window_place.h"

namespace veltrano {

QPoint ReachablePlace(QPoint wanted, QSize size) {
    std::vector<ScreenRect> screens;
    for (const QScreen* each : QGuiApplication::screens()) {
        const QRect r = each->availableGeometry();
        screens.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    const WindowPoint place =
        PlaceOnScreens({wanted.x(), wanted.y()}, size.width(), size.height(), screens);
    return {place.X, place.Y};
}

} // namespace veltrano
