// Statistic panel: layout in four columns of three rows, the filter controls writing into the
// core statistic, and the labels set from its texts.
#include "gui/panels/statistic_form.h"

#include <algorithm>
#include <string>
#include <utility>

#include "gui/app/veltrano.h"

namespace veltrano {

namespace {

// Height of every caption and value label.
constexpr int kRowHeight = 13;

// Each label with the text it shows.
constexpr std::pair<QLabel * TStatisticForm::*, std::string StatisticTexts::*> kLabelTexts[] = {
    {&TStatisticForm::LatLabel, &StatisticTexts::Lat},
    {&TStatisticForm::LonLabel, &StatisticTexts::Lon},
    {&TStatisticForm::AltLabel, &StatisticTexts::Alt},
    {&TStatisticForm::rms2DLabel, &StatisticTexts::Rms2D},
    {&TStatisticForm::rmsHLabel, &StatisticTexts::RmsH},
    {&TStatisticForm::rmsVLabel, &StatisticTexts::RmsV},
    {&TStatisticForm::NLabel, &StatisticTexts::N},
    {&TStatisticForm::NallLabel, &StatisticTexts::Nall},
    {&TStatisticForm::NanomLabel, &StatisticTexts::Nanom},
    {&TStatisticForm::freqLabel, &StatisticTexts::Freq},
};

// A right-aligned value keeps its right edge and grows to the left when its text needs more
// room, over its caption if need be, so that no digit is ever cut off.
void PutRightAligned(QLabel* label, const std::string& text) {
    // Unchanged text returns before any resize.
    const QString caption = QString::fromStdString(text);
    if (label->text() == caption) return;
    label->setText(caption);
    const QRect at = label->geometry();
    const int needed = label->fontMetrics().horizontalAdvance(caption);
    // The label only grows, never shrinks. Example: x 169, width 30, text needing 42 gives x 157,
    // width 42, and the right edge stays at 198.
    if (needed > at.width()) {
        label->setGeometry(at.right() + 1 - needed, at.y(), needed, at.height());
    }
}

} // namespace

// Each value label reaches from the end of its caption, or from ValueX if that is further left, to
// the right edge that the bold Initial text sets.
TStatisticForm::TStatisticForm(Veltrano& owner)
    : TFrameForm(owner, "StatisticForm", "STATISTIC", QSize(421, 60), Kind::Docked) {
    // Initial is measured in bold, the face of the values, to find the right edge of the value.
    struct Cell {
        const char* Caption;
        int CaptionX;
        const char* Name;
        const char* Initial; // also sets the right edge
        int ValueX;
        int Y;
        QLabel** Field;
    };
    const Cell cells[] = {
        {"B:", 4, "LatLabel", "00°00.000000N", 23, 20, &LatLabel},
        {"L:", 4, "LonLabel", "000°00.000000E", 16, 32, &LonLabel},
        {"H:", 4, "AltLabel", "+0000.000", 20, 44, &AltLabel},
        {"rms2D:", 117, "rms2DLabel", "0.000", 169, 20, &rms2DLabel},
        {"rmsH:", 117, "rmsHLabel", "0.000", 169, 32, &rmsHLabel},
        {"rmsV:", 117, "rmsVLabel", "0.000", 169, 44, &rmsVLabel},
        {"N:", 208, "NLabel", "0", 272, 20, &NLabel},
        {"Nall:", 208, "NallLabel", "0", 272, 32, &NallLabel},
        {"Nanom:", 208, "NanomLabel", "0", 272, 44, &NanomLabel},
        {"freq:", 285, "freqLabel", "0 Hz", 318, 44, &freqLabel},
    };
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    for (const Cell& cell : cells) {
        auto* caption = new QLabel(QString::fromUtf8(cell.Caption), this);
        caption->setGeometry(cell.CaptionX, cell.Y, caption->sizeHint().width(), kRowHeight);
        const QString initial = QString::fromUtf8(cell.Initial);
        const int right = cell.ValueX + boldMetrics.horizontalAdvance(initial);
        // With a caption 15 wide at x 4 and ValueX 23, the left edge is min(23, 19) = 19, so the
        // value may grow leftwards up to its caption.
        const int left = std::min(cell.ValueX, cell.CaptionX + caption->width());
        auto* value = new QLabel(initial, this);
        value->setObjectName(cell.Name);
        value->setFont(bold);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setGeometry(left, cell.Y, right - left, kRowHeight);
        *cell.Field = value;
    }
    // The DOP captions get a fixed 60-pixel width at x 285, left of the edits at 345.
    for (const auto& [caption, y] : {std::pair{"max HDOP:", 20}, std::pair{"max VDOP:", 32}}) {
        auto* label = new QLabel(caption, this);
        label->setGeometry(285, y, 60, kRowHeight);
    }
    // DopEdit sets its text before these connections exist, so building the edits does not write
    // to the filter.
    HDOPEdit = DopEdit("HDOPEdit", 345, 20);
    VDOPEdit = DopEdit("VDOPEdit", 345, 32);
    // On every change the edit's text goes to the pipeline filter's setter, with the other filter
    // settings kept.
    connect(HDOPEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        ChangeFilter([&](StatisticFilter& f) { f.SetHdopLimitText(text.toStdString()); });
    });
    connect(VDOPEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        ChangeFilter([&](StatisticFilter& f) { f.SetVdopLimitText(text.toStdString()); });
    });

    // The boxes start from the pipeline filter's current state; the toggled connections come
    // afterwards, so setting the initial state writes nothing back.
    DiffCheckBox = FilterCheckBox("DiffCheckBox", "DIFF:", 20, Filter().DiffOnly);
    ObsCheckBox = FilterCheckBox("ObsCheckBox", "OBS:", 32, Filter().Obs);
    _3DCheckBox = FilterCheckBox("_3DCheckBox", "3D:", 44, Filter().Only3D);
    connect(DiffCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { ChangeFilter([on](StatisticFilter& f) { f.DiffOnly = on; }); });
    connect(ObsCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { ChangeFilter([on](StatisticFilter& f) { f.Obs = on; }); });
    connect(_3DCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { ChangeFilter([on](StatisticFilter& f) { f.Only3D = on; }); });
}

