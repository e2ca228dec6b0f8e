// Scatter plot window: layout, reference point edits, zoom, commands and settings.
#include "gui/plot/visual_form.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QWheelEvent>

#include <algorithm>

#include "core/app/settings.h"
#include "core/geo/units.h"
#include "core/plot/reference_text.h"
#include "gui/app/screen_place.h"
#include "gui/app/veltrano.h"
#include "gui/map/map_form.h"
#include "gui/panels/status_form.h"
#include "gui/plot/options_form.h"
#include "gui/plot/point_redraw.h"
#include "gui/plot/static_map.h"
#include "gui/plot/tile_background.h"
#include "gui/plot/visual_form_image.h"

namespace veltrano {

namespace {

constexpr int kWheelNotch = 120; // angle delta of one wheel step

enum class ButtonGlyph { Clear, Copy, SetCurrent, SetStatistic };

// 16 x 16 pictures of the four speed buttons, drawn once each.
QIcon SpeedButtonGlyph(ButtonGlyph glyph) {
    // Drawn at 16 x 16 to match the icon size SpeedButton sets.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    switch (glyph) {
    case ButtonGlyph::Clear:
        // An empty sheet crossed out.
        p.setPen(ink);
        p.setBrush(Qt::white);
        // The half-pixel offsets put a 1-pixel pen on whole pixel rows, so the antialiased
        // outlines stay sharp.
        p.drawRect(QRectF(2.5, 1.5, 10, 13));
        p.setPen(QPen(QColor(192, 0, 0), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(13, 13));
        p.drawLine(QPointF(13, 5), QPointF(5, 13));
        break;
    case ButtonGlyph::Copy:
        // Two sheets, one over the other.
        p.setPen(ink);
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(QRectF(1.5, 1.5, 9, 10));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 4.5, 9, 10));
        break;
    case ButtonGlyph::SetCurrent:
    case ButtonGlyph::SetStatistic: {
        // Cross hairs on the newest position (red) or on the mean (blue).
        p.setPen(QPen(ink, 1));
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 5, 5);
        const bool mean = glyph == ButtonGlyph::SetStatistic;
        p.setPen(Qt::NoPen);
        p.setBrush(mean ? QColor(0, 0, 255) : QColor(255, 0, 0));
        p.drawEllipse(QPointF(8, 8), mean ? 2.5 : 2.0, mean ? 2.5 : 2.0);
        break;
    }
    }
    return QIcon(pixmap);
}

// The reference edits: a fixed place for every digit and the hemisphere; "_" marks an
// unfilled place.
const char* const kLatMask = "99\u00B099.999999A;_";
const char* const kLonMask = "999\u00B099.999999A;_";
const char* const kAltMask = "#9999.999;_";

} // namespace

TVisualForm::TVisualForm(Veltrano& owner)
    : TFrameForm(owner, "VisualForm", "VISUAL", QSize(433, 335), Kind::Docked) {
    // The three layers start as the same black 307-square picture. The copies share data until one
    // is painted, by Qt's implicit sharing.
    PlotBitmap = QImage(kPlotSize, kPlotSize, QImage::Format_RGB32);
    PlotBitmap.fill(Qt::black);
    SkyBitmap = PlotBitmap;
    OverlayBitmap = PlotBitmap;
    BuildLayout();
    // The static map loader always exists. The tile loader exists only when the main window has a
    // tile store, so every use of TileLoader checks it first.
    MapLoader = new StaticMap(this);
    // Only MapReady is connected, so a failed download leaves whatever picture is already shown.
    connect(MapLoader, &StaticMap::MapReady, this, [this](const QImage& map) { MapArrived(map); });
    if (Owner.Tiles) {
        TileLoader = new TileBackground(*Owner.Tiles, this);
        connect(TileLoader, &TileBackground::BackgroundReady, this,
                [this](const QImage& map, bool complete) { MapArrived(map, complete); });
    }
    // Created after both loaders and before the first RebuildPlot. Its playback buttons are
    // emitted as PlaybackPressed signals, and its two drawing callbacks come back into this
    // window.
    Redraw = std::make_unique<PointRedraw>(
        Owner.Pipe.PlotPointBase(),
        // A pass pauses a playback and resumes it as it was, by the main window's buttons.
        PointRedraw::PlaybackControls{[this] { return Owner.Run->State(); },
                                      [this] { emit PlaybackPressed(ActionState::Pause); },
                                      [this] { emit PlaybackPressed(ActionState::Play); },
                                      [this] { emit PlaybackPressed(ActionState::Ff); }},
        [this](const PlotPoint* points, int count) { DrawStoredPoints(points, count); },
        [this] { FinishRedraw(); });
    PaintSystemBoxes(false);
    BoxesOn = false;
    RebuildPlot();
}

