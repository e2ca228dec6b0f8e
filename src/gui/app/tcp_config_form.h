// TTcpConfigForm: the "TCP CONFIG" window, where the host and port of the TCP link are edited.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <optional>
#include <string>

#include "gui/app/frame_form.h"

namespace veltrano {

// Where the TCP link connects.
struct TcpAddress {
    std::string Host;
    std::string Port;
};

class TTcpConfigForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TTcpConfigForm(Veltrano& owner);

    // Shows the window modally with `current` in the edits; returns the host and port as typed
    // when accepted, std::nullopt when cancelled.
    std::optional<TcpAddress> Edit(const TcpAddress& current);

    // The edits take the address Edit was given.
    void FormShow();
    // Accept the host and port as typed, then close.
    void onButtonClick();
    // Close without an answer.
    void offButtonClick();

    QLabel* Label1 = nullptr;
    QLineEdit* TcpHostEdit = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* TcpPortEdit = nullptr;
    QToolButton* onButton = nullptr;
    QToolButton* offButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TcpAddress Shown;
    std::optional<TcpAddress> Accepted;
};

} // namespace veltrano
