// TControlForm: layout, the command buttons and the free command line with its key handler.
#include "gui/control/control_form.h"

#include <QKeyEvent>
#include <QStyle>

#include "core/app/protocol_switch.h"
#include "core/control/send_line.h"
#include "gui/app/veltrano.h"
#include "gui/ntrip/ntrip_form.h"
#include "gui/panels/dialog_helpers.h"

namespace veltrano {

namespace {

// Rows are 425 px wide at x 4 and 21 px high. Inside a row, captions (y 4, 13 high), check and
// radio boxes (y 2, 17 high) and fields (y 1, 19 high) all end within its 21 px, e.g. a field
// covers 1 to 20.
constexpr int kRowX = 4;
constexpr int kRowWidth = 425;
constexpr int kRowHeight = 21;
constexpr int kSendButtonX = 402; // the row's "Send" button at its right end
constexpr int kCaptionY = 4;
constexpr int kCaptionHeight = 13;
constexpr int kBoxY = 2;
constexpr int kBoxHeight = 17;
constexpr int kFieldY = 1;
constexpr int kFieldHeight = 19;

// The geometry is relative to `parent`, which is a row frame or the form itself. The label is
// returned so that callers such as the send line can keep and rename it.
QLabel* Caption(QWidget* parent, const char* text, int x, int y, int width) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, kCaptionHeight);
    return label;
}

// Serves both QRadioButton and QCheckBox, which share the (text, parent) constructor and
// setChecked. Radio buttons are auto-exclusive among siblings, so Cold and Warm exclude each other
// only within their own row.
template <typename Box>
Box* Choice(QWidget* parent, const char* name, const char* text, int x, int width, bool checked) {
    auto* box = new Box(text, parent);
    box->setObjectName(name);
    box->setGeometry(x, kBoxY, width, kBoxHeight);
    box->setChecked(checked);
    return box;
}

// The range is set before the value because a QSpinBox starts with a maximum of 99. Max RMS's
// position of 200 would otherwise be clamped to 99.
QSpinBox* UpDown(QWidget* parent, const char* name, int x, int width, int maximum, int step,
                 int position) {
    auto* upDown = new QSpinBox(parent);
    upDown->setObjectName(name);
    upDown->setGeometry(x, kFieldY, width, kFieldHeight);
    upDown->setRange(0, maximum);
    upDown->setSingleStep(step);
    upDown->setValue(position);
    return upDown;
}

// The text of an up-down: only its arrows change the value.
QLineEdit* ReadOnlyText(QSpinBox* upDown, const char* name) {
    // This takes the spin box's own inner QLineEdit, the first QLineEdit child found. Naming it
    // lets it be found by object name like the other controls.
    auto* edit = upDown->findChild<QLineEdit*>();
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// Only the Text role of a copy of the widget's palette changes, so its other colours stay as they
// were.
void SetTextColour(QWidget* widget, bool red) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, red ? QColor(255, 0, 0) : QColor(Qt::black));
    widget->setPalette(palette);
}

// These are the ASCII codes of carriage return and backspace, as TypedCharacter returns them and
// FilterSendKey receives them.
constexpr char kEnter = 13;
constexpr char kBackspace = 8;

// The character a key types, as the key filter sees it; 0 for keys that type nothing (cursor
// movement, Delete, shortcuts), which the edit handles itself.
char TypedCharacter(const QKeyEvent& key) {
    // Enter and Backspace are mapped before the modifier test, so Ctrl+Enter still sends and
    // Ctrl+Backspace still deletes.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) return kEnter;
    if (key.key() == Qt::Key_Backspace) return kBackspace;
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return 0;
    const QString text = key.text();
    // Keys with no text, such as function keys, and keys whose text is not a single UTF-16 unit
    // fall through to the edit.
    if (text.size() != 1) return 0;
    const char16_t c = text.at(0).unicode();
    // Other control characters and DEL itself go to the edit. Because a real DEL never gets past
    // here, the 0x7F returned below only ever marks a non-ASCII character, e.g. 'é' (0xE9).
    if (c < 0x20 || c == 0x7F) return 0;
    // Any other character stands for itself; outside ASCII it is no hexadecimal digit.
    return c < 0x80 ? static_cast<char>(c) : '\x7F';
}

} // namespace