TVisualForm::~TVisualForm() {
    // The redraw thread calls back into this window: it ends first.
    Redraw.reset();
}

// Layout.

void TVisualForm::BuildLayout() {
    // BuildImage must come before BuildImagePopupMenu, which hangs the menu on Image, and
    // BuildSatSystemPanel creates the panel its system boxes are children of.
    BuildImage();
    BuildReferenceEdits();
    BuildZoomControl();
    BuildSpeedButtons();
    BuildValueLabels();
    BuildViewBoxes();
    BuildSatSystemPanel();
    BuildMapCheckBox();
    BuildImagePopupMenu();
}

void TVisualForm::BuildImage() {
    Image = new TPlotImage(this, QSize(kPlotSize, kPlotSize));
    Image->setObjectName("Image");
    Image->move(4, 24);
    Image->OnMouseDown = [this](QPoint at) { ImageMouseDown(at); };
    Image->OnDoubleClick = [this] { ImageDblClick(); };
    // ComposePicture runs before every paint of the plot image, so the shown picture is put
    // together from its layers at paint time.
    Image->BeforePaint = [this] { ComposePicture(); };
    StatisticHint = new QLabel("Tick STATISTIC to plot the positions", Image);
    StatisticHint->setObjectName("StatisticHint");
    StatisticHint->setAlignment(Qt::AlignCenter);
    StatisticHint->setGeometry(0, kPlotSize - 34, kPlotSize, 16);
    SetFontColour(StatisticHint, QColor(255, 255, 0));
}

void TVisualForm::StatisticTicked(bool on) {
    // The hint is shown exactly while STATISTIC is unticked.
    StatisticHint->setVisible(!on);
}

