// TTcpConfigForm: the "TCP CONFIG" window, where the host and port of the TCP link are edited.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "gui/app/frame_form.h"

namespace veltrano {

class TTcpConfigForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TTcpConfigForm(Veltrano& owner);

    // Shows the window modally and returns when it is closed.
    void ShowModal();

    // The edits take the main window's host and port.
    void FormShow();
    // Host and port back to the main window as typed, then close.
    void onButtonClick();
    // Close, keeping the old values.
    void offButtonClick();

    QLabel* Label1 = nullptr;
    QLineEdit* TcpHostEdit = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* TcpPortEdit = nullptr;
    QToolButton* onButton = nullptr;
    QToolButton* offButton = nullptr;

signals:
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

} // namespace veltrano
