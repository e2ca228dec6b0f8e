// About box: a raised bevel and the centred product picture.
#include "gui/app/about_form.h"

#include <QEvent>

#include "gui/app/button_glyphs.h"

namespace veltrano {

TAboutForm::TAboutForm(Veltrano& owner)
    : TFrameForm(owner, "AboutForm", "About", QSize(132, 132), Kind::Docked) {
    // The box has no title strip: the bevel covers the whole client area.
    delete StaticText1;
    StaticText1 = nullptr;
    if (auto* bevel = findChild<QFrame*>("Bevel1")) bevel->setGeometry(0, 0, 132, 132);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry((132 - 100) / 2, (132 - 97) / 2, 100, 97);
    Image1->setPixmap(ProductPicture(100, 97, true));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
}

void TAboutForm::Image1Click() {
    close();
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        return true;
    }
    return TFrameForm::eventFilter(watched, event);
}

} // namespace veltrano
