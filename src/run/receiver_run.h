// ReceiverRun: one receiver's live run without a window: the action state and protocol, the
// link with its baud search, synchronisation, watchdog and re-synchronisation, the record file
// with its safe points and the NMEA file beside binary data, commands to the receiver, and the
// pipeline every chunk goes through. The program's main window and `veltrano-cli record` both
// drive it and hear what happened by its signals; several run side by side in one process.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/action_state.h"
#include "core/app/action_state_commands.h"
#include "core/app/pipeline.h"
#include "core/app/play_pace.h"
#include "core/app/protocol_kind.h"
#include "core/station/rotation.h"
#include "io/receiver_link.h"
#include "io/record_file.h"
#include "run/run_watch.h"

namespace veltrano {

class SerialLink;
class TcpLink;
class TReadCycle;
class SeekIndexer;
class NtripClient;
class StreamServer;
class RecordRotation;

// What the next synchronisation or recording uses: the selectors of a window, the options of a
// command. Read when an action starts.
struct RunChoice {
    ProtocolKind Protocol = kProtocolNmea;
    // Port name ("TCP" for the TCP client, a name or path for a serial port), rate and TCP
    // address; the parity follows the protocol.
    LinkSettings Link;
    // The next recording's name before its time stamp.
    std::string FileName;
    // The user chose the name: an NMEA or BINR version answer leaves it (BINR2's renames it).
    bool FileChosen = false;
    // The name was given for the whole run: no version answer renames it.
    bool NameFixed = false;
    // Where a receiver that never said what it is gets recorded; empty keeps FileName.
    std::string UnansweredFileName;
    // A silent or lost recording searches the receiver again and records on.
    bool Resynchronize = true;
    // A receiver that talks but does not answer the search is recorded all the same.
    bool RecordUnanswered = false;
    // Any byte is a sign of life, not only a sentence (RTCM 3 beside NMEA for a caster).
    bool AnyByteIsLife = false;
    bool BinrCrc = true;
    // The "DBG data" box: usable, and asked for.
    RawDataBox RawData{true, false};
    // A station's recording: files in dated folders, cut by the data's clock; FileName is
    // then not used.
    std::optional<RotationPlan> Rotation;
};

class ReceiverRun : public QObject {
    Q_OBJECT

public:
    // `link`: where the run opens and sends; nullptr makes the serial port and the TCP client
    // the port name chooses between (`plainIo`: the serial port reads with blocking calls).
    explicit ReceiverRun(std::unique_ptr<ReceiverLink> link = nullptr, bool plainIo = false,
                         QObject* parent = nullptr);
    ReceiverRun(const ReceiverRun&) = delete;
    ReceiverRun& operator=(const ReceiverRun&) = delete;
    ~ReceiverRun() override;

    RunChoice Use;
    // Local time now, for the record file's stamp; tests put a fixed clock here.
    std::function<std::tm()> Clock;
    // The interference and integrity watch's thresholds for the runs that start from now on
    // (a site profile's baseline among them).
    WatchSettings Watching;
    // UTC seconds now, for a rotated recording's first file and an undated epoch's day.
    std::function<int64_t()> UtcClock;
    // Blocks for the pauses the receiver needs between commands; tests may shorten them.
    std::function<void(int ms)> Wait;
    // Asked when a search or recording starts, also one the watchdog or the timer starts: a
    // window fills `Use` from its selectors here; false (having said why) starts nothing.
    std::function<bool(RunChoice& use)> TakeChoice;

    // Another link in place of the one there (a stand-in in tests); the run must be stopped.
    void UseLink(std::unique_ptr<ReceiverLink> link);

