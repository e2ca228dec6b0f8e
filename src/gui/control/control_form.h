// TControlForm: the docked "CONTROL" panel: receiver commands in the protocol in force, the free
// command line and its repeat, the TCP relay into the serial port, the re-synchronise box the
// recording watchdog reads, and the button of the NTRIP window.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <string_view>

#include "core/control/control_commands.h"
#include "gui/app/frame_form.h"

class QKeyEvent;

namespace veltrano {

class TControlForm : public TFrameForm {
    Q_OBJECT

public:
    static constexpr int kRepeatIntervalMs = 30000;
    static constexpr int kRelayPollMs = 200;
    static constexpr size_t kRelayChunk = 8192;  // bytes taken per poll at most
    static constexpr int kRelaySilenceMs = 2000; // silence after which the relay reconnects

    explicit TControlForm(Veltrano& owner);

    // Buttons; every one but the send line's sends only while the main window records.
    void RestartSpeedButtonClick();
    void SatSystemSpeedButtonClick();
    void ElevationSpeedButtonClick();
    void MaxRMSSpeedButtonClick();
    void FilterSpeedButtonClick();
    void PVTRateSpeedButtonClick();
    void PVTSetSpeedButtonClick();
    void DiffSpeedButtonClick();
    // The free command line, in whatever state (also run by the repeat and by Enter).
    void SendButtonClick();

    // The NTRIP window under this one, or away.
    void NtripButtonClick();

    // Command repeat: the free command line every 30 s until stopped.
    void BitBtn_CommandRepeatClick();
    void Timer_CmdRepeatTimer();
    // TCP relay: a local source's bytes straight into the serial port.
    void BitBtn_TCPClick();
    void Timer_TCPTimer();
    bool RelayConnected() const { return Relaying; }

    // Protocol change: the send line's labels, an empty line, its length limit and its button.
    void SetSendLine(int protocol);
    // Every NMEA command sent shows in the line, without its "$".
    void ShowSentCommand(std::string_view text);

    // What the controls hold now.
    ControlValues Values() const;

    QRadioButton* ColdRadioButton = nullptr;
    QRadioButton* WarmRadioButton = nullptr;
    QToolButton* RestartSpeedButton = nullptr;
    QCheckBox* GPSCheckBox = nullptr;
    QCheckBox* GLNCheckBox = nullptr;
    QCheckBox* SBASCheckBox = nullptr;
    QCheckBox* GLLCheckBox = nullptr;
    QCheckBox* BDSCheckBox = nullptr;
    QToolButton* SatSystemSpeedButton = nullptr;
    QSpinBox* ElevationUpDown = nullptr;
    QLineEdit* ElevationEdit = nullptr; // the up-down's text, read-only
    QToolButton* ElevationSpeedButton = nullptr;
    QSpinBox* MaxRMSUpDown = nullptr;
    QLineEdit* MaxRMSEdit = nullptr;
    QToolButton* MaxRMSSpeedButton = nullptr;
    QLineEdit* FilterMaskEdit = nullptr;
    QToolButton* FilterSpeedButton = nullptr;
    QComboBox* PVTRateComboBox = nullptr;
    QToolButton* PVTRateSpeedButton = nullptr;
    QCheckBox* _2DCheckBox = nullptr;
    QCheckBox* RAIMCheckBox = nullptr;
    QToolButton* PVTSetSpeedButton = nullptr;
    QCheckBox* DiffRTCM2CheckBox = nullptr;
    QCheckBox* DiffSBASCheckBox = nullptr;
    QCheckBox* DiffRTCM3CheckBox = nullptr;
    QCheckBox* RTKCheckBox = nullptr;
    QToolButton* DiffSpeedButton = nullptr;
    QPushButton* NtripButton = nullptr;
    QFrame* CommandRepeatPanel = nullptr;
    QPushButton* BitBtn_CommandRepeat = nullptr;
    QTimer* Timer_CmdRepeat = nullptr;
    // Refused commands and relay trouble, for the user.
    QLabel* MessageLabel = nullptr;
    QLineEdit* Edit_TCPclientPort = nullptr;
    QPushButton* BitBtn_TCP = nullptr;
    QTcpSocket* TcpClient_to_COM = nullptr;
    QTimer* Timer_TCP = nullptr;
    QCheckBox* ResynchronizeCheckBox = nullptr;
    QLabel* BeginSendLabel = nullptr;
    QLineEdit* SendEdit = nullptr;
    QLabel* EndSendLabel = nullptr;
    QPushButton* SendButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildCommandRows();
    void BuildServiceRows();
    QFrame* Row(int y);
    QToolButton* SendSpeedButton(QFrame* row, const char* name);
    // A button's command, sent only while recording.
    void SendWhileRecording(ControlButton button);
    void Send(const ReceiverCommand& command);
    void ShowMessage(const std::string& text);
    // The key handler of the send line; true when the key was dealt with here.
    bool SendEditKeyPress(const QKeyEvent& key);
    bool PortEditKeyPress(const QKeyEvent& key);
    void ApplySendLineLook(int protocol);
    int Protocol() const;

    bool Repeating = false;
    bool Relaying = false;
    uint16_t RelayPort = 0; // port of the relay source; 0 while disconnected
    int32_t EmptyPolls = 0;
    std::array<char, kRelayChunk> RelayBuffer{};
    // The send buttons' arrow, made once: each look-up decodes the style's pictures again.
    QIcon SendIcon;
};

} // namespace veltrano
