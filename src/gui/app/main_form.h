// TMainForm: the main window: its own title bar, selectors, transport buttons, the black
// information panel and the check boxes that place the docked windows. Its handlers drive the
// receiver's run (Veltrano::Run) and it shows what the run tells; it plays files.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPoint>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/app/action_state.h"
#include "core/app/action_state_commands.h"
#include "core/app/pipeline.h"
#include "core/app/port_list_text.h"
#include "core/app/protocol_kind.h"
#include "core/app/settings.h"
#include "core/review/track_gaps.h"

namespace veltrano {

class Veltrano;
class DockedPanels;
class SettingsKeeper;

class TMainForm : public QWidget {
    Q_OBJECT

public:
    explicit TMainForm(Veltrano& owner);
    ~TMainForm() override;

    // Called by the owner once all windows exist.
    void WindowsCreated();

    // Start-up and title bar.
    void FormShow();
    void OpenStartupFile(const QStringList& arguments);
    void AcceptDroppedFile(const QString& path);

    // Panel check boxes. byUser is true when the box's mark changed (ticked by the user or by the
    // settings) and false when the windows are only put back in place (PlacePanels).
    void PositionCheckBoxClick(bool byUser = false);
    void StatisticCheckBoxClick(bool byUser = false);
    void SatellitesCheckBoxClick(bool byUser = false);
    void VisualCheckBoxClick(bool byUser = false);
    void ProfileCheckBoxClick(bool byUser = false);
    void SNRCheckBoxClick(bool byUser = false);
    void ControlCheckBoxClick(bool byUser = false);
    // The settings file and the map settings dialog (SettingsKeeper).
    void LoadSettings();
    void SaveSettings();
    const QString& SettingsFile() const;
    void EditMapSettings();

    // Action states and transport handlers (with sender = pressed by the user). The state is
    // the run's; SetActionState sets it there.
    void SetActionState(ActionState state);
    void EjectButtonClick(bool byUser = false);
    void PlayButtonClick(bool byUser = false);
    void RewindButtonClick(bool byUser = false);
    void PauseButtonClick(bool byUser = false);
    void StopButtonClick(bool byUser = false);
    void RecordButtonClick(bool byUser = false);
    void SoundButtonClick(bool byUser = false);
    // Synchronisation: the run searches the receiver's rate at the selectors' port.
    void SynchroButtonClick(bool byUser = false);
    // The recording timer's window; the timer starts and stops the run itself.
    void ClockButtonClick();

    // Port list, TCP configuration, protocol change, position source and debug data.
    void PortComboBoxDropDown();
    void BaudComboBoxCloseUp();
    void TcpConfigItemClick();
    // A device the system does not list (a pseudo-terminal, a /dev/serial/by-id link): asked
    // for by `AskDevicePath` from the port box's menu, kept as the first entry of the port list.
    void UseDevicePath(const QString& path);
    void ProtComboBoxChange();
    void RawDataCheckBoxClick();
    // Second part of a watch-timer tick: "DBG" in green bold while debug frames arrive.
    void DebugDataIndicator();
    // The number in the baud box; std::nullopt when its text is none.
    std::optional<int> SelectedBaud() const;
    // The port entry's text before its first blank ("TCP" for the TCP link).
    std::string SelectedPortName() const;

    // The boxes that decide the pipeline's panel rows, and the deferral of position texts.
    void TakePanelSwitches();

    // The user chose the file line's name (an NMEA or BINR version answer leaves it).
    bool FileChosen = false;
    bool SoundEnabled = false;
    std::string TcpHost;
    std::string TcpPort;
    // The serial ports the port list offers; replaced in tests.
    std::function<std::vector<SerialPortDescription>()> ListSerialPorts;
    // Picks the file of the open dialog; replaced in tests.
    std::function<std::optional<QString>(const QString& filter, const QString& folder)> OpenDialog;

    // Controls, named as their objectName.
    QLabel* TopPanel = nullptr;
    QLabel* TitleImage = nullptr;
    QToolButton* MinimizeSpeedButton = nullptr;
    QToolButton* CloseSpeedButton = nullptr;
    QComboBox* PortComboBox = nullptr;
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
    QString DevicePath;
    std::function<QString()> AskDevicePath;
    QImage ActionBitmap;