// The reference point: latitude, longitude and height.
void TVisualForm::BuildReferenceEdits() {
    // The arguments are row y, caption x, edit x, width, mask and starting text. The three rows
    // are 12 pixels apart, and each starting text fills every place of its mask.
    LatEdit = ReferenceEdit("LatEdit", "B:", 24, 316, 334, 92, kLatMask, "00\u00B000.000000N");
    LonEdit = ReferenceEdit("LonEdit", "L:", 36, 316, 327, 99, kLonMask, "000\u00B000.000000E");
    AltEdit = ReferenceEdit("AltEdit", "H:", 48, 316, 360, 66, kAltMask, "+0000.000");
    // Connected after ReferenceEdit has set the starting texts, so those texts raise no change
    // handler.
    connect(LatEdit, &QLineEdit::textChanged, this, [this] { LatEditChange(); });
    connect(LonEdit, &QLineEdit::textChanged, this, [this] { LonEditChange(); });
    connect(AltEdit, &QLineEdit::textChanged, this, [this] { AltEditChange(); });
    // Typed by the user, unlike the texts ShowReference puts there.
    for (QLineEdit* edit : {LatEdit, LonEdit, AltEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { HasReference = true; });
}

void TVisualForm::BuildZoomControl() {
    auto* radius = new QLabel("Radius", this);
    radius->setObjectName("Label4");
    radius->move(354, 64);
    radius->adjustSize();
    RUpDown = new QWidget(this);
    RUpDown->setObjectName("RUpDown");
    RUpDown->setGeometry(323, 81, 98, 17);
    RLeftButton = new QToolButton(RUpDown);
    RLeftButton->setObjectName("RLeftButton");
    RLeftButton->setArrowType(Qt::LeftArrow);
    RLeftButton->setGeometry(0, 0, 49, 17);
    RLeftButton->setToolTip("Zoom in");
    RRightButton = new QToolButton(RUpDown);
    RRightButton->setObjectName("RRightButton");
    RRightButton->setArrowType(Qt::RightArrow);
    RRightButton->setGeometry(49, 0, 49, 17);
    RRightButton->setToolTip("Zoom out");
    // Each arrow click moves RPosition by two steps: left raises it, right lowers it, both clamped
    // in SetPosition.
    connect(RLeftButton, &QToolButton::clicked, this, [this] { RUpDownClick(Arrow::Left); });
    connect(RRightButton, &QToolButton::clicked, this, [this] { RUpDownClick(Arrow::Right); });
}

void TVisualForm::BuildSpeedButtons() {
    // The x positions 326, 351, 374 and 398 put the four 23-pixel buttons in one row at y 104.
    ClearButton = SpeedButton("ClearButton", "Clear", 326, int(ButtonGlyph::Clear));
    CopyButton = SpeedButton("CopyButton", "Copy", 351, int(ButtonGlyph::Copy));
    SetCurrentButton =
        SpeedButton("SetCurrentButton", "Set Current", 374, int(ButtonGlyph::SetCurrent));
    SetStatisticButton =
        SpeedButton("SetStatisticButton", "Set Statistic", 398, int(ButtonGlyph::SetStatistic));
    connect(ClearButton, &QToolButton::clicked, this, [this] { ClearButtonClick(); });
    connect(CopyButton, &QToolButton::clicked, this, [this] { CopyButtonClick(); });
    connect(SetCurrentButton, &QToolButton::clicked, this, [this] { SetCurrentButtonClick(); });
    connect(SetStatisticButton, &QToolButton::clicked, this, [this] { SetStatisticButtonClick(); });
}

// The spread and offset of the points, per axis.
void TVisualForm::BuildValueLabels() {
    // Eight rows 12 pixels apart, from y 128 to y 212, each caption at x 316 with its value beside
    // it.
    rmsBLabel = ValueLabel("rmsBLabel", "2RMSb:", 128);
    dMbLabel = ValueLabel("dMbLabel", "dMb:", 140);
    rmsLLabel = ValueLabel("rmsLLabel", "2RMSl:", 152);
    dMlLabel = ValueLabel("dMlLabel", "dMl:", 164);
    rmsHLabel = ValueLabel("rmsHLabel", "2RMSh:", 176);
    dMhLabel = ValueLabel("dMhLabel", "dMh:", 188);
    rmsXLabel = ValueLabel("rmsXLabel", "2RMSx:", 200);
    dMxLabel = ValueLabel("dMxLabel", "dMx:", 212);
}

// Course and speed marks, and the satellites' view.
void TVisualForm::BuildViewBoxes() {
    COGCheckBox = new QCheckBox("COG", this);
    COGCheckBox->setObjectName("COGCheckBox");
    COGCheckBox->setGeometry(317, 228, 45, 15);
    SOGCheckBox = new QCheckBox("SOG", this);
    SOGCheckBox->setObjectName("SOGCheckBox");
    SOGCheckBox->setGeometry(379, 228, 45, 15);
    auto* sat = new QLabel("-----SAT", this);
    sat->setObjectName("Label11");
    sat->move(320, 245);
    sat->adjustSize();
    SatCheckBox = new QCheckBox("VIEW---", this);
    SatCheckBox->setObjectName("SatCheckBox");
    SatCheckBox->setGeometry(362, 244, 64, 15);
    // All three boxes share the one handler SatCheckBoxClick, as the system boxes and the sky
    // layer item do.
    for (QCheckBox* box : {COGCheckBox, SOGCheckBox, SatCheckBox})
        connect(box, &QCheckBox::clicked, this, [this] { SatCheckBoxClick(); });
}

void TVisualForm::BuildMapCheckBox() {
    MapCheckBox = new QCheckBox("Interactive Map -->", this);
    MapCheckBox->setObjectName("MapCheckBox");
    MapCheckBox->setGeometry(317, 316, 110, 17);
    connect(MapCheckBox, &QCheckBox::clicked, this, [this] { MapCheckBoxClick(); });
}

void TVisualForm::BuildImagePopupMenu() {
    ImagePopupMenu = new QMenu(this);
    ImagePopupMenu->setObjectName("ImagePopupMenu");
    ClearItem = ImagePopupMenu->addAction("Clear", this, [this] { ClearButtonClick(); });
    CopyItem = ImagePopupMenu->addAction("Copy", this, [this] { CopyButtonClick(); });
    // Linux desktops often keep no clipboard manager: a copy dies with the program.
    SaveReportItem = ImagePopupMenu->addAction(QString::fromUtf8("Save plot picture\u2026"), this,
                                               [this] { SaveReportItemClick(); });
    ExportTrackItem = ImagePopupMenu->addAction(QString::fromUtf8("Export track\u2026"), this,
                                                [this] { emit ReviewSaveRequested(false); });
    AccuracyReportItem =
        ImagePopupMenu->addAction(QString::fromUtf8("Save accuracy report\u2026"), this,
                                  [this] { emit ReviewSaveRequested(true); });
    ImagePopupMenu->addSeparator();
    SetCurrentItem =
        ImagePopupMenu->addAction("Set Current", this, [this] { SetCurrentButtonClick(); });
    SetStatisticItem =
        ImagePopupMenu->addAction("Set Statistic", this, [this] { SetStatisticButtonClick(); });
    ImagePopupMenu->addSeparator();
    MapTypeItem = ImagePopupMenu->addAction("Map");
    MapTypeItem->setCheckable(true);
    // Switching the map off drops both downloads, and forgets the key of a picture that lacked
    // tiles while keeping that of a complete one. Either way the plot is rebuilt and the stored
    // points are drawn again.
    connect(MapTypeItem, &QAction::toggled, this, [this](bool on) {
        if (!on) {
            MapLoader->Cancel();
            if (TileLoader) TileLoader->Cancel();
            if (MapPictureIncomplete) MapPictureKey.reset();
        }
        RebuildPlot();
        RequestRedraw();
    });
    SkySnrItem = ImagePopupMenu->addAction("S/N Sky Layer");
    SkySnrItem->setObjectName("SkySnrItem");
    SkySnrItem->setCheckable(true);
    connect(SkySnrItem, &QAction::toggled, this, [this] { SatCheckBoxClick(); });
    MapSettingsItem =
        ImagePopupMenu->addAction("Map Settings...", this, [this] { emit MapSettingsRequested(); });
    OptionsItem = ImagePopupMenu->addAction("Options...", this, [this] { OptionsItemClick(); });
    // The plot image shows this menu. A context menu on the rest of the form opens the status
    // window instead, through contextMenuEvent.
    Image->PopupMenu = ImagePopupMenu;
}

void TVisualForm::BuildSatSystemPanel() {
    SatSystemPanel = new QWidget(this);
    SatSystemPanel->setObjectName("SatSystemPanel");
    SatSystemPanel->setGeometry(319, 262, 107, 51);
    // The panel starts disabled, so its system boxes cannot be clicked until something enables it.
    SatSystemPanel->setEnabled(false);
    // Two columns of boxes, in the order of the systems' table.
    GPSCheckBox = SystemCheckBox("GPSCheckBox", "GPS", 0, 0);
    GLNCheckBox = SystemCheckBox("GLNCheckBox", "GLN", 54, 0);
    SBASCheckBox = SystemCheckBox("SBASCheckBox", "SBAS", 0, 17);
    GLLCheckBox = SystemCheckBox("GLLCheckBox", "GLL", 54, 17);
    BDSCheckBox = SystemCheckBox("BDSCheckBox", "BDS", 0, 34);
}

QCheckBox* TVisualForm::SystemCheckBox(const char* name, const char* caption, int x, int y) {
    auto* box = new QCheckBox(caption, SatSystemPanel);
    box->setObjectName(name);
    box->setGeometry(x, y, 53, 17);
    // Every system starts ticked.
    box->setChecked(true);
    connect(box, &QCheckBox::clicked, this, [this] { SatCheckBoxClick(); });
    return box;
}

QLineEdit* TVisualForm::ReferenceEdit(const char* name, const char* caption, int y, int captionX,
                                      int editX, int width, const char* mask, const char* text) {
    auto* label = new QLabel(caption, this);
    label->move(captionX, y);
    label->adjustSize();
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    // Edits 13 pixels high without frame or margins, on rows 12 pixels apart.
    edit->setGeometry(editX, y, width, 13);
    edit->setFrame(false);
    edit->setTextMargins(0, 0, 0, 0);
    QFont bold = font();
    bold.setBold(true);
    edit->setFont(bold);
    edit->setInputMask(QString::fromUtf8(mask));
    // The text is set after the mask, so it is fitted to the mask's places.
    edit->setText(QString::fromUtf8(text));
    return edit;
}

QLabel* TVisualForm::ValueLabel(const char* name, const char* caption, int y) {
    auto* label = new QLabel(caption, this);
    label->move(316, y);
    label->adjustSize();
    auto* value = new QLabel("0.000 m", this);
    value->setObjectName(name);
    QFont bold = font();
    bold.setBold(true);
    value->setFont(bold);
    // Right-aligned to x 424 beside the captions, wide enough for offsets of kilometres.
    value->setGeometry(352, y, 72, 13);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return value;
}

QToolButton* TVisualForm::SpeedButton(const char* name, const char* hint, int x, int glyph) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setGeometry(x, 104, 23, 22);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    // The glyph travels as an int and is cast back. Callers pass int(ButtonGlyph::...) values
    // only.
    button->setIcon(SpeedButtonGlyph(static_cast<ButtonGlyph>(glyph)));
    button->setIconSize(QSize(16, 16));
    return button;
}

