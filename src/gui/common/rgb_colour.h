// Core's colours on the screen: the one conversion between Rgb and QColor.
#pragma once

#include <QColor>

#include "core/common/rgb.h"

namespace veltrano {

inline QColor ToQColor(Rgb c) {
    return QColor(c.Red, c.Green, c.Blue);
}

inline Rgb ToRgb(const QColor& c) {
    return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
            static_cast<uint8_t>(c.blue())};
}

} // namespace veltrano