    Pipeline& Pipe() { return *Pipeline_; }
    const Pipeline& Pipe() const { return *Pipeline_; }
    ReceiverLink& Link() { return *ActiveLink; }
    ActionState State() const { return Now; }
    ProtocolKind Protocol() const { return Use.Protocol; }
    uint64_t ReceivedBytes() const { return Received; }
    uint64_t ErrorCount() const { return Errors; }
    // The file recorded now, or last.
    const std::string& RecordName() const { return RecordedName; }
    // The device line: "unknown" until a version answer.
    const std::string& DeviceText() const { return Device; }
    // A valid sentence or frame since the last search or recording began.
    bool Heard() const { return HeardProtocol; }
    // The receiver said what it is since the last search began.
    bool Answered() const { return SearchAnswered; }
    // Why the last action failed, as the user can act on it.
    const std::string& FailureText() const { return Failure; }

    // Synchronization: opens the link and searches the receiver's rate; `thenRecord` leads
    // into a recording once it is found. False (in STOP, FailureText set) when the link did
    // not open.
    bool Synchronize(bool thenRecord);
    // Record at the chosen rate: the stamped file, the link, the start commands, the NMEA file
    // beside binary data. False (nothing left behind) when the file or the link did not open.
    bool Record();
    // Ends a search, a recording or a playback: the end commands, the files complete, the
    // link closed; a playback stopped early keeps the NMEA file that was there.
    void Stop();
    // A state set from outside (OPEN while a file is chosen).
    void SetState(ActionState state);

    // Playback of the recording Use.FileName. From STOP a new run opens it, starts its seek
    // index and reads at the receiver's pace (`normalPace`) or fast; from PLAY, FF or PAUSE it
    // goes on at that pace. False when nothing started: FailureText says why (a recording or
    // search is going on, the file did not open, or the previous playback is still ending and
    // WaitForPlaybackEnd can tell when).
    bool Play(bool normalPace);
    // PAUSE: the reading waits (a recording or search is not paused).
    void Pause();
    // Pause after every solution while playing at the receiver's pace.
    bool StepMode = false;
    // A playback thread exists (also while it ends after a stop).
    bool PlaybackRunning() const { return Thread != nullptr; }
    // Inside a piece of the playback: the thread cannot end before it returns.
    bool InPlaybackPiece() const { return HandOverDepth > 0; }
    // Waits (serving events) until the previous playback thread has ended; false when it could
    // not (inside its own piece, or it took too long).
    bool WaitForPlaybackEnd();
    // Playing or paused with a thread: the seek index takes jumps.
    bool Reviewing() const;
    // The seek index of the file played last, and whether it is of `path` as it is now.
    const SeekIndexer* Index() const { return Indexer.get(); }
    bool IndexHolds(const std::string& path) const;
    // File position of the next byte handed over, and the file's length.
    uint64_t PlayOffset() const { return Offset; }
    int64_t PlaybackLength() const { return Length; }
    // Plays on from the first solution at or after `timeS`; from STOP with the recording of
    // the index it starts there, paused. `keepAccumulating`: the statistic goes on, only the
    // decoders start afresh. False when there is nothing to jump in.
    bool JumpTo(double timeS, bool keepAccumulating);
    // The watch of the recording or playback going on, or of the last one.
    const RunWatch& Watch() const { return Watcher; }
    // Counts the runs started (play, record, search).
    uint64_t RunNumber() const { return Runs; }

    // Corrections from an NTRIP caster, handed to the receiver while it is recorded (like
    // every command) and held back otherwise; the client's GGA is the recorded receiver's
    // newest fix.
    NtripClient& Corrections() { return *Ntrip; }
    uint64_t CorrectionsSent() const { return SentCorrections; }
    uint64_t CorrectionsHeld() const { return HeldCorrections; }
    void ClearCorrectionCounts();
    // The server that shares what the link brings with other programs, as it comes; its
    // station position is the recorded receiver's newest fix.
    StreamServer& Sharing() { return *Share; }
    // A new run of any kind: counters cleared.
    void ClearCounters();
    // The recording timer's minutes: a recording starts from STOP, and ends.
    void StartByTimer();
    void StopByTimer();
    // The receiver is told to talk another protocol, blind on the chosen serial port at the
    // parity of the protocol in force; the TCP link and a port that does not open send
    // nothing. The run then reads `to`.
    void SwitchProtocol(ProtocolKind to);

