// The TCP configuration window: layout, and the host and port it answers with.
#include "gui/app/tcp_config_form.h"

#include <QStyle>

#include <utility>

namespace veltrano {

TTcpConfigForm::TTcpConfigForm(Veltrano& owner)
    : TFrameForm(owner, "TcpConfigForm", "TCP CONFIG", QSize(233, 70), Kind::Docked) {
    QFont bold = font();
    bold.setBold(true);
    // adjustSize sizes each label to its text from its fixed top-left corner.
    auto label = [this](const char* name, const char* text, QPoint at) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->move(at);
        l->adjustSize();
        return l;
    };
    // `bold` is captured by reference, which is fine because the lambda runs only inside this
    // constructor. The edits are frameless, right-aligned and without margins, so the text fills
    // their 16-pixel rows.
    auto edit = [this, &bold](const char* name, const char* text, QRect geometry) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        e->setGeometry(geometry);
        e->setFrame(false);
        e->setFont(bold);
        e->setAlignment(Qt::AlignRight);
        e->setTextMargins(0, 0, 0, 0);
        return e;
    };
    Label1 = label("Label1", "Host:", QPoint(8, 25));
    TcpHostEdit = edit("TcpHostEdit", "localhost", QRect(39, 25, 90, 16));
    Label2 = label("Label2", "Port:", QPoint(8, 44));
    // These starting texts are replaced by FormShow each time the window is shown.
    TcpPortEdit = edit("TcpPortEdit", "8080", QRect(39, 44, 42, 16));

    auto button = [this](const char* name, int y, QStyle::StandardPixmap glyph) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        // Both buttons share x 205 and stack at y 22 and 44.
        b->setGeometry(205, y, 23, 22);
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(glyph));
        b->setIconSize(QSize(16, 16));
        return b;
    };
    onButton = button("onButton", 22, QStyle::SP_DialogApplyButton);
    offButton = button("offButton", 44, QStyle::SP_DialogCancelButton);
    connect(onButton, &QToolButton::clicked, this, [this] { onButtonClick(); });
    connect(offButton, &QToolButton::clicked, this, [this] { offButtonClick(); });
}

void TTcpConfigForm::showEvent(QShowEvent* event) {
    TFrameForm::showEvent(event);
    FormShow();
}

std::optional<TcpAddress> TTcpConfigForm::Edit(const TcpAddress& current) {
    // Shown is set before ShowModal so that showEvent, through FormShow, puts `current` in the
    // edits. Accepted is reset so an earlier answer cannot come back.
    Shown = current;
    Accepted.reset();
    ShowModal();
    // The answer is read once ShowModal returns. std::exchange leaves Accepted empty again for the
    // next call.
    return std::exchange(Accepted, std::nullopt);
}

void TTcpConfigForm::FormShow() {
    TcpHostEdit->setText(QString::fromStdString(Shown.Host));
    TcpPortEdit->setText(QString::fromStdString(Shown.Port));
}

void TTcpConfigForm::onButtonClick() {
    // Host and port are kept exactly as typed, as text.
    Accepted = TcpAddress{TcpHostEdit->text().toStdString(), TcpPortEdit->text().toStdString()};
    close();
}

void TTcpConfigForm::offButtonClick() {
    // Accepted stays empty, so Edit returns std::nullopt. The same happens when the window is
    // closed any other way.
    close();
}

} // namespace veltrano
