// Recorder: `veltrano-cli record`, the program's recording without a screen: the same links,
// baud search, version request, start and end commands, record-file naming, NMEA file beside
// binary data, watchdog and re-synchronisation, driven by a Qt event loop.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "byte_source.h"
#include "commands.h"
#include "core/app/action_state_commands.h"
#include "core/app/pipeline.h"
#include "core/app/protocol_kind.h"
#include "io/receiver_link.h"
#include "io/record_file.h"
#include "sharing.h"

namespace veltrano {
class SerialLink;
class TcpLink;
} // namespace veltrano

namespace veltrano::cli {

struct RecordOptions {
    ProtocolKind Protocol = kProtocolNmea;
    // The rate to record at; std::nullopt searches it first (`--baud auto`).
    std::optional<int> Baud;
    // Seconds of recording before it ends by itself; 0 records until stopped.
    double DurationS = 0;
    // The record file's name before its time stamp; empty names it after the receiver.
    std::string Output;
    // A serial device path or name, or tcp://HOST:PORT.
    std::string Device;
    // The stream served to other programs, corrections fed to the receiver.
    SharingOptions Share;
};

class Recorder {
public:
    // Status lines go to `status` (a terminal gets one live line), the summary to `summary`.
    Recorder(RecordOptions options, std::FILE* status, std::FILE* summary);
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder();

    // Runs until the recording ends: by its duration or Stop (0), or by a failure (1).
    int Run();
    // Ends the recording cleanly: end commands, files closed, summary.
    void Stop();

private:
    enum class Stage { Idle, Sync, Rec, Done };

    void Start();
    // Synchronisation, as the program's Synchronization button and its timer.
    bool StartSync();
    void SyncTick();
    void SyncSucceeded();
    // A receiver that talks but never answers the version request is recorded all the same.
    void RecordUnanswered();
    void AnswerWaitOver();
    // Recording, as the program's Record and Stop.
    bool StartRecording();
    void StopRecording();
    void Resynchronize(const char* why);
    void Chunk(const uint8_t* data, size_t length);
    void Apply(const PipelineStep& step);
    void WatchTimerTick();
    RawDataBox RawData() const;
    void LinkLost();
    void SendSteps(const std::vector<CommandStep>& steps);
    bool Send(const Bytes& bytes);
    void ReportNmeaFileFailure();
    void LogLine(const std::string& text);
    void ShowStatus(bool final);
    // Ends the run with `code`; a message (if any) goes to standard error.
    void Finish(int code, const std::string& message = {});
    LinkSettings Settings() const;

    RecordOptions Options;
    std::FILE* StatusOut;
    std::FILE* SummaryOut;
    bool LiveStatus = false;
    Pipeline Pipe;
    std::unique_ptr<SerialLink> Serial;
    std::unique_ptr<TcpLink> Tcp;
    ReceiverLink* Link = nullptr;
    RecordFile Record;
    std::unique_ptr<Sharing> Shared;
    Stage State = Stage::Idle;
    int SelectedBaud = 0;
    int TryingBaud = 0;   // the search's rate of the moment
    int FoundBaud = 0;    // where a binary receiver answered the search, before it moved
    std::string FileName; // the name to stamp at the next recording
    std::string RecordName;
    std::string DeviceText = "unknown";
    std::string LastStatus = "none";
    bool RawDataAvailable = false;
    bool HeardProtocol = false; // a valid sentence or frame since the last search began
    bool Answered = false;      // the receiver's version arrived
    uint64_t Rtcm3Frames = 0;
    uint64_t ReceivedBytes = 0;
    uint64_t TotalBytes = 0; // over every file of this run
    uint32_t ErrorCount = 0;
    int WatchTicks = 0;
    int Recordings = 0;
    int ExitCode = 0;
    QTimer SynchroTimer;
    QTimer WatchTimer;
    QTimer DurationTimer;
    QTimer AnswerTimer;    // how long a recording at a given rate waits for the version
    QElapsedTimer Elapsed; // since the first recording started
};

} // namespace veltrano::cli
