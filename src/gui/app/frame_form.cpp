// Frame windows: fixed client size, title strip or caption, raised bevel.
#include "gui/app/frame_form.h"

#include <QEventLoop>
#include <QFrame>

#include "gui/panels/dialog_helpers.h"

namespace veltrano {

namespace {
constexpr int kStripHeight = 17;
}

TFrameForm::TFrameForm(Veltrano& owner, const QString& name, const QString& title, QSize client,
                       Kind kind)
    : QWidget(nullptr), Owner(owner) {
    setObjectName(name);
    // The client size is the whole widget: a docked window's strip and bevel share it.
    setFixedSize(client);
    switch (kind) {
    case Kind::Docked:
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        break;
    case Kind::Dialog:
        setWindowFlags(Qt::Dialog);
        break;
    case Kind::Tool:
        setWindowFlags(Qt::Tool);
        break;
    }
    setWindowTitle(title);
    int top = 0;
    if (kind == Kind::Docked) {
        // Only docked windows get the title strip; the bevel starts below it.
        StaticText1 = new QLabel(title, this);
        StaticText1->setObjectName("StaticText1");
        StaticText1->setGeometry(0, 0, client.width(), kStripHeight);
        StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        StaticText1->setFrameStyle(QFrame::Box | QFrame::Plain);
        StaticText1->setAutoFillBackground(true);
        QPalette strip = StaticText1->palette();
        strip.setColor(QPalette::Window, QColor(192, 192, 192));
        StaticText1->setPalette(strip);
        SetLabelColour(StaticText1, Qt::blue);
        top = kStripHeight;
    }
    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel1");
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setGeometry(0, top, client.width(), client.height() - top);
    // Lowering puts the bevel beneath its siblings, so the title strip and the child widgets the
    // window adds later draw over it.
    bevel->lower();
}

} // namespace veltrano

namespace veltrano {

// By default the window keeps nothing between runs.
void TFrameForm::ApplySettings(const Settings&) {}

void TFrameForm::StoreSettings(Settings&) const {}

void TFrameForm::ShowModal() {
    // Already shown: returns at once, leaving the window's modality as it was.
    if (isVisible()) return;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // Closed, emitted from hideEvent, ends the local loop however the window is hidden.
    connect(this, &TFrameForm::Closed, &loop, &QEventLoop::quit);
    show();
    // When show does not leave the window visible, no hide will follow to quit the loop, so it is
    // not entered.
    if (isVisible()) loop.exec();
}

void TFrameForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit Closed();
}

} // namespace veltrano
