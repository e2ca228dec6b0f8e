// The windows the main window keeps around it: placed by its check boxes, dragged along by its
// title bar, minimised with it and repainted while data come in.
#include "gui/app/docked_panels.h"

#include <QCheckBox>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

#include "core/app/settings.h"
#include "gui/app/about_form.h"
#include "gui/app/docked_windows.h"
#include "gui/app/main_form_face.h"
#include "gui/app/veltrano.h"
#include "gui/attitude/gl_widget.h"
#include "gui/control/control_form.h"
#include "gui/map/map_form.h"
#include "gui/ntrip/ntrip_form.h"
#include "gui/panels/alerts_form.h"
#include "gui/panels/cst_form.h"
#include "gui/panels/position_form.h"
#include "gui/panels/profile_form.h"
#include "gui/panels/satellites_form.h"
#include "gui/panels/snr_form.h"
#include "gui/panels/statistic_form.h"
#include "gui/panels/tme_form.h"
#include "gui/plot/visual_form.h"

namespace veltrano {

namespace {

template <auto Window> QWidget* FormOf(const Veltrano& owner) {
    return (owner.*Window).get();
}

using C = DockColumn;
constexpr DockedWindow kDockedWindows[] = {
    {.Form = FormOf<&Veltrano::PositionForm>,
     .Box = &MainFormFace::PositionCheckBox,
     .Column = C::UnderMain,
     .RepaintsOnData = true,
     .MovesWithMain = true,
     .Checked = &Settings::PositionChecked},
    {.Form = FormOf<&Veltrano::StatisticForm>,
     .Box = &MainFormFace::StatisticCheckBox,
     .Column = C::UnderMain,
     .RepaintsOnData = true,
     .MovesWithMain = true,
     .Checked = &Settings::StatisticChecked},
    {.Form = FormOf<&Veltrano::SatellitesForm>,
     .Box = &MainFormFace::SatellitesCheckBox,
     .Column = C::UnderMain,
     .RepaintsOnData = true,
     .MovesWithMain = true,
     .Checked = &Settings::SatellitesChecked},
    {.Form = FormOf<&Veltrano::VisualForm>,
     .Box = &MainFormFace::VisualCheckBox,
     .Column = C::BesideMain,
     .RepaintsOnData = true,
     .MovesWithMain = true,
     .Checked = &Settings::VisualChecked},
    {.Form = FormOf<&Veltrano::ProfileForm>,
     .Box = &MainFormFace::ProfileCheckBox,
     .Column = C::UnderPlot,
     .RepaintsOnData = true,
     .MovesWithMain = true,
     .Checked = &Settings::ProfileChecked},
    {.Form = FormOf<&Veltrano::SNRForm>,
     .Box = &MainFormFace::SNRCheckBox,
     .Column = C::UnderPlot,
     .RepaintsOnData = true,
     .MovesWithMain = true,
     .Checked = &Settings::SnrChecked},
    {.Form = FormOf<&Veltrano::AlertsForm>,
     .Box = &MainFormFace::AlertsCheckBox,
     .Column = C::UnderPlot,
     .RepaintsOnData = false,
     .MovesWithMain = true,
     .Checked = &Settings::AlertsChecked},
    // Ticked only while the receiver answers; its box is not kept between runs.
    {.Form = FormOf<&Veltrano::ControlForm>,
     .Box = &MainFormFace::ControlCheckBox,
     .Column = C::BesideMain,
     .RepaintsOnData = false,
     .MovesWithMain = true,
     .Checked = nullptr},
    {.Form = FormOf<&Veltrano::MapForm>,
     .Box = nullptr,
     .Column = C::Free,
     .RepaintsOnData = false,
     .MovesWithMain = true,
     .Checked = nullptr},
    // Opened from the control panel, under it.
    {.Form = FormOf<&Veltrano::NtripForm>,
     .Box = nullptr,
     .Column = C::Free,
     .RepaintsOnData = false,
     .MovesWithMain = true,
     .Checked = nullptr},
    {.Form = FormOf<&Veltrano::GlWidget>,
     .Box = nullptr,
     .Column = C::Free,
     .RepaintsOnData = true,
     .MovesWithMain = false,
     .Checked = nullptr},
};

int HeightOf(const QWidget* window) {
    return window ? window->height() : 0;
}

} // namespace

std::span<const DockedWindow> DockedWindows() {
    return kDockedWindows;
}

DockedPanels::DockedPanels(MainFormFace& main, Veltrano& owner) : Main(main), Owner(owner) {
    RepaintTimer.setSingleShot(true);
    connect(&RepaintTimer, &QTimer::timeout, this, [this] { RepaintDocked(false); });
    Main.installEventFilter(this);
    Main.TopPanel->installEventFilter(this);
    Main.TitleImage->installEventFilter(this);
}

bool DockedPanels::Dock(QCheckBox* box) {
    const auto rows = DockedWindows();
    const auto row = std::find_if(rows.begin(), rows.end(), [this, box](const DockedWindow& r) {
        return r.Box && Main.*r.Box == box;
    });
    if (row == rows.end()) return false;
    QWidget* form = row->Form(Owner);
    if (!form) return false;
    if (!box->isChecked()) form->hide();
    // The others make room, or close the gap.
    LayOutDocked();
    if (box->isChecked()) form->show();
    return true;
}

// Each column stacks its ticked windows in the table's order. The row under the plot starts at
// the plot's foot, or lower where the stack under the main window reaches further, so that the
// two never overlap.
void DockedPanels::LayOutDocked() {
    const auto ticked = [this](const DockedWindow& row) -> QWidget* {
        QWidget* form = row.Box ? row.Form(Owner) : nullptr;
        return form && (Main.*row.Box)->isChecked() ? form : nullptr;
    };
    const int x = Main.x();
    const int y = Main.y();
    int underMain = y + Main.height();
    for (const DockedWindow& row : DockedWindows()) {
        QWidget* form = ticked(row);
        if (!form) continue;
        if (row.Column == DockColumn::BesideMain) {
            form->move(x + Main.width(), y);
        } else if (row.Column == DockColumn::UnderMain) {
            form->move(x, underMain);
            underMain += form->height();
        }
    }
    int underPlot = std::max(y + HeightOf(Owner.VisualForm.get()), underMain);
    for (const DockedWindow& row : DockedWindows()) {
        QWidget* form = row.Column == DockColumn::UnderPlot ? ticked(row) : nullptr;
        if (!form) continue;
        form->move(x, underPlot);
        underPlot += form->height();
    }
}

bool DockedPanels::DockPosition() {
    if (!Dock(Main.PositionCheckBox) || !Owner.GlWidget) return false;
    // The attitude window goes with the position panel and opens again on its next data.
    if (Main.PositionCheckBox->isChecked())
        Owner.GlWidget->Tag = 0;
    else
        Owner.GlWidget->hide();
    return true;
}

bool DockedPanels::DockStatistic() {
    const bool ticked = Main.StatisticCheckBox->isChecked();
    if (Owner.VisualForm) Owner.VisualForm->StatisticTicked(ticked);
    if (!Dock(Main.StatisticCheckBox) || !ticked) return false;
    // The text windows open again on the next data.
    if (Owner.CST_Form) Owner.CST_Form->Tag = 0;
    if (Owner.TME_Form) Owner.TME_Form->Tag = 0;
    return true;
}

void DockedPanels::PlacePanels() {
    // Each box places its window again as its click does, with nothing else a click may do.
    for (const DockedWindow& row : DockedWindows()) {
        if (!row.Box) continue;
        QCheckBox* box = Main.*row.Box;
        if (box == Main.PositionCheckBox) {
            DockPosition();
        } else if (box == Main.StatisticCheckBox) {
            DockStatistic();
        } else {
            Dock(box);
        }
    }
}

void DockedPanels::ApplyDockSettings(const Settings& s) {
    for (const DockedWindow& row : DockedWindows()) {
        if (row.Checked) (Main.*row.Box)->setChecked(s.*row.Checked);
    }
}

void DockedPanels::StoreDockSettings(Settings& s) const {
    for (const DockedWindow& row : DockedWindows()) {
        if (row.Checked) s.*row.Checked = (Main.*row.Box)->isChecked();
    }
}

void DockedPanels::RepaintDocked(bool force) {
    if (!force && RepaintIntervalMs > 0 && SinceRepaint.isValid() &&
        SinceRepaint.elapsed() < RepaintIntervalMs) {
        // What was gathered shows with the next chunk, or when none comes in time, by itself.
        if (ChangesWaiting && ChangesWaiting() && !RepaintTimer.isActive())
            RepaintTimer.start(static_cast<int>(RepaintIntervalMs - SinceRepaint.elapsed()) + 1);
        return;
    }
    SinceRepaint.start();
    RepaintTimer.stop();
    if (ShowWaitingChanges) ShowWaitingChanges();
    if (Owner.PositionForm) Owner.PositionForm->ShowPending();
    if (Main.isVisible()) Main.repaint();
    for (const DockedWindow& row : DockedWindows()) {
        QWidget* window = row.RepaintsOnData ? row.Form(Owner) : nullptr;
        if (window && window->isVisible()) window->repaint();
    }
}

bool DockedPanels::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &Main) {
        // The main window's state is already the new one when the change is announced.
        if (event->type() == QEvent::WindowStateChange) FollowMinimized();
        return false;
    }
    if (watched == Main.TitleImage && event->type() == QEvent::MouseButtonRelease) {
        TitleImageClick();
        return true;
    }
    if (watched == Main.TopPanel) {
        // Only the mouse events are QMouseEvents; the panel also gets child and paint events.
        const auto at = [event] { return static_cast<QMouseEvent*>(event)->position().toPoint(); };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            TopPanelMouseDown(at());
            return true;
        case QEvent::MouseMove:
            TopPanelMouseMove(at());
            return true;
        case QEvent::MouseButtonRelease:
            TopPanelMouseUp();
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void DockedPanels::TitleImageClick() {
    QWidget* about = Owner.AboutForm.get();
    if (!about) return;
    about->move(Main.x() - about->width(), Main.y());
    about->show();
}

void DockedPanels::TopPanelMouseDown(QPoint at) {
    Dragging = true;
    DragOrigin = at;
}

void DockedPanels::TopPanelMouseMove(QPoint at) {
    if (!Dragging) return;
    const QPoint delta = at - DragOrigin;
    // The origin stays: the panel moves under the mouse, so its position inside stays put.
    Main.move(Main.pos() + delta);
    for (const DockedWindow& row : DockedWindows()) {
        QWidget* window = row.MovesWithMain ? row.Form(Owner) : nullptr;
        if (window) window->move(window->pos() + delta);
    }
}

void DockedPanels::TopPanelMouseUp() {
    Dragging = false;
}

void DockedPanels::FollowMinimized() {
    if (Main.isMinimized()) {
        for (QWidget* window : Owner.OtherWindows()) {
            if (!window->isWindow() || !window->isVisible() || window->isMinimized()) continue;
            MinimizedWindows.emplace_back(window);
            window->setWindowState(window->windowState() | Qt::WindowMinimized);
        }
        return;
    }
    // Only those minimised here come back; a window closed meanwhile stays closed.
    for (const QPointer<QWidget>& window : std::exchange(MinimizedWindows, {})) {
        if (window && window->isVisible())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
}

} // namespace veltrano
