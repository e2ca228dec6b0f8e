// MainFormFace: the main window's painted face: the title bar, the selectors and their menus,
// the transport buttons, the black information panel, the panel check boxes and the seek strip.
// It builds, places and colours them; what they do is the main window's (TMainForm), which
// connects them.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

#include "core/app/action_state.h"
#include "gui/app/drop_down_combo_box.h"

namespace veltrano {

class SeekBar;

class MainFormFace : public QWidget {
    Q_OBJECT

public:
    MainFormFace();

    // The state's icon and text in the information panel, and the window's title.
    void ShowActionState(ActionState state);

    // Controls, named as their objectName.
    QLabel* TopPanel = nullptr;
    QLabel* TitleImage = nullptr;
    QToolButton* MinimizeSpeedButton = nullptr;
    QToolButton* CloseSpeedButton = nullptr;
    DropDownComboBox* PortComboBox = nullptr;
    QComboBox* BaudComboBox = nullptr;
    QComboBox* ProtComboBox = nullptr;
    QCheckBox* RawDataCheckBox = nullptr;
    QCheckBox* PositionCheckBox = nullptr;
    QCheckBox* StatisticCheckBox = nullptr;
    QCheckBox* SatellitesCheckBox = nullptr;
    QCheckBox* VisualCheckBox = nullptr;
    QCheckBox* ProfileCheckBox = nullptr;
    QCheckBox* SNRCheckBox = nullptr;
    QCheckBox* ControlCheckBox = nullptr;
    QCheckBox* AlertsCheckBox = nullptr;
    QToolButton* SynchroButton = nullptr;
    QToolButton* EjectButton = nullptr;
    QToolButton* PlayButton = nullptr;
    QToolButton* RewindButton = nullptr;
    QToolButton* PauseButton = nullptr;
    QToolButton* StopButton = nullptr;
    QToolButton* RecordButton = nullptr;
    QToolButton* ClockButton = nullptr;
    QToolButton* SoundButton = nullptr;
    QFrame* InfoPanel = nullptr;
    QLabel* ActionImage = nullptr;
    QLabel* ActionLabel = nullptr;
    QLabel* DeviceLabel = nullptr;
    QLabel* FileLabel = nullptr;
    QLabel* ReceiveBytesLabel = nullptr;
    QLabel* ErrorBytesLabel = nullptr;
    QLabel* SoundLabel = nullptr;
    QLabel* TimerLabel = nullptr;
    QLabel* InfoLabel = nullptr;
    QMenu* NMEAPopupMenu = nullptr;
    QAction* AutoItem = nullptr;
    QAction* GGAItem = nullptr;
    QAction* RMCItem = nullptr;
    QAction* GNSItem = nullptr;
    QMenu* PortPopupMenu = nullptr;
    QAction* AllComItem = nullptr;
    QAction* TcpConfigItem = nullptr;
    QAction* DevicePathItem = nullptr;
    // The position strip under the buttons (ReviewStrip serves it).
    SeekBar* Seek = nullptr;
    QImage ActionBitmap;

private:
    void PaintFace();
    void BuildTitleBar();
    QFrame* RaisedPanel(const char* name, QRect geometry);
    void BuildSelectors(QWidget* left);
    void BuildPopupMenus();
    void BuildPanelCheckBoxes(QWidget* right);
    void BuildTransportButtons(QWidget* center);
    void BuildInfoPanel(QWidget* center);
    void BuildSeekPanel();
    QToolButton* TransportButton(QWidget* parent, const char* name, int x, int hint, int glyph);
    QCheckBox* PanelCheckBox(QWidget* parent, const char* name, const char* caption, int y);
};

} // namespace veltrano