// The form is docked with a fixed size of 433 x 335. BuildServiceRows connects to Owner.Run, so
// the run must exist before this form is built.
TControlForm::TControlForm(Veltrano& owner)
    : TFrameForm(owner, "ControlForm", "CONTROL", QSize(433, 335), Kind::Docked) {
    BuildCommandRows();
    BuildServiceRows();
}

// The command rows sit at y 20, 41, 62, 83 and 104, steps of kRowHeight, so their raised panels
// touch.
QFrame* TControlForm::Row(int y) {
    auto* row = new QFrame(this);
    row->setFrameStyle(QFrame::Panel | QFrame::Raised);
    row->setGeometry(kRowX, y, kRowWidth, kRowHeight);
    return row;
}

// The button spans x 402 to 423 inside the 425 px row. Rows that need it beside a field move it
// afterwards, as the elevation, max RMS and PVT rate rows do.
QToolButton* TControlForm::SendSpeedButton(QFrame* row, const char* name) {
    auto* button = new QToolButton(row);
    button->setObjectName(name);
    button->setGeometry(kSendButtonX, kFieldY, 21, kFieldHeight);
    button->setAutoRaise(true);
    button->setToolTip("Send");
    // The icon is fetched from the style at the first call only; every later send button reuses
    // it.
    if (SendIcon.isNull()) SendIcon = style()->standardIcon(QStyle::SP_ArrowRight);
    button->setIcon(SendIcon);
    return button;
}

