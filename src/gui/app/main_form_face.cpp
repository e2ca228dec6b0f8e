// The main window's face: its controls, their places and colours, and the action state's icon.
#include "gui/app/main_form_face.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QPainter>

#include "gui/app/button_glyphs.h"
#include "gui/app/drop_down_combo_box.h"
#include "gui/app/seek_bar.h"
#include "gui/panels/dialog_helpers.h"

namespace veltrano {

namespace {

// Grey that fills the window's background, set in PaintFace.
const QColor kBtnFace(240, 240, 240);
// Grey behind the title bar, set in BuildTitleBar.
const QColor kSilver(192, 192, 192);

} // namespace

// Builds one of the nine tool buttons on the shared row at y 81, just under the information panel,
// which ends at 8 + 70 = 78 inside the centre panel. hint indexes kHints and must lie in 0..8.
// glyph arrives as an int and is cast back to Glyph, so callers pass int(Glyph::...).
QToolButton* MainFormFace::TransportButton(QWidget* parent, const char* name, int x, int hint,
                                           int glyph) {
    // Tooltips in the order of the hint argument: the calls in BuildTransportButtons pass 0 for
    // SynchroButton up to 8 for SoundButton.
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

// Each box is 88 x 13 at x 5, inside the right panel's 95-pixel width; y is the caller's row.
QCheckBox* MainFormFace::PanelCheckBox(QWidget* parent, const char* name, const char* caption,
                                       int y) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(5, y, 88, 13);
    return box;
}

// The frameless flag drops the window system's title bar, so TopPanel with its own minimize and
// close buttons is the only bar. The fixed 421 x 154 size is the panels stacked: title 25 + middle
// row 107 + seek strip 22 = 154, each 421 wide.
MainFormFace::MainFormFace() : QWidget(nullptr) {
    setObjectName("MainForm");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(421, 154);
    move(620, 312);
    PaintFace();
    BuildTitleBar();
    // The three panels tile the row from y 25 to 132: left 0..78, centre 78..326, right 326..421.
    QFrame* left = RaisedPanel("LeftPanel", QRect(0, 25, 78, 107));
    QFrame* right = RaisedPanel("RightPanel", QRect(326, 25, 95, 107));
    QFrame* center = RaisedPanel("CenterPanel", QRect(78, 25, 248, 107));
    BuildSelectors(left);
    // Must follow BuildSelectors, because it attaches its menus to ProtComboBox and PortComboBox.
    BuildPopupMenus();
    BuildPanelCheckBoxes(right);
    BuildTransportButtons(center);
    BuildInfoPanel(center);
    BuildSeekPanel();
    // Must follow BuildInfoPanel: the bitmap takes ActionImage's size, 25 x 25 from its
    // setGeometry. It has no alpha, and ShowActionState paints it black before each drawing.
    ActionBitmap = QImage(ActionImage->width(), ActionImage->height(), QImage::Format_RGB32);
    // Draws the first icon and sets ActionLabel and the title, so ActionBitmap, ActionLabel and
    // PortComboBox must all exist by now.
    ShowActionState(ActionState::Stop);
}

void MainFormFace::PaintFace() {
    QPalette face = palette();
    face.setColor(QPalette::Window, kBtnFace);
    setPalette(face);
    // Without auto-fill the Window colour set just above would not be painted behind the children.
    setAutoFillBackground(true);
    // The check boxes stand 14 pixels apart in a 95-pixel column: a narrow gap keeps the
    // longest caption inside.
    setStyleSheet("QCheckBox { spacing: 3px; }");
}

void MainFormFace::BuildTitleBar() {
    TopPanel = new QLabel(this);
    TopPanel->setObjectName("TopPanel");
    TopPanel->setGeometry(0, 0, 421, 25);
    // The label is the bar itself, so text set on it shows centred across the full 421 pixels.
    TopPanel->setAlignment(Qt::AlignCenter);
    TopPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    TopPanel->setAutoFillBackground(true);
    QPalette title = TopPanel->palette();
    title.setColor(QPalette::Window, kSilver);
    TopPanel->setPalette(title);
    // Blue bold text on the silver set above.
    SetLabelColour(TopPanel, Qt::blue);
    // Starts from the window's font so that only the weight changes.
    QFont bold = font();
    bold.setBold(true);
    TopPanel->setFont(bold);

    // The image and both buttons are children of TopPanel, placed in its coordinates. The buttons
    // sit at x 383 and 400, 17 wide each, ending at 417, 4 pixels inside the 421-wide bar.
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
}

QFrame* MainFormFace::RaisedPanel(const char* name, QRect geometry) {
    auto* frame = new QFrame(this);
    frame->setObjectName(name);
    frame->setGeometry(geometry);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return frame;
}

// Port, baud rate and protocol, and the debug-data box.
void MainFormFace::BuildSelectors(QWidget* left) {
    PortComboBox = new DropDownComboBox(left);
    PortComboBox->setObjectName("PortComboBox");
    PortComboBox->setGeometry(8, 8, 62, 20);
    PortComboBox->addItem("NONE");
    // The drop-down list is at least 140 wide while the box is 62, so long port entries stay
    // readable.
    PortComboBox->view()->setMinimumWidth(140);
    BaudComboBox = new QComboBox(left);
    BaudComboBox->setObjectName("BaudComboBox");
    BaudComboBox->setGeometry(8, 30, 62, 20);
    BaudComboBox->addItems({"4800", "9600", "19200", "38400", "57600", "115200", "230400", "460800",
                            "921600", "custom"});
    auto* label5 = new QLabel("PROTOCOL", left);
    label5->setObjectName("Label5");
    label5->setGeometry(8, 52, 66, 14);
    ProtComboBox = new QComboBox(left);
    ProtComboBox->setObjectName("ProtComboBox");
    ProtComboBox->setGeometry(8, 66, 62, 20);
    ProtComboBox->addItems({"NMEA", "BINR", "BINR2", "RTCM3"});
    RawDataCheckBox = new QCheckBox("DBG data", left);
    RawDataCheckBox->setObjectName("RawDataCheckBox");
    RawDataCheckBox->setGeometry(6, 88, 71, 17);
}

// The protocol box's menu of position sources and the port box's menu.
void MainFormFace::BuildPopupMenus() {
    // A QActionGroup is exclusive by default, so checking one source unchecks the other three. The
    // group is owned by the menu.
    NMEAPopupMenu = new QMenu(this);
    NMEAPopupMenu->setObjectName("NMEAPopupMenu");
    auto* sources = new QActionGroup(NMEAPopupMenu);
    // Adds a checkable source action to the menu and the group, with objectName "<text>Item", for
    // example "GGAItem".
    auto source = [this, sources](const char* text) {
        QAction* action = NMEAPopupMenu->addAction(text);
        action->setObjectName(QString(text) + "Item");
        action->setCheckable(true);
        sources->addAction(action);
        return action;
    };
    AutoItem = source("Auto");
    GGAItem = source("GGA");
    RMCItem = source("RMC");
    GNSItem = source("GNS");
    // The exclusive group starts with Auto chosen.
    AutoItem->setChecked(true);
    // CustomContextMenu makes a right click emit customContextMenuRequested with the point in the
    // box's own coordinates. mapToGlobal turns it into the screen point that popup needs.
    ProtComboBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ProtComboBox, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { NMEAPopupMenu->popup(ProtComboBox->mapToGlobal(at)); });
    PortPopupMenu = new QMenu(this);
    PortPopupMenu->setObjectName("PortPopupMenu");
    // "All COM" toggles its own check; the list follows at the next drop-down.
    AllComItem = PortPopupMenu->addAction("All COM");
    AllComItem->setObjectName("AllComItem");
    // Checkable only: it is a state to be read, and no handler is attached to it here.
    AllComItem->setCheckable(true);
    TcpConfigItem = PortPopupMenu->addAction("TCP Config...");
    TcpConfigItem->setObjectName("TcpConfigItem");
    DevicePathItem = PortPopupMenu->addAction("Device path...");
    DevicePathItem->setObjectName("DevicePathItem");
    PortComboBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PortComboBox, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { PortPopupMenu->popup(PortComboBox->mapToGlobal(at)); });
}

