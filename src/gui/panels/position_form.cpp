// Position panel: layout in three rows of four columns, and the labels set from core texts.
#include "position_form.h"

#include <utility>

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

// Each label with the text of PositionTexts it shows.
constexpr std::pair<QLabel * TPositionForm::*, LabelText PositionTexts::*> kLabelTexts[] = {
    {&TPositionForm::LatLabel, &PositionTexts::Lat},
    {&TPositionForm::LonLabel, &PositionTexts::Lon},
    {&TPositionForm::AltLabel, &PositionTexts::Alt},
    {&TPositionForm::rms2DLabel, &PositionTexts::Rms2D},
    {&TPositionForm::HDOPLabel, &PositionTexts::Hdop},
    {&TPositionForm::VDOPLabel, &PositionTexts::Vdop},
    {&TPositionForm::SpeedLabel, &PositionTexts::Speed},
    {&TPositionForm::CourseLabel, &PositionTexts::Course},
    {&TPositionForm::UTCLabel, &PositionTexts::Utc},
    {&TPositionForm::DateLabel, &PositionTexts::Date},
    {&TPositionForm::StatusLabel, &PositionTexts::Status},
    {&TPositionForm::DiffAgeLabel, &PositionTexts::DiffAge},
};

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
    PendingTimer = new QTimer(this);
    PendingTimer->setSingleShot(true);
    PendingTimer->setInterval(kPendingMs);
    connect(PendingTimer, &QTimer::timeout, this, [this] { ShowPending(); });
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
    for (const auto& [label, text] : kLabelTexts)
        Put(this->*label, t.*text);
}

void TPositionForm::Show(const PositionTexts& t) {
    ShowPending();
    Apply(t);
    if (t.Alarm && OnAlarm) OnAlarm();
}

void TPositionForm::ShowBinrSolution(const BinrDecoder& d) {
    Show(BinrPositionTexts(d));
}

void TPositionForm::ShowBinr2Solution(const Binr2Decoder& d) {
    Show(Binr2PositionTexts(d));
}

void TPositionForm::ShowNmeaSolution(const NmeaReader& r, bool obsChecked) {
    Show(NmeaPositionTexts(r, obsChecked));
}

void TPositionForm::ShowBssDiffAge(const NmeaReader& r) {
    ShowPending();
    Put(DiffAgeLabel, BssDiffAgeText(r));
}

void TPositionForm::ShowDiffAge(float seconds) {
    ShowPending();
    Put(DiffAgeLabel, DiffAgeText(seconds));
}

void TPositionForm::StartPending(Pending kind) {
    if (PendingKind != kind) ShowPending();
    PendingKind = kind;
    if (!PendingTimer->isActive()) PendingTimer->start();
}

void TPositionForm::DeferBinrSolution(const BinrDecoder& d) {
    StartPending(Pending::Binr);
    if (PendingBinr) {
        *PendingBinr = d;
    } else {
        PendingBinr = std::make_unique<BinrDecoder>(d);
    }
}

void TPositionForm::DeferBinr2Solution(const Binr2Decoder& d) {
    StartPending(Pending::Binr2);
    if (PendingBinr2) {
        *PendingBinr2 = d;
    } else {
        PendingBinr2 = std::make_unique<Binr2Decoder>(d);
    }
}

void TPositionForm::DeferNmeaSolution(const NmeaReader& r, bool obsChecked) {
    StartPending(Pending::Nmea);
    PositionTexts t = NmeaPositionTexts(r, obsChecked);
    // A label keeps the text of the last solution that set it.
    for (const auto& [label, text] : kLabelTexts) {
        if ((t.*text).Set) PendingNmea.*text = std::move(t.*text);
    }
    if (t.Alarm && OnAlarm) OnAlarm();
}

void TPositionForm::DeferBssDiffAge(const NmeaReader& r) {
    StartPending(Pending::Nmea);
    PendingNmea.DiffAge = BssDiffAgeText(r);
}

void TPositionForm::ShowPending() {
    const Pending kind = PendingKind;
    if (kind == Pending::None) return;
    PendingKind = Pending::None;
    PendingTimer->stop();
    switch (kind) {
    case Pending::Binr:
        Apply(BinrPositionTexts(*PendingBinr));
        break;
    case Pending::Binr2:
        Apply(Binr2PositionTexts(*PendingBinr2));
        break;
    case Pending::Nmea:
        Apply(PendingNmea);
        PendingNmea = PositionTexts{};
        break;
    case Pending::None:
        break;
    }
}

} // namespace veltrano
