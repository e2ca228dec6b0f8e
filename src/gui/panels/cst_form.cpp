// TCST_Form: five captions with their coloured values, set from the connection status words.
#include "gui/panels/cst_form.h"

#include <QShowEvent>

#include "core/panels/connection_status.h"
#include "gui/app/veltrano.h"
#include "gui/common/rgb_colour.h"
#include "gui/panels/dialog_helpers.h"

namespace veltrano {

namespace {

// Captions start at x 6; values start at x 118 and are 135 pixels wide, reaching the window's
// right edge at 253.
constexpr int kCaptionX = 6;
constexpr int kValueX = 118;
constexpr int kValueWidth = 253 - kValueX;

// A value that is nullopt leaves the label's text and colour as they were.
void Put(QLabel* label, const std::optional<StatusText>& text) {
    if (!text) return;
    label->setText(QString::fromStdString(text->Text));
    SetLabelColour(label, ToQColor(text->Colour));
}

} // namespace

TCST_Form::TCST_Form(Veltrano& owner)
    : TFrameForm(owner, "CST_Form", "Connection Status", QSize(253, 128), Kind::Dialog) {
    // This table drives the layout. Each row makes a caption and a value label and stores the
    // value label through the member pointer. Rows sit 24 pixels apart from y 8: 8, 32, 56, 80 and
    // 104.
    struct Row {
        const char* Caption;
        const char* Name;
        QLabel** Value;
    };
    const Row rows[] = {
        {"Home Network", "Label_Roaming", &Label_Roaming},
        {"Modem Status", "Label_ModemStatus", &Label_ModemStatus},
        {"Channel Status", "Label_ChannelStatus", &Label_ChannelStatus},
        {"RTCM Status", "Label_RTCMStatus", &Label_RTCMStatus},
        {"RSSI level", "Label_RSSI", &Label_RSSI},
    };
    int y = 8;
    for (const Row& row : rows) {
        DialogLabel(this, "", row.Caption, QPoint(kCaptionX, y));
        *row.Value = DialogLabel(this, row.Name, "N/A", QPoint(kValueX, y), kValueWidth);
        y += 24;
    }
}

void TCST_Form::ShowConnectionStatus() {
    const ConnectionStatusTexts& t = Owner.Pipe.Connection();
    Put(Label_Roaming, t.Roaming);
    Put(Label_ModemStatus, t.ModemStatus);
    Put(Label_ChannelStatus, t.ChannelStatus);
    Put(Label_RTCMStatus, t.RtcmStatus);
    Put(Label_RSSI, t.Rssi);
}

// The dialog is centred only on a show the program asked for, and only when a main window exists.
// FormShow runs after the base class's show handling.
void TCST_Form::showEvent(QShowEvent* event) {
    // A window brought back from the task bar stays where the user left it.
    if (!event->spontaneous() && Owner.MainWindow()) CentreOnWindow(*this, *Owner.MainWindow());
    TFrameForm::showEvent(event);
    FormShow();
}

void TCST_Form::FormShow() {
    Tag = 1;
}

} // namespace veltrano