void MainFormFace::BuildPanelCheckBoxes(QWidget* right) {
    // Eight boxes at 13 px share the panel's 107 px.
    PositionCheckBox = PanelCheckBox(right, "PositionCheckBox", "POSITION", 1);
    StatisticCheckBox = PanelCheckBox(right, "StatisticCheckBox", "STATISTIC", 14);
    SatellitesCheckBox = PanelCheckBox(right, "SatellitesCheckBox", "SATELLITES", 27);
    VisualCheckBox = PanelCheckBox(right, "VisualCheckBox", "VISUAL", 40);
    ProfileCheckBox = PanelCheckBox(right, "ProfileCheckBox", "HEIGHT", 53);
    SNRCheckBox = PanelCheckBox(right, "SNRCheckBox", "S/N RATIO", 66);
    AlertsCheckBox = PanelCheckBox(right, "AlertsCheckBox", "ALERTS", 79);
    ControlCheckBox = PanelCheckBox(right, "ControlCheckBox", "CONTROL", 92);
    // CONTROL starts disabled; the other seven are enabled.
    ControlCheckBox->setEnabled(false);
}

// Buttons stand at x 8, then from 40 to 160 in 24-pixel steps (23 wide with a 1-pixel gap), then
// 193 and 217. The last ends at 240, inside the centre panel's 248.
void MainFormFace::BuildTransportButtons(QWidget* center) {
    SynchroButton = TransportButton(center, "SynchroButton", 8, 0, int(Glyph::Synchro));
    EjectButton = TransportButton(center, "EjectButton", 40, 1, int(Glyph::Eject));
    PlayButton = TransportButton(center, "PlayButton", 64, 2, int(Glyph::Play));
    RewindButton = TransportButton(center, "RewindButton", 88, 3, int(Glyph::Rewind));
    PauseButton = TransportButton(center, "PauseButton", 112, 4, int(Glyph::Pause));
    StopButton = TransportButton(center, "StopButton", 136, 5, int(Glyph::Stop));
    RecordButton = TransportButton(center, "RecordButton", 160, 6, int(Glyph::Record));
    ClockButton = TransportButton(center, "ClockButton", 193, 7, int(Glyph::Clock));
    SoundButton = TransportButton(center, "SoundButton", 217, 8, int(Glyph::Sound));
    // Pause, stop and record start disabled, matching the Stop state shown at construction.
    PauseButton->setEnabled(false);
    StopButton->setEnabled(false);
    RecordButton->setEnabled(false);
}

