// TGlWidget: value labels, the two display modes, the opening rules and the drawing surface.
#include "gui/attitude/gl_widget.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>

#include "core/attitude/attitude_display.h"
#include "gui/app/veltrano.h"
#include "gui/attitude/attitude_view.h"
#include "gui/common/rgb_colour.h"
#include "gui/panels/dialog_helpers.h"

namespace veltrano {

namespace {

constexpr int kCaptionX = 512;
constexpr int kValueRight = 612; // right edge of the value labels
constexpr int kValueWidth = 60;
constexpr int kRowHeight = 15;

void SetText(QLabel* label, const std::string& text) {
    const QString caption = QString::fromStdString(text);
    if (label->text() != caption) label->setText(caption);
}

} // namespace

TGlWidget::TGlWidget(Veltrano& owner)
    : TFrameForm(owner, "GlWidget", "IMU data", QSize(618, 251), Kind::Tool),
      ProbeDrawing(ProbePlatform) {
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel1->setGeometry(0, 1, 500, 250);

    QFont bold = font();
    bold.setBold(true);
    const auto caption = [this](const char* name, const char* text, int y, bool isBold) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        if (isBold) {
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
        }
        // Across the value column too: "heading:" and the section captions need the room, and
        // the value labels over them are transparent.
        label->setGeometry(kCaptionX, y, kValueRight - kCaptionX, kRowHeight);
        return label;
    };
    const auto value = [this, &bold](const char* name, int y) {
        auto* label = new QLabel("0.0", this);
        label->setObjectName(name);
        label->setFont(bold);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(kValueRight - kValueWidth, y, kValueWidth, kRowHeight);
        return label;
    };
    Label15 = caption("Label15", "Orientation", 8, true);
    Label_yaw = caption("Label_yaw", "yaw", 27, false);
    yaw = value("yaw", 27);
    Label_pitch = caption("Label_pitch", "pitch", 46, false);
    pitch = value("pitch", 46);
    Label_roll = caption("Label_roll", "roll:", 65, false);
    roll = value("roll", 65);
    Label_Acceleration = caption("Label_Acceleration", "Acceleration", 84, true);
    Label_ax = caption("Label_ax", "x:", 103, false);
    accm_x = value("accm_x", 103);
    Label_ay = caption("Label_ay", "y:", 122, false);
    accm_y = value("accm_y", 122);
    Label_az = caption("Label_az", "z:", 141, false);
    accm_z = value("accm_z", 141);

    GroupBoxData = new QGroupBox("  Visualization for: ", this);
    GroupBoxData->setObjectName("GroupBoxData");
    GroupBoxData->setGeometry(507, 187, 105, 59);
    RadioButton_IMU = new QRadioButton("IMU-data", GroupBoxData);
    RadioButton_IMU->setObjectName("RadioButton_IMU");
    RadioButton_IMU->setGeometry(11, 16, 90, 17);
    RadioButton_IMU->setChecked(true);
    RadioButton_Heading = new QRadioButton("Heading-data", GroupBoxData);
    RadioButton_Heading->setObjectName("RadioButton_Heading");
    RadioButton_Heading->setGeometry(11, 33, 90, 17);
    // A button runs its handler when it becomes checked, by the user or by the dispatchers.
    connect(RadioButton_IMU, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) RadioButton_IMUClick();
    });
    connect(RadioButton_Heading, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) RadioButton_HeadingClick();
    });

    // Holds the inertial unit's extra sentence for diagnosis; never shown.
    Memo_XV = new QPlainTextEdit(this);
    Memo_XV->setObjectName("Memo_XV");
    Memo_XV->setGeometry(376, 10, 113, 233);
    QFont memoFont("Liberation Sans");
    memoFont.setPointSize(10);
    Memo_XV->setFont(memoFont);
    QTextOption right = Memo_XV->document()->defaultTextOption();
    right.setAlignment(Qt::AlignRight);
    Memo_XV->document()->setDefaultTextOption(right);
    Memo_XV->hide();
}

TGlWidget::~TGlWidget() = default;

TGlWidget::DrawingSupport TGlWidget::ProbePlatform() {
    // The offscreen platform has no windows to draw into; an OpenGL widget would fail there.
    if (QGuiApplication::platformName() == "offscreen") return DrawingSupport::Headless;
    QOpenGLContext context;
    context.setFormat(AttitudeView::ViewFormat());
    if (!context.create() || context.isOpenGLES()) return DrawingSupport::Missing;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return DrawingSupport::Missing;
    context.doneCurrent();
    return DrawingSupport::OpenGl;
}

