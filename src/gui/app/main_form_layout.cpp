// Main window: its controls, their places and colours, and what each one calls.
#include <QAbstractItemView>
#include <QActionGroup>

#include "gui/app/button_glyphs.h"
#include "gui/app/docked_windows.h"
#include "gui/app/drop_down_combo_box.h"
#include "gui/app/main_form.h"
#include "gui/panels/dialog_helpers.h"

namespace veltrano {

namespace {

// Grey that fills the window's background, set in PaintFace.
const QColor kBtnFace(240, 240, 240);
// Grey behind the title bar, set in BuildTitleBar.
const QColor kSilver(192, 192, 192);

} // namespace

// Builds one of the nine tool buttons on the row at y 81, under the information panel, which ends
// at 78. hint must be 0..8 to index kHints. glyph is an int cast back to Glyph.
QToolButton* TMainForm::TransportButton(QWidget* parent, const char* name, int x, int hint,
                                        int glyph) {
    // Tooltips in the order of the hint argument, from SynchroButton at 0 to SoundButton at 8.
    static const char* const kHints[] = {"Synchronization", "Open file", "Play file",
                                         "Fast play file",  "Pause",     "Stop",
                                         "Record",          "Timer",     "Sound"};
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setGeometry(x, 81, 23, 22);
    button->setAutoRaise(true);
    button->setToolTip(kHints[hint]);
    button->setIcon(GlyphIcon(static_cast<Glyph>(glyph)));
    button->setIconSize(QSize(16, 16));
    return button;
}

// Each box is 88 x 14 at x 5 in the 95-wide right panel; y is the caller's row.
QCheckBox* TMainForm::PanelCheckBox(QWidget* parent, const char* name, const char* caption, int y) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(5, y, 88, 14);
    return box;
}

// The order matters: BuildPopupMenus uses the boxes BuildSelectors creates, and
// BuildPanelCheckBoxes connects boxes it has just made.
void TMainForm::BuildLayout() {
    PaintFace();
    BuildTitleBar();
    // The panels tile the row from y 25 to 132: left 0..78, centre 78..326, right 326..421.
    QFrame* left = RaisedPanel("LeftPanel", QRect(0, 25, 78, 107));
    QFrame* right = RaisedPanel("RightPanel", QRect(326, 25, 95, 107));
    QFrame* center = RaisedPanel("CenterPanel", QRect(78, 25, 248, 107));
    BuildSelectors(left);
    BuildPopupMenus();
    BuildPanelCheckBoxes(right);
    BuildTransportButtons(center);
    BuildInfoPanel(center);
    BuildSeekPanel();
}

void TMainForm::PaintFace() {
    QPalette face = palette();
    face.setColor(QPalette::Window, kBtnFace);
    setPalette(face);
    setAutoFillBackground(true);
    // The check boxes stand 14 pixels apart in a 95-pixel column: a narrow gap keeps the
    // longest caption inside.
    setStyleSheet("QCheckBox { spacing: 3px; }");
}

void TMainForm::BuildTitleBar() {
    TopPanel = new QLabel(this);
    TopPanel->setObjectName("TopPanel");
    TopPanel->setGeometry(0, 0, 421, 25);
    TopPanel->setAlignment(Qt::AlignCenter);
    TopPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    TopPanel->setAutoFillBackground(true);
    QPalette title = TopPanel->palette();
    title.setColor(QPalette::Window, kSilver);
    TopPanel->setPalette(title);
    SetLabelColour(TopPanel, Qt::blue);
    QFont bold = font();
    bold.setBold(true);
    TopPanel->setFont(bold);

    // The image and both buttons are children of TopPanel. The buttons at x 383 and 400, 17 wide
    // each, end 4 pixels inside the 421-wide bar.
    TitleImage = new QLabel(TopPanel);
    TitleImage->setObjectName("TitleImage");
    TitleImage->setGeometry(4, 4, 16, 16);
    TitleImage->setPixmap(ProductPicture(16, 16, false));
    TitleImage->setCursor(Qt::PointingHandCursor);
    MinimizeSpeedButton = new QToolButton(TopPanel);
    MinimizeSpeedButton->setObjectName("MinimizeSpeedButton");
    MinimizeSpeedButton->setGeometry(383, 4, 17, 17);
    MinimizeSpeedButton->setIcon(GlyphIcon(Glyph::Minimize));
    CloseSpeedButton = new QToolButton(TopPanel);
    CloseSpeedButton->setObjectName("CloseSpeedButton");
    CloseSpeedButton->setGeometry(400, 4, 17, 17);
    CloseSpeedButton->setIcon(GlyphIcon(Glyph::Close));
    // With the window frameless, these two buttons are its only minimize and close controls.
    connect(MinimizeSpeedButton, &QToolButton::clicked, this,
            [this] { MinimizeSpeedButtonClick(); });
    connect(CloseSpeedButton, &QToolButton::clicked, this, [this] { CloseSpeedButtonClick(); });
}

