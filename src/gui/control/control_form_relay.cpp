// TControlForm: the command repeat and the TCP relay from a local source into the serial port.
#include <QStyle>

#include "gui/app/veltrano.h"
#include "gui/control/control_form.h"

namespace veltrano {

void TControlForm::BitBtn_CommandRepeatClick() {
    Repeating = !Repeating;
    if (Repeating) {
        BitBtn_CommandRepeat->setText("&Stop");
        BitBtn_CommandRepeat->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
        Timer_CmdRepeat->start();
    } else {
        BitBtn_CommandRepeat->setText("&Repeat");
        BitBtn_CommandRepeat->setIcon(style()->standardIcon(QStyle::SP_DialogRetryButton));
        Timer_CmdRepeat->stop();
    }
}

void TControlForm::Timer_CmdRepeatTimer() {
    SendButtonClick();
}

void TControlForm::BitBtn_TCPClick() {
    if (Relaying) {
        Timer_TCP->stop();
        TcpClient_to_COM->abort();
        RelayPort = 0;
        Relaying = false;
        BitBtn_TCP->setText("&Connect");
        BitBtn_TCP->setIcon(style()->standardIcon(QStyle::SP_DialogIgnoreButton));
        return;
    }
    // The port is read at every connection, so a changed port takes effect at the next one.
    const QString text = Edit_TCPclientPort->text().trimmed();
    bool isNumber = false;
    const int port = text.toInt(&isNumber);
    if (!isNumber) {
        ShowMessage("TCP port is not a number");
        return;
    }
    if (port < 1 || port > 65535) {
        ShowMessage("TCP port is out of range (1 to 65535)");
        return;
    }
    ShowMessage({});
    Relaying = true;
    BitBtn_TCP->setText("&Disconnect");
    BitBtn_TCP->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    RelayPort = static_cast<uint16_t>(port);
    // Connecting goes on in the background; until it is made the polls find nothing.
    TcpClient_to_COM->connectToHost("localhost", RelayPort);
    Timer_TCP->start();
    EmptyPolls = 0;
}

void TControlForm::Timer_TCPTimer() {
    // Stopped while working, so that polls never overlap.
    Timer_TCP->stop();
    if (RelayPort != 0) {
        const qint64 got = TcpClient_to_COM->read(RelayBuffer.data(), kRelayChunk);
        if (got > 0) {
            // Straight into the serial port; with no port open the bytes are lost silently.
            const auto* from = reinterpret_cast<const uint8_t*>(RelayBuffer.data());
            Owner.Run->SendToReceiver(Bytes(from, from + got));
            EmptyPolls = 0;
        } else if (Timer_TCP->interval() * ++EmptyPolls > kRelaySilenceMs) {
            // A source that is silent, gone or not there yet: start over.
            BitBtn_TCPClick();
            BitBtn_TCPClick();
        }
    }
    if (Relaying) Timer_TCP->start();
}

} // namespace veltrano