void TVisualForm::SetFontColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    // Returns early when the colour already matches, so the change handlers, which set a colour on
    // every keystroke, do not reset the palette each time.
    if (palette.color(QPalette::Text) == colour) return;
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Settings and showing.

void TVisualForm::ApplySettings(const Settings& s) {
    Reference = {s.RefLatitude, s.RefLongitude, s.RefHeight};
    HasReference = s.HasReference;
    StoredR = s.StoredR;
    // setChecked emits toggled only when the state changes, so a map setting that differs runs the
    // map item's handler, with its rebuild and redraw.
    MapTypeItem->setChecked(s.MapBackground);
    SkySnrItem->setChecked(s.SkySnrLayer);
    ApplyMapSettings(s);
}

void TVisualForm::ApplyMapSettings(const Settings& s) {
    MapLoader->SetHost(s.StaticMapHost);
    // A map background of other settings must not stay.
    MapPicture = QImage();
    // When hidden, the next show runs FormShow anyway. When shown, the plot is rebuilt at once
    // without the old map picture.
    if (isVisible()) FormShow();
}

void TVisualForm::StoreSettings(Settings& s) const {
    s.RefLatitude = Reference.RefLatitude;
    s.RefLongitude = Reference.RefLongitude;
    s.RefHeight = Reference.RefHeight;
    s.HasReference = HasReference;
    s.StoredR = StoredR;
    // The host is read back from the loader, where ApplyMapSettings put it.
    s.StaticMapHost = MapLoader->GetHost();
    s.MapBackground = MapTypeItem->isChecked();
    s.SkySnrLayer = SkySnrItem->isChecked();
}

