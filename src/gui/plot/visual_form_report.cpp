// The plot's report picture: the plot inverted for printing with a column of figures beside
// it, put on the clipboard or saved as a PNG file.
#include "gui/plot/visual_form.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>

#include "core/plot/plot_report.h"
#include "gui/app/veltrano.h"
#include "io/output_file.h"

namespace veltrano {

namespace {

// Light blues of the inverted logo that print badly; they become a light red.
constexpr QRgb kInvertedLogoA = qRgb(196, 255, 255);
constexpr QRgb kInvertedLogoB = qRgb(198, 255, 255);
constexpr QRgb kPrintable = qRgb(255, 197, 197);

std::string Caption(const QLabel* label) {
    return label ? label->text().toStdString() : std::string();
}

} // namespace

QImage TVisualForm::ReportImage() {
    const int cw = kReportWidth;
    const int w = kPlotSize;
    const int h = kPlotSize;
    ClipboardBitmap = QImage(cw, h, QImage::Format_RGB32);
    ClipboardBitmap.fill(Qt::white);
    QPainter p(&ClipboardBitmap);
    p.drawImage(0, 0, PlotBitmap);
    p.end();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(ClipboardBitmap.scanLine(y));
        for (int x = 0; x < w; ++x) {
            QRgb c = qRgb(255 - qRed(row[x]), 255 - qGreen(row[x]), 255 - qBlue(row[x]));
            if (x < w / 2 && y < h / 2 && (c == kInvertedLogoA || c == kInvertedLogoB))
                c = kPrintable;
            row[x] = c;
        }
    }

    // The run's device, file and title belong to the main window; the panels' values come
    // from the pipeline they show.
    const StatisticTexts& statistic = Owner.Pipe.SolutionStats().Texts();
    PlotReportCaptions c;
    c.Device = Owner.Run->DeviceText();
    c.Date = Owner.Pipe.Position().Texts().Date.Text;
    c.Freq = statistic.Freq;
    c.N = statistic.N;
    c.Nall = statistic.Nall;
    c.Nanom = statistic.Nanom;
    c.Rms2D = statistic.Rms2D;
    c.RmsH = statistic.RmsH;
    c.RmsV = statistic.RmsV;
    c.RmsVertSpeed = Owner.Pipe.SolutionStats().RmsVertSpeed;
    c.Latitude = LatEdit->displayText().toStdString();
    c.Longitude = LonEdit->displayText().toStdString();
    c.Height = AltEdit->displayText().toStdString();
    c.DMb = Caption(dMbLabel);
    c.DMl = Caption(dMlLabel);
    c.DMh = Caption(dMhLabel);

    p.begin(&ClipboardBitmap);
    p.setFont(PlotFont());
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    p.setPen(QColor(0, 128, 0));
    TextAt(p, w / 2 - 40, 0, ProgramTitle() + QString::fromUtf8("\u00AE"));
    p.setPen(Qt::black);
    for (const PlotReportLine& line : PlotReportLines(c))
        TextAt(p, cw - 110, line.Y, QString::fromStdString(line.Text));
    TextAt(p, cw - 175, 280, QString::fromStdString(Owner.Run->Use.FileName));
    p.end();
    return ClipboardBitmap;
}

void TVisualForm::CopyButtonClick() {
    QGuiApplication::clipboard()->setImage(ReportImage());
}

void TVisualForm::SaveReportItemClick() {
    const QString file = AskReportFile
                             ? AskReportFile()
                             : QFileDialog::getSaveFileName(this, "Save plot picture", "report.png",
                                                            "PNG images (*.png)");
    if (file.isEmpty()) return;
    // Encoded first and put in place whole, so a failed save leaves an older picture as it was.
    QByteArray png;
    QBuffer buffer(&png);
    std::string error;
    if (!buffer.open(QIODevice::WriteOnly) || !ReportImage().save(&buffer, "PNG") ||
        !ReplaceFileContents(QFile::encodeName(file).toStdString(),
                             std::string_view(png.constData(), static_cast<size_t>(png.size())),
                             error)) {
        QMessageBox::warning(this, "VELTRANO", QString("Could not write %1").arg(file));
    }
}

} // namespace veltrano