void MainFormFace::BuildInfoPanel(QWidget* center) {
    // A sunken black frame in the centre panel; every label below is its child, so their
    // rectangles are in its coordinates.
    InfoPanel = new QFrame(center);
    InfoPanel->setObjectName("InfoPanel");
    InfoPanel->setGeometry(8, 8, 233, 70);
    InfoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    InfoPanel->setAutoFillBackground(true);
    QPalette black = InfoPanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    InfoPanel->setPalette(black);

    // Makes a label in InfoPanel, left-aligned and vertically centred unless align is given, and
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
    // Starts empty; ShowActionState gives it its pixmap.
    ActionImage = new QLabel(InfoPanel);
    ActionImage->setObjectName("ActionImage");
    ActionImage->setGeometry(8, 8, 25, 25);
    // The initial green "STOP" matches what ShowActionState writes for ActionState::Stop.
    ActionLabel = label("ActionLabel", "STOP", QRect(4, 34, 36, 13), QColor(0, 255, 0));
    // Caption labels such as this one are not kept; only the value labels beside them are stored
    // in members.
    label("Label4", "dev:", QRect(40, 3, 22, 13), yellow);
    DeviceLabel = label("DeviceLabel", "unknown", QRect(62, 3, 169, 13), aqua);
    label("Label1", "file:", QRect(40, 16, 22, 13), yellow);
    FileLabel = label("FileLabel", "rgfile.nme", QRect(62, 16, 169, 13), aqua);
    label("Label2", "size:", QRect(40, 29, 24, 13), yellow);
    // The counters are right-aligned so their digits line up at the right edge as the numbers
    // grow.
    ReceiveBytesLabel = label("ReceiveBytesLabel", "0 kB", QRect(64, 29, 72, 13), aqua, right);
    label("Label3", "err:", QRect(40, 42, 22, 13), yellow);
    ErrorBytesLabel = label("ErrorBytesLabel", "0", QRect(58, 42, 62, 13), aqua, right);
    SoundLabel = label("SoundLabel", "sound off", QRect(178, 29, 53, 13), Qt::red);
    TimerLabel = label("TimerLabel", "timer off", QRect(178, 42, 53, 13), Qt::red);
    InfoLabel = label("InfoLabel", "", QRect(6, 55, 225, 13), QColor(255, 0, 255));
}

