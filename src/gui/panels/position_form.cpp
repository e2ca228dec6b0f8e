// Position panel: layout in three rows of four columns, and the labels set from core texts.
#include "gui/panels/position_form.h"

#include <utility>

#include "gui/app/veltrano.h"
#include "gui/panels/dialog_helpers.h"

namespace veltrano {

namespace {

// Any TextColour value not listed falls through the switch and shows as black.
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

// A caption spans CaptionX to ValueX and its value follows it. For example, column 1 has its
// caption from 110 to 150 and its value from 150 to 194.
constexpr Column kColumns[4] = {{6, 20, 100}, {110, 150, 44}, {196, 244, 64}, {310, 350, 68}};
// Rows are 13 pixels apart and 13 pixels high, so the rows touch without gaps.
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

// The cells are indexed by column and then row, so the twelve labels fill four columns of three
// rows. The constructor ends by showing the pipeline's current texts at once.
TPositionForm::TPositionForm(Veltrano& owner)
    : TFrameForm(owner, "PositionForm", "POSITION", QSize(421, 60), Kind::Docked) {
    struct Cell {
        const char* Caption;
        const char* Name;
        QLabel** Field;
    };
    const Cell cells[4][3] = {
        {{"B:", "LatLabel", &LatLabel},
         {"L:", "LonLabel", &LonLabel},
         {"H:", "AltLabel", &AltLabel}},
        {{"rms2D:", "rms2DLabel", &rms2DLabel},
         {"HDOP:", "HDOPLabel", &HDOPLabel},
         {"VDOP:", "VDOPLabel", &VDOPLabel}},
        {{"Speed:", "SpeedLabel", &SpeedLabel},
         {"Course:", "CourseLabel", &CourseLabel},
         {"Diff Age:", "DiffAgeLabel", &DiffAgeLabel}},
        {{"UTC:", "UTCLabel", &UTCLabel},
         {"Date:", "DateLabel", &DateLabel},
         {"Status:", "StatusLabel", &StatusLabel}},
    };
    // Only the values are bold; the captions keep the form's font.
    QFont bold = font();
    bold.setBold(true);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            const Cell& cell = cells[c][r];
            auto* caption = new QLabel(QString::fromUtf8(cell.Caption), this);
            caption->setGeometry(kColumns[c].CaptionX, kRowY[r],
                                 kColumns[c].ValueX - kColumns[c].CaptionX, kRowHeight);
            auto* value = new QLabel(this);
            value->setObjectName(cell.Name);
            value->setFont(bold);
            value->setGeometry(kColumns[c].ValueX, kRowY[r], kColumns[c].ValueWidth, kRowHeight);
            *cell.Field = value;
        }
    }
    // This single-shot timer is the pending flag: while it is active, a deferred change is waiting
    // to be shown.
    PendingTimer = new QTimer(this);
    PendingTimer->setSingleShot(true);
    PendingTimer->setInterval(kPendingMs);
    connect(PendingTimer, &QTimer::timeout, this, [this] { ShowPosition(); });
    ShowPosition();
}

// An unset text leaves the label as it was. The text is set only when it differs, so unchanged
// values cause no repaint.
void TPositionForm::Put(QLabel* label, const LabelText& text) {
    if (!text.Set) return;
    const QString caption = QString::fromStdString(text.Text);
    if (label->text() != caption) label->setText(caption);
    SetLabelColour(label, ToColour(text.Colour));
}

// Stopping the timer first means a direct call also settles a pending change, and HasPending is
// false afterwards.
void TPositionForm::ShowPosition() {
    PendingTimer->stop();
    const PositionTexts& t = Owner.Pipe.Position().Texts();
    // Goes through the member-pointer pairs, so a new label needs an entry in kLabelTexts to ever
    // be filled.
    for (const auto& [label, text] : kLabelTexts)
        Put(this->*label, t.*text);
}

// A running timer is not restarted, so a burst of deferred changes cannot push the update back.
// For example, changes at 0, 5 and 15 ms are shown together at 20 ms with the latest texts.
void TPositionForm::PositionChanged(bool deferred) {
    if (!deferred) {
        ShowPosition();
    } else if (!PendingTimer->isActive()) {
        PendingTimer->start();
    }
}

// Shows only when a change is waiting, so a paint without one does not rewrite the labels.
void TPositionForm::ShowPending() {
    if (HasPending()) ShowPosition();
}

} // namespace veltrano