void TControlForm::BuildCommandRows() {
    QFrame* restart = Row(20);
    Caption(restart, "Device Restart:", 6, kCaptionY, 90);
    ColdRadioButton = Choice<QRadioButton>(restart, "ColdRadioButton", "Cold", 100, 55, true);
    WarmRadioButton = Choice<QRadioButton>(restart, "WarmRadioButton", "Warm", 160, 60, false);
    RestartSpeedButton = SendSpeedButton(restart, "RestartSpeedButton");

    QFrame* systems = Row(41);
    Caption(systems, "Sat System:", 6, kCaptionY, 90);
    GPSCheckBox = Choice<QCheckBox>(systems, "GPSCheckBox", "GPS", 100, 50, true);
    GLNCheckBox = Choice<QCheckBox>(systems, "GLNCheckBox", "GLN", 152, 50, true);
    SBASCheckBox = Choice<QCheckBox>(systems, "SBASCheckBox", "SBAS", 204, 56, true);
    GLLCheckBox = Choice<QCheckBox>(systems, "GLLCheckBox", "GLL", 262, 50, false);
    BDSCheckBox = Choice<QCheckBox>(systems, "BDSCheckBox", "BDS", 314, 50, false);
    SatSystemSpeedButton = SendSpeedButton(systems, "SatSystemSpeedButton");

    QFrame* masks = Row(62);
    Caption(masks, "Elevation Mask:", 6, kCaptionY, 78);
    // Elevation runs 0 to 90 in steps of 1 and starts at 5. Max RMS below runs 0 to 1000 in steps
    // of 10 and starts at 200.
    ElevationUpDown = UpDown(masks, "ElevationUpDown", 84, 40, 90, 1, 5);
    ElevationEdit = ReadOnlyText(ElevationUpDown, "ElevationEdit");
    ElevationSpeedButton = SendSpeedButton(masks, "ElevationSpeedButton");
    // The elevation field ends at 84 + 40 = 124, so its button goes to 125. The max RMS button
    // goes to 249 for the same reason (198 + 50 = 248).
    ElevationSpeedButton->move(125, kFieldY);
    Caption(masks, "Max RMS:", 152, kCaptionY, 46);
    MaxRMSUpDown = UpDown(masks, "MaxRMSUpDown", 198, 50, 1000, 10, 200);
    MaxRMSEdit = ReadOnlyText(MaxRMSUpDown, "MaxRMSEdit");
    MaxRMSSpeedButton = SendSpeedButton(masks, "MaxRMSSpeedButton");
    MaxRMSSpeedButton->move(249, kFieldY);
    Caption(masks, "Dynamic Filter:", 276, kCaptionY, 76);
    FilterMaskEdit = new QLineEdit(masks);
    FilterMaskEdit->setObjectName("FilterMaskEdit");
    FilterMaskEdit->setGeometry(352, kFieldY, 34, kFieldHeight);
    // One digit, the point, one digit; "_" where no digit was typed.
    FilterMaskEdit->setInputMask("0.0;_");
    FilterMaskEdit->setText("1.0");
    FilterSpeedButton = SendSpeedButton(masks, "FilterSpeedButton");

    QFrame* pvt = Row(83);
    Caption(pvt, "PVT Rate:", 6, kCaptionY, 52);
    PVTRateComboBox = new QComboBox(pvt);
    PVTRateComboBox->setObjectName("PVTRateComboBox");
    PVTRateComboBox->setGeometry(60, kFieldY, 52, kFieldHeight);
    // Values hands on the combo's index, not its text, so the items must stay in kPvtRates order.
    for (const int rate : kPvtRates)
        PVTRateComboBox->addItem(QString::number(rate));
    PVTRateComboBox->setCurrentIndex(0);
    Caption(pvt, "Hz", 115, kCaptionY, 16);
    PVTRateSpeedButton = SendSpeedButton(pvt, "PVTRateSpeedButton");
    PVTRateSpeedButton->move(133, kFieldY);
    Caption(pvt, "PVT Set:", 200, kCaptionY, 48);
    _2DCheckBox = Choice<QCheckBox>(pvt, "_2DCheckBox", "2D", 250, 42, true);
    RAIMCheckBox = Choice<QCheckBox>(pvt, "RAIMCheckBox", "RAIM", 296, 58, true);
    PVTSetSpeedButton = SendSpeedButton(pvt, "PVTSetSpeedButton");

    QFrame* diff = Row(104);
    Caption(diff, "DIFF Enable:", 6, kCaptionY, 64);
    DiffRTCM2CheckBox =
        Choice<QCheckBox>(diff, "DiffRTCM2CheckBox", "RTCM2/Assisted", 72, 112, true);
    DiffSBASCheckBox = Choice<QCheckBox>(diff, "DiffSBASCheckBox", "SBAS", 186, 56, true);
    DiffRTCM3CheckBox = Choice<QCheckBox>(diff, "DiffRTCM3CheckBox", "RTCM3", 244, 62, false);
    RTKCheckBox = Choice<QCheckBox>(diff, "RTKCheckBox", "RTK", 308, 50, false);
    DiffSpeedButton = SendSpeedButton(diff, "DiffSpeedButton");

    // With `this` as the context object, each connection ends when the form is destroyed.
    connect(RestartSpeedButton, &QToolButton::clicked, this, [this] { RestartSpeedButtonClick(); });
    connect(SatSystemSpeedButton, &QToolButton::clicked, this,
            [this] { SatSystemSpeedButtonClick(); });
    connect(ElevationSpeedButton, &QToolButton::clicked, this,
            [this] { ElevationSpeedButtonClick(); });
    connect(MaxRMSSpeedButton, &QToolButton::clicked, this, [this] { MaxRMSSpeedButtonClick(); });
    connect(FilterSpeedButton, &QToolButton::clicked, this, [this] { FilterSpeedButtonClick(); });
    connect(PVTRateSpeedButton, &QToolButton::clicked, this, [this] { PVTRateSpeedButtonClick(); });
    connect(PVTSetSpeedButton, &QToolButton::clicked, this, [this] { PVTSetSpeedButtonClick(); });
    connect(DiffSpeedButton, &QToolButton::clicked, this, [this] { DiffSpeedButtonClick(); });
}