void TVisualForm::showEvent(QShowEvent* event) {
    TFrameForm::showEvent(event);
    // The window system showing it again (restored from minimised) finds the picture intact.
    if (!event->spontaneous()) FormShow();
}

void TVisualForm::FormShow() {
    // The stored zoom is clamped into range on its way into RPosition.
    SetPosition(StoredR);
    ShowReference();
    // The stored points come back onto the fresh picture: it is never left empty while the
    // point base holds some.
    RebuildPlot();
    RequestRedraw();
}

void TVisualForm::SetPosition(int position) {
    // Example: RPosition 1 and a right-arrow click give -1, clamped to 0.
    RPosition = std::clamp(position, 0, kPlotMaxZoom);
}

// Reference point.

std::string TVisualForm::EditText(const QLineEdit* edit) {
    QString text = edit->displayText();
    // The mask's blank places are shown as "_". They become spaces before parsing.
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    return text.toStdString();
}

void TVisualForm::ShowReference() {
    // Each edit that changes re-reads the reference from what it shows.
    LatEdit->setText(QString::fromStdString(ReferenceLatitudeText(Reference.RefLatitude)));
    LonEdit->setText(QString::fromStdString(ReferenceLongitudeText(Reference.RefLongitude)));
    AltEdit->setText(QString::fromStdString(ReferenceHeightText(Reference.RefHeight)));
}