    // Review of a played recording: the position strip under the buttons and the index behind
    // it.
    // Plays on from the first solution at or after `timeS`; false when there is nothing to
    // jump in (no playback, nothing indexed yet).
    bool JumpTo(double timeS);
    // The time of the solution the panels show in a review, as the strip shows it.
    std::optional<double> PlayedTime() const;
    // The recording in the file line as a track (GPX, KML, CSV) or as the accuracy report
    // (HTML, PDF), with the statistic's filters of the moment; asks where to save it.
    void SaveReview(bool report);
    // Tests answer the save dialog: the file chosen, empty for cancel.
    std::function<QString(const QString& filters, const QString& suggested)> SaveDialog;
    class ReviewExport* Review = nullptr;
    class SeekBar* Seek = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Handlers reached only through the window's own controls, menus and timers.
    void CloseSpeedButtonClick();
    void MinimizeSpeedButtonClick();
    void ApplyControls(ActionState state);
    // The state's icon, text and title.
    void ShowActionState(ActionState state);
    void FillPortList();
    void DevicePathItemClick();
    void AutoItemClick();
    void GGAItemClick();
    void RMCItemClick();
    void GNSItemClick();
    // SelectedBaud, and "Baud rate is not a number" in the info line when it is none.
    std::optional<int> BaudOrSay();
    // The selectors as the run's choice when it starts a search or recording.
    bool TakeChoice(struct RunChoice& use);
    // The window hears the run: its state, texts, counters and decoder results.
    void ConnectRun();
    // The run went to STOP from `was`: the boxes a recording used are put back.
    void RunStopped(ActionState was);

    void BuildLayout();
    void PaintFace();
    void BuildTitleBar();
    QFrame* RaisedPanel(const char* name, QRect geometry);
    void BuildSelectors(QWidget* left);
    void BuildPopupMenus();
    void BuildPanelCheckBoxes(QWidget* right);
    void BuildTransportButtons(QWidget* center);
    void BuildInfoPanel(QWidget* center);
    QToolButton* TransportButton(QWidget* parent, const char* name, int x, int hint, int glyph);
    QCheckBox* PanelCheckBox(QWidget* parent, const char* name, const char* caption, int y);

    // Runs.
    void ClearRunDecoders();
    void ClearRunStatistics();
    // The info line names an NMEA file that is not the usual one beside the run's file.
    void NoteNmeaFileName(const std::string& name);
    // Where a renamed NMEA file went, once the run's own messages are over.
    void ShowRunEndNote();
    // The run plays the file line's recording; a start that waits for the previous playback
    // to end is pressed again shortly.
    void StartPlaying(bool normalPace, bool byUser);
    RawDataBox RawData() const;
    void RepaintDocked(bool force); // DockedPanels::RepaintDocked
    void ShowCounters();
    void ShowTimerArmed(bool armed);
    void SetInfo(const QString& text);
    // A run's routine text ("Receive...", the progress, the end's empty line): it never covers
    // a failure of the NMEA file said during the run.
    void SetRunInfo(const QString& text);
    void SelectBaud(int baud);
    // What one decoder result asks of the windows, after the run took its part.
    void TakeStep(const PipelineStep& step);
    // The panels a step changed draw the pipeline's state; a window opens the first time.
    // While a received chunk is dispatched only what cannot wait happens at once (sound,
    // opening windows, the plot's marks, attitude); the rest is gathered and shown once per
    // frame by ShowGatheredChanges.
    void ShowPanelChanges(const PipelineStep& step);
    // `marked`: the plot has marked the new positions already.
    void ShowChangedPanels(unsigned changed, bool marked);
    void ShowGatheredChanges();

    void BuildSeekPanel();
    // Indexes the file played, unless the same file is indexed already.
    void StartReviewIndex(const QString& path);
    void ShowIndexProgress();
    int IndexPercent() const;
    // ", index N%" for the info line while a big file is being indexed.
    QString IndexNote() const;
    // The strip takes jumps: while a recording plays or pauses, or stopped with its index.
    bool SeekUsable() const;
    // The strip follows the action state: usable while playing or paused.
    void ReviewStateChanged();
    void ShowPlayedTime();

    // Popup menu, "DBG data", the satellites panel's status line and the control panel's send
    // line of the protocol in force.
    void ApplyProtocolLooks();
    // A complete set of satellites reaches the S/N strip.
    void ShowSky();

    Veltrano& Owner;
    // The fast play of the file the program was started with: where it ends, the info line
    // says how to watch it at the receiver's pace.
    uint64_t StartupRun = 0;
    QString NmeaFileNote;
    ActionState ShownState = ActionState::Stop;
    // The windows placed around this one, and the settings file.
    std::unique_ptr<DockedPanels> Docked;
    std::unique_ptr<SettingsKeeper> Keeper;
    bool StartupDone = false;
    // Panel changes gathered while a chunk is dispatched (PanelChange bits); DockedPanels shows
    // them when no further chunk comes to do it.
    bool GatherPanelChanges = false;
    unsigned GatheredChanges = 0;
    // Where the web map's line breaks: holes in the solutions' times.
    TrackGaps PlotGaps;
    // UTC time of day of the last solution dispatched since the run or the last jump began, s:
    // the solution the panels show, for the seek strip's time.
    std::optional<double> ShownTimeOfDay;
    QTimer* SeekBarTimer = nullptr;
};

} // namespace veltrano