void MainFormFace::BuildSeekPanel() {
    // The strip takes the bottom row, y 132 to 154, across the full width.
    QFrame* panel = RaisedPanel("SeekPanel", QRect(0, 132, 421, 22));
    Seek = new SeekBar(panel);
    // Inset by 2 pixels on each side: 421 − 4 = 417 wide, 22 − 4 = 18 high.
    Seek->setGeometry(2, 2, 417, 18);
    // The event strip takes the slider's foot.
    Seek->Slider->setGeometry(2, 0, 262, 13);
    // Time label spans 266..370 and the keep box 372..417, ending exactly at the seek bar's right
    // edge.
    Seek->TimeLabel->setGeometry(266, 1, 104, 16);
    Seek->KeepBox->setGeometry(372, 1, 45, 16);
}

void MainFormFace::ShowActionState(ActionState state) {
    // The shape is computed for the bitmap's own size, 25 x 25, so the points returned fit it.
    const ActionIcon icon = ActionIconShape(state, ActionBitmap.width(), ActionBitmap.height());
    // Filling black erases the previous state's icon before the new one is drawn.
    ActionBitmap.fill(Qt::black);
    {
        // The painter lives in the inner scope so painting ends before the image is turned into a
        // pixmap.
        QPainter p(&ActionBitmap);
        const QColor colour = icon.Red ? QColor(255, 0, 0) : QColor(0, 255, 0);
        p.setPen(QPen(colour, 2));
        if (icon.Ellipse) {
            // A QRect built from two corners includes both, so taking 1 off makes EllipseTo an
            // exclusive corner: from (2,2) to (23,23) gives a 21 x 21 rectangle.
            p.drawEllipse(QRect(QPoint(icon.EllipseFrom.X, icon.EllipseFrom.Y),
                                QPoint(icon.EllipseTo.X - 1, icon.EllipseTo.Y - 1)));
        }
        // Only the first PolylineCount entries are used, and each is drawn open, not closed.
        for (int i = 0; i < icon.PolylineCount; ++i) {
            const IconPolyline& line = icon.Polylines[i];
            QPolygon polygon;
            for (int k = 0; k < line.Count; ++k)
                polygon << QPoint(line.Points[k].X, line.Points[k].Y);
            p.drawPolyline(polygon);
        }
    }
    ActionImage->setPixmap(QPixmap::fromImage(ActionBitmap));
    // The UTF-8 text is converted with its explicit length, so it need not end in a terminator.
    ActionLabel->setText(QString::fromUtf8(ActionLabelText(state).data(),
                                           static_cast<int>(ActionLabelText(state).size())));
    // The label's colour follows the icon's Red flag, so the text and the drawing always agree.
    SetLabelColour(ActionLabel, icon.Red ? QColor(255, 0, 0) : QColor(0, 255, 0));
    // The title joins the state with the port box's current text.
    setWindowTitle(
        QString::fromStdString(ApplicationTitle(state, PortComboBox->currentText().toStdString())));
}

} // namespace veltrano