void TVisualForm::LatEditChange() {
    // Black first, so a text that parses again loses the red of an earlier bad one.
    SetFontColour(LatEdit, Qt::black);
    const std::optional<double> latitude = ParseReferenceLatitude(EditText(LatEdit));
    if (!latitude) {
        SetFontColour(LatEdit, Qt::red);
        return;
    }
    // A text that fails to parse leaves the last good latitude in Reference and rebuilds nothing.
    Reference.RefLatitude = *latitude;
    ReferenceChanged();
}

void TVisualForm::LonEditChange() {
    SetFontColour(LonEdit, Qt::black);
    const std::optional<double> longitude = ParseReferenceLongitude(EditText(LonEdit));
    if (!longitude) {
        SetFontColour(LonEdit, Qt::red);
        return;
    }
    Reference.RefLongitude = *longitude;
    ReferenceChanged();
}

void TVisualForm::AltEditChange() {
    Reference.RefHeight = ParseReferenceHeight(EditText(AltEdit));
}

void TVisualForm::ReferenceChanged() {
    RebuildPlot();
    RequestRedraw();
}

void TVisualForm::SetCurrentButtonClick() {
    const PlotState& current = Owner.Pipe.Plot();
    // Only an accepted solution is a place; before one there is nothing to take.
    if (!current.HasPosition) return;
    Reference = {current.Latitude, current.Longitude, current.Height};
    HasReference = true;
    ShowReference();
    ReferenceChanged();
}

void TVisualForm::SetStatisticButtonClick() {
    const SolutionStatistic& stat = Owner.Pipe.SolutionStats();
    // Without a mean the reference and the edits stay as they are.
    if (!stat.HasMean) return;
    Reference = {stat.MeanLat, stat.MeanLon, stat.MeanHeight};
    HasReference = true;
    ShowReference();
    ReferenceChanged();
}

void TVisualForm::ImageMouseDown(QPoint at) {
    ClickX = at.x();
    ClickY = at.y();
}

void TVisualForm::ImageDblClick() {
    // ClickX and ClickY come from the mouse-down that preceded the double click. Scale.SpanMetres
    // ties the plot's pixels to metres.
    Reference = MoveReferenceToPixel(Reference, ClickX, ClickY, Scale.SpanMetres);
    HasReference = true;
    ShowReference();
    ReferenceChanged();
}

// Zoom.

void TVisualForm::RUpDownClick(Arrow arrow) {
    // Example: RPosition 4 becomes 6 with the left arrow and 2 with the right arrow.
    SetPosition(RPosition + (arrow == Arrow::Left ? 2 : -2));
    ZoomChanged();
}