    // Commands to the receiver; false when nothing is open.
    bool SendToReceiver(const Bytes& bytes);
    bool SendNmeaCommand(std::string_view text);
    void SendCommandSteps(const std::vector<CommandStep>& steps);

    // A chunk the link (or a played file) brought: through the pipeline, counted and written.
    void Incoming(const uint8_t* data, size_t length);
    // Rejected bytes the link itself saw (framing, parity).
    void CountLinkErrors(uint32_t count = 1);
    // The serial device went away or the TCP server closed the connection.
    void LinkLost();
    // Ends the chunk being dispatched: what follows belongs to a place jumped from.
    void CutChunk() { ++Cuts; }
    // Bytes through the pipeline at once, whatever the state: nothing counted or written.
    void Dispatch(ProtocolKind protocol, std::span<const uint8_t> bytes);

    // The search's step (one rate candidate, or the version question) and its timer; the
    // watchdog's one-second timer. Tests step and quicken them.
    void SearchTick();
    QTimer& SearchTimer() { return SynchroTimer; }
    QTimer& WatchdogTimer() { return WatchTimer; }
    // The search leads into a recording once the receiver is found.
    bool RecordsAfterSearch() const { return RecordAfterSync; }

signals:
    void StateChanged(ActionState state);
    // The information line: progress, "Connection Ok", why something failed.
    void Info(const QString& text);
    void DeviceTextChanged(const QString& text);
    // The name of the file to record (or recorded) changed.
    void FileNameChanged(const QString& name);
    // An NMEA receiver was heard at a search candidate's rate.
    void BaudSelected(int baud);
    // The receiver takes debug-data commands.
    void RawDataAvailable();
    // A recording or search is about to begin: a window clears its panels.
    void RunStarting(ActionState state);
    void RecordingStarted(const QString& name);
    void NmeaFileOpened(const QString& name);
    // The recording ended, well or not (RecordingFailed came first then).
    void RecordingEnded();
    // The receiver was found: where it answered and the rate it now talks at.
    void SyncSucceeded(int foundBaud, int baud);
    // The search ended without the receiver: `searched` when it ran to its end unanswered,
    // else FailureText says why (the link did not open, or went away).
    void SyncFailed(bool searched);
    // A recording could not start or had to end; `file` is set when its file was the cause.
    void RecordingFailed(const QString& why, const QString& file);
    // A receiver that talks but never answered is recorded as it comes.
    void RecordingUnanswered();
    // A rotated recording went on in `opened` at the first epoch of a new period; `closed` is
    // empty when the file before held nothing and was removed. `dateFromComputer`: the epoch
    // had only a time of day, dated by the computer's clock.
    void FileRotated(const QString& closed, const QString& opened, bool dateFromComputer);
    // The watch found events, or events it had found ended (an event comes when it opens and
    // again when it closes; a recording's are in its events file by then).
    void WatchEventsFound(const std::vector<WatchEvent>& events);
    // The events file beside the recording failed; the recording and the watch go on.
    void EventsFileFailed(const QString& reason);
    // The NMEA file beside binary data failed; the run goes on without it.
    void NmeaFileFailed(const QString& reason);
    // A silent or lost recording searches again (`why`: "no data", "Connection lost").
    void Resynchronizing(const QString& why);
    // A decoder result, after the run took its part (errors, watchdog, answers).
    void StepTaken(const PipelineStep& step);
    // A chunk is about to be dispatched, and was.
    void ChunkStarting();
    void ChunkDone(ActionState arrival, size_t length);
    // Bytes recorded, as they came (for those who share the stream).
    void BytesRecorded(const uint8_t* data, size_t length);
    // An NMEA command went to the receiver (the control panel's send line shows it).
    void CommandSent(const QString& text);
    // A second of the watch timer passed.
    void SecondPassed();
    // A piece of the played file was handed over: where the reading is, of how much.
    void PlaybackProgress(uint64_t offset, int64_t length);
    // The playback of run `run` read its file to the end and stopped.
    void PlaybackEnded(uint64_t run);
    // A playback's unfinished NMEA file was dropped; `note` says which one stays.
    void NmeaFileKept(const QString& note);
    // Corrections were handed to the receiver or held back.
    void CorrectionsForwarded();
    // The recorded receiver's newest fix, given to the NTRIP client and the stream server.
    void RoverFix(double latitudeDeg, double longitudeDeg);
    // The seek index is new (`fresh`) or has read further.
    void IndexChanged(bool fresh);
    // A jump landed at `timeS`; `keepAccumulating` as asked.
    void Jumped(bool keepAccumulating, double timeS);
    // The received or error count changed (once a chunk at most).
    void CountersChanged();
    // Bytes as the link brought them, before they are dispatched (for those who share them).
    void LinkChunk(const uint8_t* data, size_t length);

private:
    void WatchTimerTick();
    void Apply(const PipelineStep& step);
    void SearchEnded(bool found);
    void Resync(const QString& why);
    // Ends a recording; `failure` is why it had to (a write that failed), else empty.
    void EndRecording(const std::string& failure);
    bool SearchAnswered = false; // the receiver said what it is since the search began
    void ReportNmeaFileFailure();
    // The watch's new events out to those who listen; `finish` ends the watch's run.
    void ReportWatchEvents(bool finish = false);
    void Rename(const std::string& name);
    bool Choose();
    bool StartPlayback(bool normalPace);
    void EndPlayback();
    void PlaybackPiece(const uint8_t* data, size_t length);
    void PlaybackFinished(TReadCycle* thread, uint64_t run);
    void SolutionPacing();
    // Drops a playback's unfinished NMEA file; the note says which one stays (empty: none open).
    QString KeepOldNmeaFile(const std::string& why);
    // What identifies a file's index: path, size, time and protocol.
    QString IndexKey(const std::string& path) const;
    void StartIndex();
    void ForwardCorrections(const uint8_t* data, size_t length);
    void TakeRoverFix();
    void SetDevice(const std::string& text);
    LinkSettings Settings(int baud) const;

