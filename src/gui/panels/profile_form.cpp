// TProfileForm: layout, scale step handlers and the scrolling off-screen picture.
#include "gui/panels/profile_form.h"

#include <QShowEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/app/settings.h"
#include "core/panels/height_profile.h"
#include "core/panels/height_series.h"
#include "core/panels/pixel_line.h"
#include "gui/app/veltrano.h"

namespace veltrano {

namespace {

constexpr QRect kImageRect(8, 21, 728, 65);
const QRgb kOlive = qRgb(128, 128, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

void PaintLine(QImage& image, PixelPoint from, PixelPoint to, QRgb colour) {
    for (const PixelPoint& p : LinePixels(from, to, image.width(), image.height()))
        image.setPixel(p.X, p.Y, colour);
}

QLabel* EdgeLabel(QWidget* parent, const char* name, const char* text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

TProfileForm::TProfileForm(Veltrano& owner)
    : TFrameForm(owner, "ProfileForm", "HEIGHT", QSize(854, 94), Kind::Docked) {
    AltImage = new QLabel(this);
    AltImage->setObjectName("AltImage");
    AltImage->setGeometry(kImageRect);
    PlusLabel = EdgeLabel(this, "PlusLabel", "+ 0 m", QPoint(740, 20));
    MinusLabel = EdgeLabel(this, "MinusLabel", "- 0 m", QPoint(744, 80));
    PlusCentreX = PlusLabel->geometry().center().x();
    MinusCentreX = MinusLabel->geometry().center().x();

    maxAltUpDown = new QWidget(this);
    maxAltUpDown->setObjectName("maxAltUpDown");
    maxAltUpDown->setGeometry(748, 40, 16, 33);
    maxAltUpButton = new QToolButton(maxAltUpDown);
    maxAltUpButton->setObjectName("maxAltUpButton");
    maxAltUpButton->setArrowType(Qt::UpArrow);
    maxAltUpButton->setGeometry(0, 0, 16, 16);
    maxAltDownButton = new QToolButton(maxAltUpDown);
    maxAltDownButton->setObjectName("maxAltDownButton");
    maxAltDownButton->setArrowType(Qt::DownArrow);
    maxAltDownButton->setGeometry(0, 16, 16, 17);
    connect(maxAltUpButton, &QToolButton::clicked, this, [this] { maxAltUpDownClick(Arrow::Up); });
    connect(maxAltDownButton, &QToolButton::clicked, this,
            [this] { maxAltUpDownClick(Arrow::Down); });

    ProfileBitmap = QImage(kImageRect.size(), QImage::Format_RGB32);
    Position = ClampHeightStep(StoredMaxAlt);
    Scale = HeightScaleAt(Position);
    DrawEmptyPicture();
    ShowBitmap();
}

void TProfileForm::showEvent(QShowEvent* event) {
    TFrameForm::showEvent(event);
    // A window restored by the system was not shown by the program.
    if (!event->spontaneous()) FormShow();
}

void TProfileForm::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A sideways turn is not a turn of the wheel the step follows.
    if (delta == 0) {
        event->ignore();
        return;
    }
    FormMouseWheel(delta);
    event->accept();
}

void TProfileForm::ApplySettings(const Settings& settings) {
    StoredMaxAlt = settings.StoredMaxAlt;
}

void TProfileForm::StoreSettings(Settings& settings) const {
    settings.StoredMaxAlt = StoredMaxAlt;
}

void TProfileForm::FormShow() {
    Position = ClampHeightStep(StoredMaxAlt);
    Scale = HeightScaleAt(Position);
    ClearProfile();
    // The trace starts with the next position: those taken while hidden are not drawn.
    SkipHeights();
}

void TProfileForm::SkipHeights() {
    const HeightSeries& series = Owner.Pipe.HeightStrip();
    HeightsDrawn = series.Count();
    WipesSeen = series.Wipes();
}

void TProfileForm::ShowHeights() {
    const HeightSeries& series = Owner.Pipe.HeightStrip();
    if (series.Wipes() != WipesSeen) {
        WipesSeen = series.Wipes();
        ClearProfile();
    }
    const std::vector<double> differences = series.DifferencesSince(HeightsDrawn);
    HeightsDrawn = series.Count();
    AddHeights(differences.data(), differences.size());
}

void TProfileForm::SetStep(int step) {
    Position = step;
    StoredMaxAlt = Position;
    Scale = HeightScaleAt(Position);
    ClearProfile();
}

void TProfileForm::maxAltUpDownClick(Arrow arrow) {
    SetStep(StepAfterArrow(Position, arrow == Arrow::Up));
}

void TProfileForm::FormMouseWheel(int delta) {
    SetStep(StepAfterWheel(Position, delta));
}

void TProfileForm::DrawEmptyPicture() {
    const int w = ProfileBitmap.width();
    ProfileBitmap.fill(kBlack);
    const auto rows = HeightGridRows(ProfileBitmap.height());
    for (int row : rows)
        PaintLine(ProfileBitmap, {0, row}, {w, row}, kOlive);
    // The first trace segment starts where the last grid line ended.
    PenPos = QPoint(w, rows.back());
}

void TProfileForm::ShowBitmap() {
    AltImage->setPixmap(QPixmap::fromImage(ProfileBitmap));
}

void TProfileForm::SetEdgeLabel(QLabel* label, const QString& text, int centreX) {
    label->setText(text);
    label->adjustSize();
    label->move(centreX - label->width() / 2, label->y());
}

void TProfileForm::ClearProfile() {
    DrawEmptyPicture();
    ShowBitmap();
    SetEdgeLabel(PlusLabel, QString::fromStdString(PlusEdgeText(Scale)), PlusCentreX);
    SetEdgeLabel(MinusLabel, QString::fromStdString(MinusEdgeText(Scale)), MinusCentreX);
}

void TProfileForm::AddHeight(double d) {
    AddHeights(&d, 1);
}

void TProfileForm::AddHeights(const double* heights, size_t count) {
    if (count == 0) return;
    const int w = ProfileBitmap.width();
    const int h = ProfileBitmap.height();
    // Height k of n moves left n - 1 - k more times after it is drawn; drawing it that far
    // left at once, after one scroll of n columns, paints the same pixels (a line's pixels
    // move with its end points, and what leaves the picture on the left is lost either way).
    const auto n = static_cast<int64_t>(count);
    const int scroll = static_cast<int>(std::min<int64_t>(n, w));
    for (int y = 0; y < h; ++y) {
        uchar* line = ProfileBitmap.scanLine(y);
        std::memmove(line, line + static_cast<size_t>(scroll) * sizeof(QRgb),
                     static_cast<size_t>(w - scroll) * sizeof(QRgb));
    }
    const auto far = [](int64_t x) { return static_cast<int>(std::max<int64_t>(x, -kFarPixel)); };
    const auto gridRows = HeightGridRows(h);
    // The pen in the coordinates after all n scrolls.
    PixelPoint pen{far(PenPos.x() - n), PenPos.y()};
    for (int64_t k = 0; k < n; ++k) {
        const int64_t column = w - 1 - (n - 1 - k);
        if (column >= 0) {
            const int x = static_cast<int>(column);
            // The whole column, down to the bottom row: a line ending on that row would leave
            // its last pixel, and a trace pixel there would then be dragged along the bottom.
            for (int y = 0; y < h; ++y)
                reinterpret_cast<QRgb*>(ProfileBitmap.scanLine(y))[x] = kBlack;
            // The grid goes on in the new column itself, under the trace drawn next; one
            // column further left it would cover trace pixels the last segment put there.
            for (int row : gridRows)
                if (row >= 0 && row < h)
                    reinterpret_cast<QRgb*>(ProfileBitmap.scanLine(row))[x] = kOlive;
        }
        if (const auto row = HeightTraceRow(heights[k], Scale, h)) {
            const PixelPoint end{far(column), *row};
            if (column >= 0 || pen.X >= 0) PaintLine(ProfileBitmap, pen, end, kWhite);
            pen = end;
        }
    }
    PenPos = QPoint(pen.X, pen.Y);
    ShowBitmap();
}

} // namespace veltrano