void TVisualForm::FormMouseWheel(int delta) {
    // Only every second call zooms. wheelEvent calls this once per whole notch, so here two
    // notches make one zoom level (the height strip, by contrast, steps on every notch). The
    // pace is how the plot has always zoomed and users know it: it stays.
    const bool act = WheelToggle;
    WheelToggle = !WheelToggle;
    if (!act) return;
    // A backward notch (negative delta) raises RPosition up to kPlotMaxZoom, and a forward notch
    // lowers it down to 0.
    if (delta < 0) {
        if (RPosition < kPlotMaxZoom) SetPosition(RPosition + 1);
    } else if (RPosition > 0) {
        SetPosition(RPosition - 1);
    }
    // Runs on every acting call, even at a limit where RPosition did not move, and so rebuilds at
    // the same zoom.
    ZoomChanged();
}

void TVisualForm::wheelEvent(QWheelEvent* event) {
    // Fine-grained wheels and touch pads report fractions of a step: whole steps act.
    WheelRemainder += event->angleDelta().y();
    // Example: touch pad deltas of 40, 40 and 50 add to 130, so one step of 120 fires and 10
    // remains. A single delta of 360 gives three steps in one event.
    while (std::abs(WheelRemainder) >= kWheelNotch) {
        const int step = WheelRemainder > 0 ? kWheelNotch : -kWheelNotch;
        WheelRemainder -= step;
        // Each step passes a full notch, positive or negative, to FormMouseWheel.
        FormMouseWheel(step);
    }
    event->accept();
}

void TVisualForm::ZoomChanged() {
    // The new zoom becomes the stored setting at once, so it is saved with the other settings and
    // used by the interactive map.
    StoredR = RPosition;
    RebuildPlot();
    RequestRedraw();
}

// Commands.

void TVisualForm::ClearButtonClick() {
    // The picture is rebuilt and the pipe's plot points are cleared. No redraw is requested here.
    RebuildPlot();
    Owner.Pipe.ClearPlotPoints();
}

void TVisualForm::MapTypeItemClick() {
    // toggle emits toggled, so the handler set in BuildImagePopupMenu does the work.
    MapTypeItem->toggle();
}

void TVisualForm::OptionsItemClick() {
    TOptionsForm* options = Owner.OptionsForm.get();
    if (!options) return;
    // Centres the options window over the plot image: the form's position, plus the image's
    // offset, plus half the image size, less half the options window's size.
    options->move(x() + Image->x() + Image->width() / 2 - options->width() / 2,
                  y() + Image->y() + Image->height() / 2 - options->height() / 2);
    options->ShowModal();
}

void TVisualForm::contextMenuEvent(QContextMenuEvent* event) {
    // A right-click on the form beside the plot shows and raises the status window.
    FormContextPopup();
    event->accept();
}

void TVisualForm::FormContextPopup() {
    if (!Owner.StatusForm) return;
    Owner.StatusForm->show();
    Owner.StatusForm->raise();
}

void TVisualForm::MapCheckBoxClick() {
    QWidget* map = Owner.MapForm.get();
    if (!map) return;
    if (!MapCheckBox->isChecked()) {
        map->hide();
        return;
    }
    // Docked on the right of the plot, looking at the plot's reference at the plot's zoom; where
    // that is past the screen's edge, as far right as the screen allows.
    map->move(ReachablePlace({x() + width(), y()}, map->size()));
    // Shown after being placed, so it appears where it was put.
    map->show();
    // The map gets the reference in degrees, converted from the radians Reference keeps, and the
    // stored zoom.
    if (OnMapCenter)
        OnMapCenter(Reference.RefLatitude * kRadToDeg, Reference.RefLongitude * kRadToDeg, StoredR);
}

// Point base.

const PointBase& TVisualForm::Points() const {
    // The same point base that the PointRedraw was built on.
    return Owner.Pipe.PlotPointBase();
}

void TVisualForm::RequestRedraw() {
    // Every rebuild path asks for a redraw through PointRedraw, which can pause a playback for the
    // pass and restore it afterwards.
    Redraw->RequestRedraw();
}

} // namespace veltrano
