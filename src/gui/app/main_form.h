// TMainForm: the main window: the handlers of its controls (MainFormFace) drive the receiver's
// run (Veltrano::Run) and it shows what the run tells; it plays files. The check boxes place the
// docked windows.
#pragma once

#include <QString>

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
#include "core/watch/watch_event.h"
#include "gui/app/main_form_face.h"

namespace veltrano {

class Veltrano;
class DockedPanels;
class SettingsKeeper;
class PanelPresenter;
class ReviewStrip;
class EventStrip;
class ReviewSaver;

class TMainForm : public MainFormFace {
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
    void AlertsCheckBoxClick(bool byUser = false);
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
    // The watch's events: the ALERTS window opened on the first of a run (when the options say
    // so), the alarm for a severe one.
    void ConnectWatch();
    void WatchEventsFound(const std::vector<WatchEvent>& events);
    bool AlertsOpenedThisRun = false;

    // The user chose the file line's name (an NMEA or BINR version answer leaves it).
    bool FileChosen = false;
    bool SoundEnabled = false;
    // The alarm tone of the watchdog and of a severe event.
    static constexpr int kAlarmHz = 1000;
    static constexpr int kAlarmMs = 100;
    std::string TcpHost;
    std::string TcpPort;
    // The serial ports the port list offers; replaced in tests.
    std::function<std::vector<SerialPortDescription>()> ListSerialPorts;
    // Picks the file of the open dialog; replaced in tests.
    std::function<std::optional<QString>(const QString& filter, const QString& folder)> OpenDialog;
    QString DevicePath;
    std::function<QString()> AskDevicePath;

    // Review of a played recording (ReviewStrip): jumps and the time played.
    bool JumpTo(double timeS);
    std::optional<double> PlayedTime() const;
    // The recording in the file line as a track (GPX, KML, CSV) or as the accuracy report
    // (HTML, PDF), with the statistic's filters of the moment; asks where to save it.
    void SaveReview(bool report);
    // Tests answer the save dialog: the file chosen, empty for cancel.
    std::function<QString(const QString& filters, const QString& suggested)> SaveDialog;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The controls call their handlers.
    void ConnectControls();
    // Handlers reached only through the window's own controls, menus and timers.
    void CloseSpeedButtonClick();
    void MinimizeSpeedButtonClick();
    void ApplyControls(ActionState state);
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
    void ShowCounters();
    void ShowTimerArmed(bool armed);
    void SetInfo(const QString& text);
    // A run's routine text ("Receive...", the progress, the end's empty line): it never covers
    // a failure of the NMEA file said during the run.
    void SetRunInfo(const QString& text);
    void SelectBaud(int baud);
    // What one decoder result asks of the windows, after the run took its part.
    void TakeStep(const PipelineStep& step);

    // Popup menu, "DBG data", the satellites panel's status line and the control panel's send
    // line of the protocol in force.
    void ApplyProtocolLooks();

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
    std::unique_ptr<PanelPresenter> Presenter;
    ReviewStrip* Strip = nullptr;
    EventStrip* Events = nullptr; // the recording's events under the seek slider
    ReviewSaver* Saver = nullptr;
    // Where the web map's line breaks: holes in the solutions' times.
    TrackGaps PlotGaps;
};

} // namespace veltrano
