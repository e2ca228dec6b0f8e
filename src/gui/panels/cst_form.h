// TCST_Form: the connection status window of the receiver's modem.
#pragma once

#include <QLabel>

#include "gui/app/frame_form.h"

namespace veltrano {

class TCST_Form : public TFrameForm {
    Q_OBJECT

public:
    explicit TCST_Form(Veltrano& owner);

    // Shows the pipeline's connection status; values no sentence set leave their label as it
    // was.
    void ShowConnectionStatus();
    // Marks the window as opened, so that the next sentences do not open it again.
    void FormShow();

    QLabel* Label_Roaming = nullptr;
    QLabel* Label_ModemStatus = nullptr;
    QLabel* Label_ChannelStatus = nullptr;
    QLabel* Label_RTCMStatus = nullptr;
    QLabel* Label_RSSI = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace veltrano