QFrame* TMainForm::RaisedPanel(const char* name, QRect geometry) {
    auto* frame = new QFrame(this);
    frame->setObjectName(name);
    frame->setGeometry(geometry);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return frame;
}

// Port, baud rate and protocol, and the debug-data box.
void TMainForm::BuildSelectors(QWidget* left) {
    // PortComboBoxDropDown runs when the list opens; it refills the ports, tested at the selected
    // rate, and enables RecordButton.
    auto* portBox = new DropDownComboBox(left);
    portBox->OnDropDown = [this] { PortComboBoxDropDown(); };
    PortComboBox = portBox;
    PortComboBox->setObjectName("PortComboBox");
    PortComboBox->setGeometry(8, 8, 62, 20);
    PortComboBox->addItem("NONE");
    // The list is at least 140 wide while the box is 62, so long port entries fit.
    PortComboBox->view()->setMinimumWidth(140);
    BaudComboBox = new QComboBox(left);
    BaudComboBox->setObjectName("BaudComboBox");
    BaudComboBox->setGeometry(8, 30, 62, 20);
    BaudComboBox->addItems({"4800", "9600", "19200", "38400", "57600", "115200", "230400", "460800",
                            "921600", "custom"});
    // activated fires only on a user's choice, even of the same item. So SelectBaud's
    // setCurrentIndex does not reach BaudComboBoxCloseUp, which turns editing on only for
    // "custom", index 9 (kCustomBaudIndex).
    connect(BaudComboBox, &QComboBox::activated, this, [this] { BaudComboBoxCloseUp(); });
    auto* label5 = new QLabel("PROTOCOL", left);
    label5->setObjectName("Label5");
    label5->setGeometry(8, 52, 66, 14);
    ProtComboBox = new QComboBox(left);
    ProtComboBox->setObjectName("ProtComboBox");
    ProtComboBox->setGeometry(8, 66, 62, 20);
    ProtComboBox->addItems({"NMEA", "BINR", "BINR2", "RTCM3"});
    // ProtComboBoxChange returns at once when the chosen index equals the running protocol. A
    // different one updates the file label and switches the protocol.
    connect(ProtComboBox, &QComboBox::activated, this, [this] { ProtComboBoxChange(); });
    RawDataCheckBox = new QCheckBox("DBG data", left);
    RawDataCheckBox->setObjectName("RawDataCheckBox");
    RawDataCheckBox->setGeometry(6, 88, 71, 17);
    // clicked, unlike toggled, is not emitted by setChecked, so only the user's clicks reach
    // RawDataCheckBoxClick.
    connect(RawDataCheckBox, &QCheckBox::clicked, this, [this] { RawDataCheckBoxClick(); });
}

