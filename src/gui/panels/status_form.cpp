// Used points window: layout, the type boxes writing into the core counters, and the labels.
#include "gui/panels/status_form.h"

#include <QShowEvent>

#include "core/panels/nmea_solution.h"
#include "core/panels/used_points.h"
#include "gui/app/veltrano.h"
#include "gui/plot/visual_form.h"

namespace veltrano {

namespace {

// Rows are about 22 to 23 pixels apart, leaving space between labels 19 high.
constexpr int kRowHeight = 19;
// A zero after eight spaces, nine characters in the monospace counter font, shown until ShowCounts
// runs.
constexpr char kZeroCount[] = "        0";

// Sizes are set in pixels, so the fixed layout does not depend on the screen's dpi.
QFont PixelFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

TStatusForm::TStatusForm(Veltrano& owner)
    : TFrameForm(owner, "StatusForm", "Used points", QSize(283, 205), Kind::Dialog) {
    setFont(PixelFont("Arial", 13));
    // Monospace so that the counters of all rows line up digit for digit.
    const QFont counterFont = PixelFont("Courier New", 15);
    const QFont boldFont = PixelFont("Arial", 13, true);

    struct TypeRow {
        const char* Box;
        const char* Caption;
        const char* Counter;
        int Y;
        int Type;
        QCheckBox** BoxField;
        QLabel** CounterField;
    };
    const TypeRow rows[] = {
        {"CheckBox_Status3D", "3D", "Label_count3D", 8, kSolution3D, &CheckBox_Status3D,
         &Label_count3D},
        {"CheckBox_Status3Ddiff", "3Ddiff", "Label_count3Ddiff", 30, kSolution3DDiff,
         &CheckBox_Status3Ddiff, &Label_count3Ddiff},
        {"CheckBox_StatusFloat", "Float", "Label_countFloat", 53, kSolutionFloat,
         &CheckBox_StatusFloat, &Label_countFloat},
        {"CheckBox_StatusFix", "Fix", "Label_countFix", 76, kSolutionFix, &CheckBox_StatusFix,
         &Label_countFix},
        {"CheckBox_StatusEstimated", "Estimated", "Label_countEstimated", 99, kSolutionEstimated,
         &CheckBox_StatusEstimated, &Label_countEstimated},
    };
    // The counter reaches to 4 pixels short of the form's right edge: at x 104 on a 283-wide form
    // it is 175 wide.
    auto counter = [&](const char* name, int x, int y, const char* text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setFont(counterFont);
        label->setGeometry(x, y, width() - x - 4, kRowHeight);
        return label;
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const TypeRow& row = rows[i];
        auto* box = new QCheckBox(row.Caption, this);
        box->setObjectName(row.Box);
        // The caption stands left of the box.
        box->setLayoutDirection(Qt::RightToLeft);
        // Every type starts included; the connection comes after setChecked, so this start state
        // does not call the pipeline.
        box->setChecked(true);
        box->setGeometry(8, row.Y, 88, kRowHeight);
        const int type = row.Type;
        // The type is captured by value, since the row table ends with the constructor.
        connect(box, &QCheckBox::toggled, this,
                [this, type](bool on) { Owner.Pipe.SetUsedPointTypeIncluded(type, on); });
        *row.BoxField = box;
        *row.CounterField = counter(row.Counter, 104, row.Y, kZeroCount);
        // Pairs each counter label with its type, so ShowCounts needs no code for any one type.
        Rows[i] = {*row.CounterField, type};
    }

    auto* total = new QLabel("Total points :", this);
    total->setFont(boldFont);
    total->setGeometry(9, 121, 95, kRowHeight);
    Label_countAll = counter("Label_countAll", 104, 121, kZeroCount);

    auto* baseLine = new QLabel("Base Line Length :", this);
    baseLine->setFont(boldFont);
    baseLine->setGeometry(9, 154, 137, kRowHeight);
    // "N/A" stays until ShowBaseLine sets the pipeline's text.
    BaseLineLengthLabel = counter("BaseLineLengthLabel", 146, 154, "N/A");

    Button_Clear = new QPushButton("Clear", this);
    Button_Clear->setObjectName("Button_Clear");
    Button_Clear->setGeometry(104, 177, 177, 25);
    connect(Button_Clear, &QPushButton::clicked, this, [this] { Button_ClearClick(); });
}

void TStatusForm::ShowCounts() {
    const UsedPoints& used = Owner.Pipe.UsedPointCounts();
    for (const Row& row : Rows)
        row.Counter->setText(QString::fromStdString(used.TypeText(row.Type)));
    Label_countAll->setText(QString::fromStdString(used.TotalText()));
}

void TStatusForm::ShowBaseLine() {
    BaseLineLengthLabel->setText(
        QString::fromStdString(UsedPoints::BaseLineText(Owner.Pipe.PositionMeans())));
}

// Only the pipeline's counters are cleared; the labels follow at the next ShowCounts.
void TStatusForm::Button_ClearClick() {
    Owner.Pipe.ClearUsedPointCounts();
}

// The form's bottom left goes to the plot window's bottom left: plot top 100, height 600 and own
// frame 230 give y 470. Without a plot window nothing moves.
void TStatusForm::FormShow() {
    const QWidget* plot = Owner.VisualForm.get();
    if (!plot) return;
    const QRect plotFrame = plot->frameGeometry();
    move(plotFrame.left(), plotFrame.top() + plotFrame.height() - frameGeometry().height());
}

void TStatusForm::showEvent(QShowEvent* event) {
    TFrameForm::showEvent(event);
    // A show from the system, such as a restore, keeps the position the user left.
    if (!event->spontaneous()) FormShow();
}

} // namespace veltrano
