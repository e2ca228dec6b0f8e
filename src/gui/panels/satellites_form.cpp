// PVT status and used satellites panel: layout, and the labels set from the core texts.
#include "gui/panels/satellites_form.h"

#include "gui/app/veltrano.h"
#include "gui/panels/dialog_helpers.h"

namespace veltrano {

namespace {

// Fixed height of every label the constructor makes; adjustSize afterwards only fits the width to
// the text.
constexpr int kLabelHeight = 13;
constexpr int kFlagY = 20;
// Top of each satellite row, 12 pixels apart; rows 1 to 3 also hold the Ratio, CPU and ICB labels
// at kDbgX.
constexpr std::array<int, kRowCount> kRowY = {32, 44, 56, 68};
// Count labels span x 28 to 52 and are right-aligned, so the counts of all rows end at the same x
// whatever their digits.
constexpr int kCountRight = 52; // right edge of the right-aligned counts
constexpr int kCountWidth = 24;
// Left edge of the used numbers; the bad numbers follow them on the same row.
constexpr int kNumberX = 64;
constexpr int kDbgX = 332;

// Name becomes the object name, Text the caption and X the left edge; Field is the public member
// the constructor stores the label into.
struct Flag {
    const char* Name;
    const char* Text;
    int X;
    QLabel* TSatellitesForm::*Field;
};

// The position of an entry is the index ShowSatellites reads from the core's flag array, so it
// decides which flag enables which label.
constexpr std::array<Flag, kStatusFlagCount> kFlags = {{
    {"obsLabel", "obs", 44, &TSatellitesForm::obsLabel},
    {"_2dLabel", "2d", 72, &TSatellitesForm::_2dLabel},
    {"_1dLabel", "1d", 92, &TSatellitesForm::_1dLabel},
    {"rtcmLabel", "rtcm", 112, &TSatellitesForm::rtcmLabel},
    {"raimLabel", "raim", 140, &TSatellitesForm::raimLabel},
    {"rsLabel", "rs", 168, &TSatellitesForm::rsLabel},
    {"extLabel", "ext", 182, &TSatellitesForm::extLabel},
    {"anomLabel", "anom", 204, &TSatellitesForm::anomLabel},
    {"gpsLabel", "gps", 238, &TSatellitesForm::gpsLabel},
    {"glnLabel", "gln", 262, &TSatellitesForm::glnLabel},
    {"sbasLabel", "sbas", 284, &TSatellitesForm::sbasLabel},
    {"gllLabel", "gll", 315, &TSatellitesForm::gllLabel},
    {"bdsLabel", "bds", 333, &TSatellitesForm::bdsLabel},
    {"dsbasLabel", "dsbas", 357, &TSatellitesForm::dsbasLabel},
    {"rmsLabel", "rms", 395, &TSatellitesForm::rmsLabel},
}};

// Member pointers to a row's count, used-number and bad-number labels, filled in by the
// constructor's row loop.
struct RowLabels {
    const char* Caption;
    const char* Prefix; // of the control names
    QLabel* TSatellitesForm::*Count;
    QLabel* TSatellitesForm::*Num;
    QLabel* TSatellitesForm::*Bad;
};

// Row order is the index into the core's Rows texts in ShowSatellites.
constexpr std::array<RowLabels, kRowCount> kRows = {{
    {"GPS:", "GPS", &TSatellitesForm::GPSquantLabel, &TSatellitesForm::GPSnumLabel,
     &TSatellitesForm::BadGPSnumLabel},
    {"GLN:", "GLN", &TSatellitesForm::GLNquantLabel, &TSatellitesForm::GLNnumLabel,
     &TSatellitesForm::BadGLNnumLabel},
    {"GLL:", "GLL", &TSatellitesForm::GLLquantLabel, &TSatellitesForm::GLLnumLabel,
     &TSatellitesForm::BadGLLnumLabel},
    {"BDS:", "BDS", &TSatellitesForm::BDSquantLabel, &TSatellitesForm::BDSnumLabel,
     &TSatellitesForm::BadBDSnumLabel},
}};

} // namespace

TSatellitesForm::TSatellitesForm(Veltrano& owner)
    : TFrameForm(owner, "SatellitesForm", "PVT STATUS & USED SATELLITES", QSize(421, 83),
                 Kind::Docked) {
    QFont bold = font();
    bold.setBold(true);
    // An empty name leaves the object name unset; every label gets the fixed height and a width
    // fitted to its text.
    auto label = [&](const QString& text, const QString& name, int x, int y, bool isBold) {
        auto* l = new QLabel(text, this);
        if (!name.isEmpty()) l->setObjectName(name);
        if (isBold) l->setFont(bold);
        l->move(x, y);
        l->setFixedHeight(kLabelHeight);
        l->adjustSize();
        return l;
    };

    label("Status:", QString(), 8, kFlagY, false);
    // Flags start disabled and are enabled one by one by ShowSatellites; each is reachable both by
    // name and by index.
    for (int f = 0; f < kStatusFlagCount; ++f) {
        QLabel* l = label(kFlags[f].Text, kFlags[f].Name, kFlags[f].X, kFlagY, true);
        l->setEnabled(false);
        this->*kFlags[f].Field = l;
        FlagLabels[f] = l;
    }
    // It lies over the flags at the same row; ShowStatusInfo shows either it or the flags. A width
    // of 369 from x 44 ends at 413, inside the 421-wide form.
    StatusInfoLabel = label("not available", "StatusInfoLabel", 44, kFlagY, true);
    StatusInfoLabel->setFixedWidth(369);

    // Object names come from the prefix, e.g. GPS gives GPSquantLabel, GPSnumLabel and
    // BadGPSnumLabel.
    for (int row = 0; row < kRowCount; ++row) {
        const RowLabels& r = kRows[row];
        const QString prefix = r.Prefix;
        label(r.Caption, QString(), 8, kRowY[row], false);
        QLabel* count = label("0", prefix + "quantLabel", 0, kRowY[row], true);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        count->setGeometry(kCountRight - kCountWidth, kRowY[row], kCountWidth, kLabelHeight);
        QLabel* num = label(QString(), prefix + "numLabel", kNumberX, kRowY[row], true);
        // It starts at the same x as the used numbers; PlaceBadLabels then moves it to their right
        // end.
        QLabel* bad = label(QString(), "Bad" + prefix + "numLabel", kNumberX, kRowY[row], true);
        SetLabelColour(bad, QColor(255, 0, 0));
        this->*r.Count = count;
        this->*r.Num = num;
        this->*r.Bad = bad;
        CountLabels[row] = count;
        NumLabels[row] = num;
        BadLabels[row] = bad;
    }
    PlaceBadLabels();

    // Hidden until ShowBssInfo receives a value for them.
    LabelRatio = label("Ratio:", "LabelRatio", kDbgX, kRowY[1], true);
    LabelCPU = label("CPU:", "LabelCPU", kDbgX, kRowY[2], true);
    LabelICB = label("ICB:", "LabelICB", kDbgX, kRowY[3], true);
    for (QLabel* l : {LabelRatio, LabelCPU, LabelICB})
        l->hide();
    // Starts in the NMEA look: the pipeline's NMEA status is cleared, the status line shown and
    // the flags hidden.
    ShowStatusInfo(true);
}

// Unchanged text returns early, so neither a repaint nor a resize happens; autoSize refits the
// width to the new text.
void TSatellitesForm::SetText(QLabel* label, const std::string& text, bool autoSize) {
    const QString caption = QString::fromStdString(text);
    if (label->text() == caption) return;
    label->setText(caption);
    if (autoSize) label->adjustSize();
}

// Bad numbers go directly after the used numbers: a used label at x 64 that is 40 wide puts the
// bad label at x 104.
void TSatellitesForm::PlaceBadLabels() {
    for (int row = 0; row < kRowCount; ++row)
        BadLabels[row]->move(NumLabels[row]->x() + NumLabels[row]->width(), NumLabels[row]->y());
}

// Absent texts leave their label as it is. Counts are not resized because their right-aligned
// geometry is fixed.
void TSatellitesForm::ShowSatellites() {
    const SatellitePanelTexts& t = Owner.Pipe.SatelliteTexts();
    if (t.Flags) {
        for (int f = 0; f < kStatusFlagCount; ++f)
            FlagLabels[f]->setEnabled((*t.Flags)[f]);
    }
    for (int row = 0; row < kRowCount; ++row) {
        const SatelliteRowTexts& r = t.Rows[row];
        if (r.Count) SetText(CountLabels[row], *r.Count, false);
        if (r.Used) SetText(NumLabels[row], *r.Used, true);
        if (r.Bad) SetText(BadLabels[row], *r.Bad, true);
    }
    // Used-number widths may have changed above, so the bad labels are placed again.
    PlaceBadLabels();
}

// The status line is always set; each DBG label is shown only once a value for it arrives, and
// nothing here hides it again.
void TSatellitesForm::ShowBssInfo() {
    const StatusInfoTexts& t = Owner.Pipe.StatusInfo();
    SetText(StatusInfoLabel, t.Status, false);
    const std::pair<QLabel*, const std::optional<std::string>*> dbg[] = {
        {LabelRatio, &t.Ratio}, {LabelCPU, &t.Cpu}, {LabelICB, &t.Icb}};
    for (const auto& [l, text] : dbg) {
        if (!*text) continue;
        SetText(l, **text, true);
        l->show();
    }
}

// In NMEA mode the pipeline's NMEA status is cleared first, so the line shows the status that
// follows from the clear.
void TSatellitesForm::ShowStatusInfo(bool nmea) {
    if (nmea) {
        Owner.Pipe.ClearNmeaStatus();
        StatusInfoLabel->setText(QString::fromStdString(Owner.Pipe.StatusInfo().Status));
    }
    StatusInfoLabel->setVisible(nmea);
    for (QLabel* l : FlagLabels)
        l->setVisible(!nmea);
}

} // namespace veltrano
