// What the time mark and connection status dialogs share: their label font and their place on
// the screen; and the label colour that every window sets the same way.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>

namespace veltrano {

// Bold, 16 pixels, in the sans face the program uses everywhere.
QFont DialogLabelFont();

// A label of the dialog at its design place: as wide as its text when width is 0 (a caption),
// else `width` pixels wide, so that longer values that come later still show.
QLabel* DialogLabel(QWidget* parent, const char* name, const char* text, QPoint at, int width = 0);

// Sets the label's text colour (only when it changes, to spare a repaint).
void SetLabelColour(QLabel* label, const QColor& colour);

// Places the dialog so that its centre falls on the centre of `anchor` (the main window).
void CentreOnWindow(QWidget& dialog, const QWidget& anchor);

} // namespace veltrano
