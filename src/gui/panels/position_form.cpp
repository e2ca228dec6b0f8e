// Position panel: layout in three rows of four columns, and the labels set from core texts.
#include "position_form.h"

namespace veltrano {

namespace {

QColor ToColour(TextColour colour) {
    switch (colour) {
    case TextColour::Black:
        return Qt::black;
    case TextColour::Red:
        return QColor(255, 0, 0);
    case TextColour::Green:
        return QColor(0, 159, 0);
    case TextColour::Orange:
        return QColor(255, 127, 0);
    }
    return Qt::black;
}

struct Column {
    int CaptionX;
    int ValueX;
    int ValueWidth;
};

constexpr Column kColumns[4] = {{6, 20, 100}, {110, 150, 44}, {196, 244, 64}, {310, 350, 68}};
constexpr int kRowY[3] = {19, 32, 45};
constexpr int kRowHeight = 13;

} // namespace

TPositionForm::TPositionForm(Veltrano& owner)
    : TFrameForm(owner, "PositionForm", "POSITION", QSize(421, 60), Kind::Docked) {
    struct Cell {
        const char* Caption;
        const char* Name;
        const char* Initial;
        QLabel** Field;
    };
    const Cell cells[4][3] = {
        {{"B:", "LatLabel", "00°00.000000N", &LatLabel},
         {"L:", "LonLabel", "000°00.000000E", &LonLabel},
         {"H:", "AltLabel", "+0000.000", &AltLabel}},
        {{"rms2D:", "rms2DLabel", "0.000", &rms2DLabel},
         {"HDOP:", "HDOPLabel", "0.0", &HDOPLabel},
         {"VDOP:", "VDOPLabel", "0.0", &VDOPLabel}},
        {{"Speed:", "SpeedLabel", "000.0 km/h", &SpeedLabel},
         {"Course:", "CourseLabel", "000.0 °", &CourseLabel},
         {"Diff Age:", "DiffAgeLabel", "---", &DiffAgeLabel}},
        {{"UTC:", "UTCLabel", "00:00:00.00", &UTCLabel},
         {"Date:", "DateLabel", "---.---.---", &DateLabel},
         {"Status:", "StatusLabel", "OLD", &StatusLabel}},
    };
    QFont bold = font();
    bold.setBold(true);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            const Cell& cell = cells[c][r];
            auto* caption = new QLabel(QString::fromUtf8(cell.Caption), this);
            caption->setGeometry(kColumns[c].CaptionX, kRowY[r],
                                 kColumns[c].ValueX - kColumns[c].CaptionX, kRowHeight);
            auto* value = new QLabel(QString::fromUtf8(cell.Initial), this);
            value->setObjectName(cell.Name);
            value->setFont(bold);
            value->setGeometry(kColumns[c].ValueX, kRowY[r], kColumns[c].ValueWidth, kRowHeight);
            *cell.Field = value;
        }
    }
    Put(StatusLabel, {"OLD", TextColour::Red, true});
}

void TPositionForm::Put(QLabel* label, const LabelText& text) {
    if (!text.Set) return;
    const QString caption = QString::fromStdString(text.Text);
    if (label->text() != caption) label->setText(caption);
    const QColor colour = ToColour(text.Colour);
    if (label->palette().color(QPalette::WindowText) != colour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
}

void TPositionForm::Apply(const PositionTexts& t) {
    Put(LatLabel, t.Lat);
    Put(LonLabel, t.Lon);
    Put(AltLabel, t.Alt);
    Put(rms2DLabel, t.Rms2D);
    Put(HDOPLabel, t.Hdop);
    Put(VDOPLabel, t.Vdop);
    Put(SpeedLabel, t.Speed);
    Put(CourseLabel, t.Course);
    Put(UTCLabel, t.Utc);
    Put(DateLabel, t.Date);
    Put(StatusLabel, t.Status);
    Put(DiffAgeLabel, t.DiffAge);
    if (t.Alarm && OnAlarm) OnAlarm();
}

void TPositionForm::ShowBinrSolution(const BinrDecoder& d) {
    Apply(BinrPositionTexts(d));
}

void TPositionForm::ShowBinr2Solution(const Binr2Decoder& d) {
    Apply(Binr2PositionTexts(d));
}

void TPositionForm::ShowNmeaSolution(const NmeaReader& r, bool obsChecked) {
    Apply(NmeaPositionTexts(r, obsChecked));
}

void TPositionForm::ShowBssDiffAge(const NmeaReader& r) {
    Put(DiffAgeLabel, BssDiffAgeText(r));
}

void TPositionForm::ShowDiffAge(float seconds) {
    Put(DiffAgeLabel, DiffAgeText(seconds));
}

} // namespace veltrano