// The protocol box's menu of position sources and the port box's menu.
void TMainForm::BuildPopupMenus() {
    NMEAPopupMenu = new QMenu(this);
    NMEAPopupMenu->setObjectName("NMEAPopupMenu");
    // Exclusive by default: checking one source unchecks the rest.
    auto* sources = new QActionGroup(NMEAPopupMenu);
    // Adds a checkable source action named "<text>Item" and routes triggered to the given member
    // function, for example &TMainForm::GGAItemClick.
    auto source = [this, sources](const char* text, void (TMainForm::*click)()) {
        QAction* action = NMEAPopupMenu->addAction(text);
        action->setObjectName(QString(text) + "Item");
        action->setCheckable(true);
        sources->addAction(action);
        connect(action, &QAction::triggered, this, [this, click] { (this->*click)(); });
        return action;
    };
    AutoItem = source("Auto", &TMainForm::AutoItemClick);
    GGAItem = source("GGA", &TMainForm::GGAItemClick);
    RMCItem = source("RMC", &TMainForm::RMCItemClick);
    GNSItem = source("GNS", &TMainForm::GNSItemClick);
    // Auto is chosen at start. ApplyProtocolLooks later switches this menu's right click off for
    // protocols that have no NMEA menu.
    AutoItem->setChecked(true);
    // CustomContextMenu makes a right click emit the box-local point; mapToGlobal converts it for
    // popup.
    ProtComboBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ProtComboBox, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { NMEAPopupMenu->popup(ProtComboBox->mapToGlobal(at)); });
    PortPopupMenu = new QMenu(this);
    PortPopupMenu->setObjectName("PortPopupMenu");
    // "All COM" toggles its own check; the list follows at the next drop-down.
    AllComItem = PortPopupMenu->addAction("All COM");
    AllComItem->setObjectName("AllComItem");
    // Checkable, with no handler: PortComboBoxDropDown and FillPortList read its check, and when
    // it is set the list fills even without a numeric rate.
    AllComItem->setCheckable(true);
    TcpConfigItem = PortPopupMenu->addAction("TCP Config...");
    TcpConfigItem->setObjectName("TcpConfigItem");
    connect(TcpConfigItem, &QAction::triggered, this, [this] { TcpConfigItemClick(); });
    DevicePathItem = PortPopupMenu->addAction("Device path...");
    DevicePathItem->setObjectName("DevicePathItem");
    connect(DevicePathItem, &QAction::triggered, this, [this] { DevicePathItemClick(); });
    PortComboBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PortComboBox, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { PortPopupMenu->popup(PortComboBox->mapToGlobal(at)); });
}

void TMainForm::BuildPanelCheckBoxes(QWidget* right) {
    // Rows run from y 1 to 71 in 14-pixel steps, then CONTROL at 86, ending at 100 inside the
    // panel's 107.
    PositionCheckBox = PanelCheckBox(right, "PositionCheckBox", "POSITION", 1);
    StatisticCheckBox = PanelCheckBox(right, "StatisticCheckBox", "STATISTIC", 15);
    SatellitesCheckBox = PanelCheckBox(right, "SatellitesCheckBox", "SATELLITES", 29);
    VisualCheckBox = PanelCheckBox(right, "VisualCheckBox", "VISUAL", 43);
    ProfileCheckBox = PanelCheckBox(right, "ProfileCheckBox", "HEIGHT", 57);
    SNRCheckBox = PanelCheckBox(right, "SNRCheckBox", "S/N RATIO", 71);
    ControlCheckBox = PanelCheckBox(right, "ControlCheckBox", "CONTROL", 86);
    ControlCheckBox->setEnabled(false);
    // A change of the check mark, by the user or by the settings, runs the handler as a click.
    for (const DockedWindow& row : DockedWindows()) {
        // Rows of DockedWindows without a box are skipped. Box is a pointer to a member, so
        // this->*row.Box yields the check box built above.
        if (!row.Box) continue;
        connect(this->*row.Box, &QCheckBox::toggled, this,
                [this, click = row.Click] { (this->*click)(true); });
    }
}