// One pixel higher than the caption row so the frameless edit lines up with its caption.
QLineEdit* TStatisticForm::DopEdit(const char* name, int x, int y) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    // One digit, the point, one digit.
    edit->setInputMask("0.0;_");
    edit->setText("0.0");
    edit->setFrame(false);
    edit->setGeometry(x, y - 1, 24, kRowHeight);
    return edit;
}

// The caption stands left of the box; all three boxes sit at x 373, one pixel higher and one
// taller than a row.
QCheckBox* TStatisticForm::FilterCheckBox(const char* name, const char* caption, int y,
                                          bool checked) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    // The caption stands left of the box.
    box->setLayoutDirection(Qt::RightToLeft);
    box->setChecked(checked);
    box->setGeometry(373, y - 1, 46, kRowHeight + 1);
    return box;
}

// A reference into the pipeline's statistic; ChangeFilter copies it before changing anything.
const StatisticFilter& TStatisticForm::Filter() const {
    return Owner.Pipe.SolutionStats().Filter;
}

// Copy, one change, and the whole filter written back, so every other setting stays as the
// pipeline holds it.
template <typename Change> void TStatisticForm::ChangeFilter(Change change) {
    StatisticFilter filter = Filter();
    change(filter);
    Owner.Pipe.SetStatisticFilter(filter);
}

// Each of the ten labels in kLabelTexts is set from its text, growing leftwards where the text
// needs it.
void TStatisticForm::ShowStatistic() {
    const StatisticTexts& texts = Owner.Pipe.SolutionStats().Texts();
    for (const auto& [label, text] : kLabelTexts)
        PutRightAligned(this->*label, texts.*text);
}

// The labels are redrawn at once from the texts after the reset.
void TStatisticForm::ResetStatistic() {
    Owner.Pipe.ResetStatistic();
    ShowStatistic();
}

} // namespace veltrano
