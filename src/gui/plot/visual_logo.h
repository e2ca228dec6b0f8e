// VisualLogo: the scatter plot's own background picture, shown when no map is wanted or none
// could be fetched.
#pragma once

#include <QImage>

namespace veltrano {

// A 307 x 307 RGB32 picture: a dark field with a faint compass rose, rings and the program's
// name. Painted once on first use (needs the application object for its font) and shared.
QImage VisualLogo();

} // namespace veltrano
