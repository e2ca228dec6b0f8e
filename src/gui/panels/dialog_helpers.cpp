// Label font, colours and centring of the small dialogs.
#include "gui/panels/dialog_helpers.h"

namespace veltrano {

QFont DialogLabelFont() {
    QFont font("Liberation Sans");
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

// adjustSize sizes the label from its text and the font set just before it. A given width keeps
// the height that adjustSize chose.
QLabel* DialogLabel(QWidget* parent, const char* name, const char* text, QPoint at, int width) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(DialogLabelFont());
    label->move(at);
    label->adjustSize();
    if (width > 0) label->resize(width, label->height());
    return label;
}

void SetLabelColour(QLabel* label, const QColor& colour) {
    // When the colour is unchanged it returns before setPalette, so an unchanged colour costs
    // nothing.
    if (label->palette().color(QPalette::WindowText) == colour) return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Integer halves of the dialog's frame size; for 253 by 128 the top-left lands 126 and 64 pixels
// from the anchor's centre.
void CentreOnWindow(QWidget& dialog, const QWidget& anchor) {
    const QSize size = dialog.frameGeometry().size();
    dialog.move(anchor.frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace veltrano