// Buttons stand at x 8, then 40 to 160 in 24-pixel steps, then 193 and 217. The last ends at 240
// inside the 248-wide centre panel.
void TMainForm::BuildTransportButtons(QWidget* center) {
    SynchroButton = TransportButton(center, "SynchroButton", 8, 0, int(Glyph::Synchro));
    EjectButton = TransportButton(center, "EjectButton", 40, 1, int(Glyph::Eject));
    PlayButton = TransportButton(center, "PlayButton", 64, 2, int(Glyph::Play));
    RewindButton = TransportButton(center, "RewindButton", 88, 3, int(Glyph::Rewind));
    PauseButton = TransportButton(center, "PauseButton", 112, 4, int(Glyph::Pause));
    StopButton = TransportButton(center, "StopButton", 136, 5, int(Glyph::Stop));
    RecordButton = TransportButton(center, "RecordButton", 160, 6, int(Glyph::Record));
    ClockButton = TransportButton(center, "ClockButton", 193, 7, int(Glyph::Clock));
    SoundButton = TransportButton(center, "SoundButton", 217, 8, int(Glyph::Sound));
    // Pause, stop and record start disabled. RecordButton is enabled once the port list is filled
    // or a device path is chosen, and RawDataCheckBoxClick stays silent while it is enabled.
    PauseButton->setEnabled(false);
    StopButton->setEnabled(false);
    RecordButton->setEnabled(false);
    // Each transport handler takes a bool and gets true here; ClockButtonClick takes no argument.
    connect(SynchroButton, &QToolButton::clicked, this, [this] { SynchroButtonClick(true); });
    connect(EjectButton, &QToolButton::clicked, this, [this] { EjectButtonClick(true); });
    connect(PlayButton, &QToolButton::clicked, this, [this] { PlayButtonClick(true); });
    connect(RewindButton, &QToolButton::clicked, this, [this] { RewindButtonClick(true); });
    connect(PauseButton, &QToolButton::clicked, this, [this] { PauseButtonClick(true); });
    connect(StopButton, &QToolButton::clicked, this, [this] { StopButtonClick(true); });
    connect(RecordButton, &QToolButton::clicked, this, [this] { RecordButtonClick(true); });
    connect(SoundButton, &QToolButton::clicked, this, [this] { SoundButtonClick(true); });
    connect(ClockButton, &QToolButton::clicked, this, [this] { ClockButtonClick(); });
}

void TMainForm::BuildInfoPanel(QWidget* center) {
    // Its top-left corner, mapped into the window, is also where TcpConfigItemClick places the TCP
    // configuration window.
    InfoPanel = new QFrame(center);
    InfoPanel->setObjectName("InfoPanel");
    InfoPanel->setGeometry(8, 8, 233, 70);
    InfoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    InfoPanel->setAutoFillBackground(true);
    QPalette black = InfoPanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    InfoPanel->setPalette(black);

    // Makes a label in InfoPanel, left-aligned and vertically centred unless align is given,
    // coloured through SetLabelColour.
    auto label = [this](const char* name, const char* text, QRect geometry, QColor colour,
                        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        auto* l = new QLabel(text, InfoPanel);
        l->setObjectName(name);
        l->setGeometry(geometry);
        l->setAlignment(align);
        SetLabelColour(l, colour);
        return l;
    };
    const QColor yellow(255, 255, 0);
    const QColor aqua(0, 255, 255);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    ActionImage = new QLabel(InfoPanel);
    ActionImage->setObjectName("ActionImage");
    ActionImage->setGeometry(8, 8, 25, 25);
    // The initial green "STOP" matches the Stop state.
    ActionLabel = label("ActionLabel", "STOP", QRect(4, 34, 36, 13), QColor(0, 255, 0));
    label("Label4", "dev:", QRect(40, 3, 22, 13), yellow);
    DeviceLabel = label("DeviceLabel", "unknown", QRect(62, 3, 169, 13), aqua);
    label("Label1", "file:", QRect(40, 16, 22, 13), yellow);
    // TakeChoice reads this text as the run's file name, and ProtComboBoxChange replaces it with
    // the new protocol's default file name.
    FileLabel = label("FileLabel", "rgfile.nme", QRect(62, 16, 169, 13), aqua);
    label("Label2", "size:", QRect(40, 29, 24, 13), yellow);
    // The counters are right-aligned so the digits line up at the right edge.
    ReceiveBytesLabel = label("ReceiveBytesLabel", "0 kB", QRect(64, 29, 72, 13), aqua, right);
    label("Label3", "err:", QRect(40, 42, 22, 13), yellow);
    ErrorBytesLabel = label("ErrorBytesLabel", "0", QRect(58, 42, 62, 13), aqua, right);
    SoundLabel = label("SoundLabel", "sound off", QRect(178, 29, 53, 13), Qt::red);
    TimerLabel = label("TimerLabel", "timer off", QRect(178, 42, 53, 13), Qt::red);
    // The only magenta label, starting empty.
    InfoLabel = label("InfoLabel", "", QRect(6, 55, 225, 13), QColor(255, 0, 255));
}

} // namespace veltrano
