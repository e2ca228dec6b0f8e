// The Options panel: layout, the six-digit point count edit and its two buttons.
#include "gui/plot/options_form.h"

#include <QPainter>
#include <QPainterPath>

#include "core/app/settings.h"
#include "core/plot/max_points_text.h"
#include "gui/app/button_glyphs.h"
#include "gui/app/veltrano.h"

namespace veltrano {

namespace {

// Six digit places, "_" marking the empty ones; the text read back holds the digits only.
const char* const kPointsMask = "000000;_";

} // namespace

TOptionsForm::TOptionsForm(Veltrano& owner)
    : TFrameForm(owner, "OptionsForm", "OPTIONS", QSize(132, 88), Kind::Docked) {
    QFont bold = font();
    bold.setBold(true);
    Label1 = new QLabel("Points:", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 25, 50, 13);
    PointsEdit = new QLineEdit(this);
    PointsEdit->setObjectName("PointsEdit");
    PointsEdit->setGeometry(66, 25, 58, 13);
    PointsEdit->setFrame(false);
    PointsEdit->setFont(bold);
    PointsEdit->setTextMargins(0, 0, 0, 0);
    PointsEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PointsEdit->setInputMask(kPointsMask);
    // All six places are filled until FormShow puts the current limit in on the first show.
    PointsEdit->setText("000000");

    AlertsOpenCheckBox = new QCheckBox("Open ALERTS on event", this);
    AlertsOpenCheckBox->setObjectName("AlertsOpenCheckBox");
    AlertsOpenCheckBox->setGeometry(8, 43, 120, 15);
    AlertsOpenCheckBox->setToolTip("The ALERTS window opens by itself on the first "
                                   "interference or integrity event of a run");

    // Both tool buttons share size and style and differ only in name, x position and whether
    // ChoiceGlyph draws the accept or the reject glyph.
    auto button = [this](const char* name, int x, bool accept) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setGeometry(x, 61, 23, 22);
        b->setAutoRaise(true);
        b->setIcon(ChoiceGlyph(accept));
        b->setIconSize(QSize(16, 16));
        return b;
    };
    onButton = button("onButton", 26, true);
    offButton = button("offButton", 82, false);
    connect(onButton, &QToolButton::clicked, this, [this] { onButtonClick(); });
    connect(offButton, &QToolButton::clicked, this, [this] { offButtonClick(); });
}

void TOptionsForm::showEvent(QShowEvent* event) {
    TFrameForm::showEvent(event);
    // Refreshed on every show, so edits left unapplied when the panel closed are discarded.
    FormShow();
}

void TOptionsForm::ApplySettings(const Settings& settings) {
    // Settings go straight to the pipeline and the owner, not to the widgets; FormShow copies them
    // in on the next show.
    Owner.Pipe.SetPlotPointLimit(settings.MaxPoints);
    Owner.AlertsOpenOnEvent = settings.AlertsOpenOnEvent;
}

void TOptionsForm::StoreSettings(Settings& settings) const {
    // Read from the pipeline and the owner, so a number typed but not applied with the on button
    // is not saved.
    settings.MaxPoints = Owner.Pipe.PlotPointLimit();
    settings.AlertsOpenOnEvent = Owner.AlertsOpenOnEvent;
}

void TOptionsForm::FormShow() {
    // MaxPointsText gives the limit's text for the six-place edit; onButtonClick reads it back
    // with MaxPointsFromText.
    PointsEdit->setText(QString::fromStdString(MaxPointsText(Owner.Pipe.PlotPointLimit())));
    AlertsOpenCheckBox->setChecked(Owner.AlertsOpenOnEvent);
}

void TOptionsForm::onButtonClick() {
    Owner.Pipe.SetPlotPointLimit(MaxPointsFromText(PointsEdit->text().toStdString()));
    Owner.AlertsOpenOnEvent = AlertsOpenCheckBox->isChecked();
    // Closes only after both values are applied; the off button applies nothing.
    close();
}

void TOptionsForm::offButtonClick() {
    close();
}

} // namespace veltrano