void TControlForm::BuildServiceRows() {
    // The NTRIP and repeat rows start at y 196 and 217, well below the last command row, which
    // ends at 125.
    QFrame* ntrip = Row(196);
    Caption(ntrip, "Corrections from a caster, sharing of the stream:", 6, kCaptionY, 300);
    NtripButton = new QPushButton("&NTRIP...", ntrip);
    NtripButton->setObjectName("NtripButton");
    NtripButton->setGeometry(340, 1, 75, 19);
    connect(NtripButton, &QPushButton::clicked, this, [this] { NtripButtonClick(); });

    // The repeat's row: shown, so that the repeat can be started at all.
    CommandRepeatPanel = Row(217);
    CommandRepeatPanel->setObjectName("CommandRepeatPanel");
    Caption(CommandRepeatPanel, "Send the command line every 30 s:", 6, kCaptionY, 300);
    BitBtn_CommandRepeat = new QPushButton("&Repeat", CommandRepeatPanel);
    BitBtn_CommandRepeat->setObjectName("BitBtn_CommandRepeat");
    BitBtn_CommandRepeat->setGeometry(340, 1, 75, 19);
    BitBtn_CommandRepeat->setIcon(style()->standardIcon(QStyle::SP_DialogRetryButton));
    // The timer only gets its 30 s interval here; nothing in this constructor starts it.
    Timer_CmdRepeat = new QTimer(this);
    Timer_CmdRepeat->setInterval(kRepeatIntervalMs);

    // The red, word-wrapped label fills x 6 to 232, leaving room for the TCP frame from x 234.
    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName("MessageLabel");
    MessageLabel->setGeometry(kRowX + 2, 262, 226, 27);
    MessageLabel->setWordWrap(true);
    SetLabelColour(MessageLabel, QColor(255, 0, 0));

    auto* tcp = new QFrame(this);
    tcp->setFrameStyle(QFrame::Panel | QFrame::Raised);
    tcp->setGeometry(234, 262, 195, 27);
    Caption(tcp, "TCP Port:", 4, 7, 48);
    // The port field starts with 52001, and PortEditKeyPress limits it to digits.
    Edit_TCPclientPort = new QLineEdit("52001", tcp);
    Edit_TCPclientPort->setObjectName("Edit_TCPclientPort");
    Edit_TCPclientPort->setGeometry(52, 5, 41, 16);
    BitBtn_TCP = new QPushButton("&Connect", tcp);
    BitBtn_TCP->setObjectName("BitBtn_TCP");
    BitBtn_TCP->setGeometry(100, 2, 90, 23);
    BitBtn_TCP->setIcon(style()->standardIcon(QStyle::SP_DialogIgnoreButton));
    // The socket and the 200 ms poll timer are parented to the form, so they live and die with it.
    TcpClient_to_COM = new QTcpSocket(this);
    Timer_TCP = new QTimer(this);
    Timer_TCP->setInterval(kRelayPollMs);

    // The box is checked before the toggled connection below exists, so only later changes of the
    // box reach the run's Resynchronize setting.
    ResynchronizeCheckBox =
        new QCheckBox("Re-synchoronize COM-port in case of no received messages", this);
    ResynchronizeCheckBox->setObjectName("ResynchronizeCheckBox");
    ResynchronizeCheckBox->setLayoutDirection(Qt::RightToLeft); // caption on the left
    ResynchronizeCheckBox->setGeometry(kRowX + 2, 291, 360, kBoxHeight);
    ResynchronizeCheckBox->setChecked(true);
    // The send line shows every NMEA command the run sends.
    connect(Owner.Run.get(), &ReceiverRun::CommandSent, this,
            [this](const QString& text) { ShowSentCommand(text.toStdString()); });
    // The run's watchdog reads the box at each tick.
    connect(ResynchronizeCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { Owner.Run->Use.Resynchronize = on; });

    // The caption and the "*XX" label show NMEA framing at start; SetSendLine replaces both when
    // the protocol changes.
    BeginSendLabel = Caption(this, "NMEA Send:    $", kRowX + 2, 314, 80);
    BeginSendLabel->setObjectName("BeginSendLabel");
    SendEdit = new QLineEdit(this);
    SendEdit->setObjectName("SendEdit");
    SendEdit->setGeometry(86, 311, 271, kFieldHeight);
    // The length limit starts at NMEA's, matching the initial labels; SetSendLine sets it again
    // for each protocol.
    SendEdit->setMaxLength(static_cast<int>(SendLineMaxLength(kProtocolNmea)));
    EndSendLabel = Caption(this, "*XX", 360, 314, 30);
    EndSendLabel->setObjectName("EndSendLabel");
    SendButton = new QPushButton("Send", this);
    SendButton->setObjectName("SendButton");
    SendButton->setGeometry(392, 310, 37, 21);

    // The filter makes eventFilter see key presses of both edits before the edits handle them.
    SendEdit->installEventFilter(this);
    Edit_TCPclientPort->installEventFilter(this);
    // textChanged also fires for ShowSentCommand's setText, so the colour and button follow sent
    // commands too.
    connect(SendEdit, &QLineEdit::textChanged, this, [this] { ApplySendLineLook(Protocol()); });
    connect(SendButton, &QPushButton::clicked, this, [this] { SendButtonClick(); });
    connect(BitBtn_CommandRepeat, &QPushButton::clicked, this,
            [this] { BitBtn_CommandRepeatClick(); });
    connect(Timer_CmdRepeat, &QTimer::timeout, this, [this] { Timer_CmdRepeatTimer(); });
    connect(BitBtn_TCP, &QPushButton::clicked, this, [this] { BitBtn_TCPClick(); });
    connect(Timer_TCP, &QTimer::timeout, this, [this] { Timer_TCPTimer(); });
}