// Made at the first showing, not with the window, so that a run that never shows the window
// makes no OpenGL context. Returns false only when the drawing just failed; the window then
// closes for good. Opened again later (POSITION checked anew) it shows its values without the
// drawing.
bool TGlWidget::PrepareDrawing() {
    if (DrawingState != Drawing::Unprepared) return true;
    switch (ProbeDrawing ? ProbeDrawing() : DrawingSupport::Headless) {
    case DrawingSupport::OpenGl:
        ViewWidget = new AttitudeView(Model, Panel1);
        ViewWidget->setGeometry(0, 0, Panel1->width(), Panel1->height());
        ViewWidget->show();
        DrawingState = Drawing::Ready;
        return true;
    case DrawingSupport::Headless:
        DrawingState = Drawing::Headless;
        return true;
    case DrawingSupport::Missing:
        break;
    }
    DrawingState = Drawing::Failed;
    Tag = 2;
    ShowDrawingFailure();
    return false;
}

// Not modal: the dispatchers go on while the message is up.
void TGlWidget::ShowDrawingFailure() {
    auto* box =
        new QMessageBox(QMessageBox::NoIcon, "Error", "ChoosePixelFormat failed", QMessageBox::Ok);
    box->setObjectName("DrawingFailureBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void TGlWidget::showEvent(QShowEvent* event) {
    // A window brought back from the task bar stays where the user left it.
    if (!event->spontaneous() && Owner.MainWindow()) CentreOnWindow(*this, *Owner.MainWindow());
    TFrameForm::showEvent(event);
    if (!PrepareDrawing()) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    FormShow();
}

void TGlWidget::closeEvent(QCloseEvent* event) {
    // Only the user closes the window (or the window itself when it cannot draw); the main
    // window hides it.
    Tag = 2;
    TFrameForm::closeEvent(event);
}

void TGlWidget::FormShow() {
    Tag = 1;
}

void TGlWidget::Open(QRadioButton* radio) {
    if (!PrepareDrawing()) return;
    show();
    // The input that opens the window is already taken and shows next; the radio button's own
    // display would show it first and leave it as seen.
    const QSignalBlocker quiet(radio);
    radio->setChecked(true);
}

void TGlWidget::AttitudeSteps(int source) {
    AttitudeTaken(Owner.Pipe.RetakeAttitudeSentence(source), source == kAttitudeImu);
}

void TGlWidget::BinrHeadingSteps() {
    AttitudeTaken(Owner.Pipe.RetakeBinrHeading(), false);
}

void TGlWidget::AttitudeTaken(const AttitudeTake& take, bool inertial) {
    QRadioButton* radio = inertial ? RadioButton_IMU : RadioButton_Heading;
    if (Tag == 0) Open(radio);
    if (take.MemoFilled) {
        QStringList lines;
        for (const std::string& line : take.MemoLines)
            lines << QString::fromStdString(line);
        Memo_XV->setPlainText(lines.join('\n'));
    }
    if (take.Show && radio->isChecked()) ShowAttitude(take.Mode);
}

void TGlWidget::ShowAttitude(int mode) {
    if (Tag == 2) return;
    const Rgb pitchNow = ToRgb(pitch->palette().color(QPalette::WindowText));
    const AttitudeDisplay d = Owner.Pipe.ShowAttitude(mode, Model, pitchNow);
    setWindowTitle(QString::fromStdString(d.Caption));
    SetText(Label_yaw, d.YawCaption);
    SetText(yaw, d.Yaw);
    SetText(pitch, d.Pitch);
    SetText(roll, d.Roll);
    SetText(accm_x, d.AccelX);
    SetText(accm_y, d.AccelY);
    SetText(accm_z, d.AccelZ);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label_roll, Label_Acceleration, Label_ax, Label_ay,
                                         Label_az, roll, accm_x, accm_y, accm_z})
        w->setEnabled(d.InertialLabelsEnabled);
    const QColor colour = ToQColor(d.ValueColour);
    SetLabelColour(yaw, colour);
    SetLabelColour(pitch, colour);
    if (d.Inertial) SetLabelColour(roll, colour);
    if (ViewWidget) ViewWidget->update();
}

void TGlWidget::RadioButton_IMUClick() {
    ShowAttitude(0);
}

void TGlWidget::RadioButton_HeadingClick() {
    ShowAttitude(1);
}

} // namespace veltrano