    std::unique_ptr<Pipeline> Pipeline_;
    std::unique_ptr<SerialLink> Serial;
    std::unique_ptr<TcpLink> Tcp;
    std::unique_ptr<ReceiverLink> OwnLink;
    ReceiverLink* ActiveLink = nullptr;
    RecordFile File;
    std::unique_ptr<RecordRotation> Rotator; // a rotated recording's cuts
    RunWatch Watcher;
    ActionState Now = ActionState::Stop;
    std::string RecordedName;
    std::string Device = "unknown";
    std::string Failure;
    uint64_t Received = 0;
    uint64_t Errors = 0;
    uint64_t Cuts = 0;
    int WatchTicks = 0;
    int TryingBaud = 0; // the search's rate of the moment
    int FoundBaud = 0;  // where a binary receiver answered, before it moved
    bool RecordAfterSync = false;
    bool HeardProtocol = false;
    bool InChunk = false;
    QTimer SynchroTimer;
    QTimer WatchTimer;
    // Playback.
    TReadCycle* Thread = nullptr;
    uint64_t Runs = 0;
    PlayPace Pace;
    int64_t Length = 0;
    uint64_t Offset = 0;
    uint64_t Seeks = 0; // jumps so far: a piece stops being handed over at one
    int HandOverDepth = 0;
    std::unique_ptr<SeekIndexer> Indexer;
    QString IndexedKey;
    // Corrections and sharing.
    std::unique_ptr<NtripClient> Ntrip;
    std::unique_ptr<StreamServer> Share;
    uint64_t SentCorrections = 0;
    uint64_t HeldCorrections = 0;
};

} // namespace veltrano