// This is read from the run at every call, so a protocol change applies to the next key or command
// at once.
int TControlForm::Protocol() const {
    return Owner.Run->Protocol();
}

// Every button click takes a fresh snapshot, so a command always carries the controls as they are
// at that moment.
ControlValues TControlForm::Values() const {
    ControlValues v;
    v.Cold = ColdRadioButton->isChecked();
    v.Gps = GPSCheckBox->isChecked();
    v.Gln = GLNCheckBox->isChecked();
    v.Sbas = SBASCheckBox->isChecked();
    v.Gll = GLLCheckBox->isChecked();
    v.Bds = BDSCheckBox->isChecked();
    v.Elevation = ElevationUpDown->value();
    v.MaxRms = MaxRMSUpDown->value();
    v.FilterText = FilterMaskEdit->text().toStdString();
    v.RateIndex = PVTRateComboBox->currentIndex();
    v.TwoD = _2DCheckBox->isChecked();
    v.Raim = RAIMCheckBox->isChecked();
    v.DiffRtcm2 = DiffRTCM2CheckBox->isChecked();
    v.DiffSbas = DiffSBASCheckBox->isChecked();
    v.DiffRtcm3 = DiffRTCM3CheckBox->isChecked();
    v.Rtk = RTKCheckBox->isChecked();
    return v;
}

// Every Send passes its Refusal here, possibly empty, so each command replaces the previous one's
// message. Setting the text only on a change avoids needless relayouts.
void TControlForm::ShowMessage(const std::string& text) {
    const QString message = QString::fromStdString(text);
    if (MessageLabel->text() != message) MessageLabel->setText(message);
}

// The refusal is shown before the switch, so even Kind::None, which sends nothing, updates the
// message label.
void TControlForm::Send(const ReceiverCommand& command) {
    ShowMessage(command.Refusal);
    ReceiverRun& run = *Owner.Run;
    switch (command.What) {
    case ReceiverCommand::Kind::None:
        return;
    case ReceiverCommand::Kind::Nmea:
        // Through the NMEA sender, which also shows the command in the line.
        run.SendNmeaCommand(command.Text);
        return;
    case ReceiverCommand::Kind::RawText:
    case ReceiverCommand::Kind::Binr:
    case ReceiverCommand::Kind::Binr2:
        // Raw text and both binary kinds go out as the prepared Frame bytes, not as Text.
        run.SendToReceiver(command.Frame);
        return;
    }
}

// The command is built with the run's current protocol and its BinrCrc setting.
void TControlForm::SendWhileRecording(ControlButton button) {
    const ReceiverRun& run = *Owner.Run;
    // Outside a recording the command is dropped without a word.
    if (run.State() != ActionState::Rec) return;
    Send(BuildControlCommand(button, Values(), run.Protocol(), run.Use.BinrCrc));
}

void TControlForm::RestartSpeedButtonClick() {
    SendWhileRecording(ControlButton::Restart);
}

void TControlForm::SatSystemSpeedButtonClick() {
    SendWhileRecording(ControlButton::SatSystem);
}

