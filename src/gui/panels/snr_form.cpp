// TSNRForm: layout, the popup menu and the redraw of the off-screen picture.
#include "gui/panels/snr_form.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>
#include <optional>

#include "core/app/settings.h"
#include "gui/common/rgb_colour.h"

namespace veltrano {

namespace {

constexpr QRect kImageRect(32, 24, 816, 65);

// Pixel height of a point size on the 96-dpi canvas the layout was made for, so the picture
// looks the same whatever the screen.
int CanvasPixels(const QFont& font) {
    if (font.pointSizeF() > 0) return qRound(font.pointSizeF() * 96 / 72);
    return font.pixelSize();
}

void FillRect(QPainter& p, const SnrRect& r, const QColor& colour) {
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    p.fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), colour);
}

// Text with the top left of its cell at X, Y, on an optional background the size of the cell.
void PaintText(QPainter& p, const SnrText& t, const QFont& font, std::optional<QColor> background) {
    const QString text = QString::fromStdString(t.Text);
    const QFontMetrics metrics(font);
    if (background)
        p.fillRect(QRect(t.X, t.Y, metrics.horizontalAdvance(text), metrics.height()), *background);
    p.setFont(font);
    p.setPen(ToQColor(t.Colour));
    p.drawText(t.X, t.Y + metrics.ascent(), text);
}

} // namespace

TSNRForm::TSNRForm(Veltrano& owner)
    : TFrameForm(owner, "SNRForm", "SIGNAL-NOISE RATIO", QSize(854, 94), Kind::Docked) {
    SNRImage = new QLabel(this);
    SNRImage->setObjectName("SNRImage");
    SNRImage->setGeometry(kImageRect);
    Label1 = new QLabel("40 dB", this);
    Label1->setObjectName("Label1");
    Label1->move(4, 29);
    Label1->adjustSize();
    Label2 = new QLabel("20 dB", this);
    Label2->setObjectName("Label2");
    Label2->move(4, 55);
    Label2->adjustSize();

    SNRPopupMenu = new QMenu(this);
    SNRPopupMenu->setObjectName("SNRPopupMenu");
    AllSatItem = SNRPopupMenu->addAction("All Satellites");
    AllSatItem->setObjectName("AllSatItem");
    AllSatItem->setCheckable(true);
    AllSatItem->setChecked(true);
    // The action turns its own mark over before it reports the click.
    connect(AllSatItem, &QAction::triggered, this,
            [this](bool checked) { StoredAllSat = checked; });

    CanvasFont = font();
    CanvasFont.setPixelSize(CanvasPixels(font()));
    CanvasFont.setStyleStrategy(QFont::NoAntialias);
    ArialFont = QFont("Liberation Sans");
    ArialFont.setPixelSize(CanvasFont.pixelSize());
    ArialFont.setBold(true);
    ArialFont.setStyleStrategy(QFont::NoAntialias);

    SnrBitmap = QImage(kImageRect.size(), QImage::Format_RGB32);
    DrawScale(Compute({}, false));
    ShowBitmap();
}

void TSNRForm::ApplySettings(const Settings& settings) {
    StoredAllSat = settings.StoredAllSat;
}

void TSNRForm::StoreSettings(Settings& settings) const {
    settings.StoredAllSat = StoredAllSat;
}

void TSNRForm::FormShow() {
    ClearSnrPanel();
}

void TSNRForm::showEvent(QShowEvent* event) {
    TFrameForm::showEvent(event);
    // A window restored by the system was not shown by the program.
    if (!event->spontaneous()) FormShow();
}

void TSNRForm::contextMenuEvent(QContextMenuEvent* event) {
    SNRPopupMenu->popup(event->globalPos());
}

SnrColumns TSNRForm::Compute(std::span<const SatelliteEntry> live, bool all) const {
    return ComputeSnrColumns(live, all, SnrBitmap.width(), SnrBitmap.height());
}

void TSNRForm::DrawScale(const SnrColumns& drawing) {
    SnrBitmap.fill(palette().color(QPalette::Button));
    QPainter p(&SnrBitmap);
    for (const SnrRect& line : drawing.ScaleLines)
        FillRect(p, line, Qt::black);
}

void TSNRForm::ShowBitmap() {
    SNRImage->setPixmap(QPixmap::fromImage(SnrBitmap));
}

void TSNRForm::ClearSnrPanel() {
    DrawScale(Compute({}, false));
    ShowBitmap();
    AllSatItem->setChecked(StoredAllSat);
}

void TSNRForm::RedrawSnr(const SatelliteEntry* entries, int liveCount) {
    RedrawSnr(std::span<const SatelliteEntry>(entries, entries ? std::max(liveCount, 0) : 0));
}

void TSNRForm::RedrawSnr(std::span<const SatelliteEntry> live) {
    AllSatItem->setChecked(StoredAllSat);
    const SnrColumns drawing = Compute(live, AllSatItem->isChecked());
    DrawScale(drawing);
    const QColor face = palette().color(QPalette::Button);
    QFont bold = CanvasFont;
    bold.setBold(true);
    QPainter p(&SnrBitmap);
    // Column by column: a value text may reach into the next column, whose bars then cover it.
    for (const SnrColumn& column : drawing.Columns) {
        const QColor colour = ToQColor(column.Colour);
        for (const SnrRect& bar : column.Bars)
            FillRect(p, bar, colour);
        for (const SnrText& text : column.Texts) {
            switch (text.Kind) {
            case SnrTextKind::Value:
                PaintText(p, text, CanvasFont, colour);
                break;
            case SnrTextKind::SecondValue:
                PaintText(p, text, CanvasFont, std::nullopt);
                break;
            case SnrTextKind::Label:
                PaintText(p, text, text.Arial ? ArialFont : bold, face);
                break;
            }
        }
    }
    p.end();
    ShowBitmap();
}

void TSNRForm::AllSatItemClick() {
    AllSatItem->trigger();
}

} // namespace veltrano