void TControlForm::ElevationSpeedButtonClick() {
    SendWhileRecording(ControlButton::Elevation);
}

void TControlForm::MaxRMSSpeedButtonClick() {
    SendWhileRecording(ControlButton::MaxRms);
}

void TControlForm::FilterSpeedButtonClick() {
    SendWhileRecording(ControlButton::Filter);
}

void TControlForm::PVTRateSpeedButtonClick() {
    SendWhileRecording(ControlButton::PvtRate);
}

void TControlForm::PVTSetSpeedButtonClick() {
    SendWhileRecording(ControlButton::PvtSet);
}

void TControlForm::DiffSpeedButtonClick() {
    SendWhileRecording(ControlButton::Diff);
}

// Without an NTRIP window the button does nothing.
void TControlForm::NtripButtonClick() {
    if (Owner.NtripForm) Owner.NtripForm->ToggleUnder(*this);
}

void TControlForm::SendButtonClick() {
    const ReceiverRun& run = *Owner.Run;
    // Unlike the command buttons, this sends in any run state, using the edit's text as typed.
    Send(SendLineCommand(run.Protocol(), SendEdit->text().toStdString(), run.Use.BinrCrc));
}

// An unknown protocol, for which LooksOf has nothing, leaves the whole send line as it was.
void TControlForm::SetSendLine(int protocol) {
    const std::optional<ProtocolLooks> looks = LooksOf(protocol);
    if (!looks) return;
    BeginSendLabel->setText(looks->BeginSendText);
    EndSendLabel->setText(looks->EndSendText);
    SendEdit->setMaxLength(
        static_cast<int>(SendLineMaxLength(static_cast<ProtocolKind>(protocol))));
    // Clearing an already empty line fires no textChanged, hence the explicit ApplySendLineLook
    // call. Because the enabled state is set after it, the protocol's SendEnabled has the last
    // word on this call.
    SendEdit->clear();
    ApplySendLineLook(protocol);
    SendButton->setEnabled(looks->SendEnabled);
}

void TControlForm::ShowSentCommand(std::string_view text) {
    // Only one leading "$" is dropped, since the caption already shows it: "$GPGGA,..." appears as
    // "GPGGA,...".
    if (text.starts_with('$')) text.remove_prefix(1);
    SendEdit->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void TControlForm::ApplySendLineLook(int protocol) {
    // The look depends only on the protocol and the current text length; it sets the button's
    // enabled state and whether the text is red.
    const SendLineLook look = LookOfSendLine(static_cast<ProtocolKind>(protocol),
                                             static_cast<size_t>(SendEdit->text().size()));
    SendButton->setEnabled(look.SendEnabled);
    SetTextColour(SendEdit, look.Red);
}

// Only key presses are intercepted; every other event, and keys for other objects, go to the base
// class.
bool TControlForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (watched == SendEdit) return SendEditKeyPress(key);
        if (watched == Edit_TCPclientPort) return PortEditKeyPress(key);
    }
    return TFrameForm::eventFilter(watched, event);
}

// Returning false lets the edit handle the key itself; returning true swallows it.
bool TControlForm::SendEditKeyPress(const QKeyEvent& key) {
    const char typed = TypedCharacter(key);
    if (typed == 0) return false;
    const SendKeyAction action = FilterSendKey(static_cast<ProtocolKind>(Protocol()), typed);
    if (action.Send) {
        SendButtonClick();
        return true;
    }
    if (!action.Accept) return true;
    // When the filter accepts a different character than the one typed, that character is inserted
    // here and the original key is swallowed.
    if (action.Key == typed) return false; // the edit types it itself
    SendEdit->insert(QString(QChar(action.Key)));
    return true;
}

// For example, "5" and Backspace reach the edit, "a" and Enter are swallowed, and cursor keys
// (typed 0) pass through.
bool TControlForm::PortEditKeyPress(const QKeyEvent& key) {
    // A port is digits only; the send line's keys (Enter sends) do not apply here.
    const char typed = TypedCharacter(key);
    if (typed == 0) return false;
    return !(typed == kBackspace || (typed >= '0' && typed <= '9'));
}

} // namespace veltrano
