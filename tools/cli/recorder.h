// Recorder: `veltrano-cli record`, the program's recording without a screen: the same links,
// baud search, version request, start and end commands, record-file naming, NMEA file beside
// binary data, watchdog and re-synchronisation of the program's run object, with a status line.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "byte_source.h"
#include "commands.h"
#include "core/app/pipeline.h"
#include "core/app/protocol_kind.h"
#include "core/station/rotation.h"
#include "run/receiver_run.h"
#include "sharing.h"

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
    // A station's files: dated folders, cut by the data's clock (Output is then not used).
    std::optional<RotationPlan> Rotation;
    // The command that failed, in the last message ("veltrano-cli NAME: ...").
    std::string CommandName = "record";
    // Each line of the status output also goes here (a station's log).
    std::function<void(const std::string&)> OnLine;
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
    // Ends it on a failure the caller found: exit status 1, `why` on standard error.
    void Fail(const std::string& why) { Finish(1, why); }
    // A line of its own in the status output.
    void LogLine(const std::string& text);

    // The run it drives, and its sharing while it shares.
    ReceiverRun& Receiving() { return Receiver; }
    const Sharing* Shared() const { return SharedStream.get(); }
    // Bytes recorded over every file of the run.
    uint64_t RecordedBytes() const { return TotalBytes; }
    // Errors over every file of the run.
    uint64_t ErrorTotal() const;

private:
    void Start();
    void ListenToRun();
    void AnswerWaitOver();
    void Step(const PipelineStep& step);
    void ShowStatus(bool final);
    // Ends the run with `code`; a message (if any) goes to standard error.
    void Finish(int code, const std::string& message = {});

    RecordOptions Options;
    std::FILE* StatusOut;
    std::FILE* SummaryOut;
    bool LiveStatus = false;
    ReceiverRun Receiver;
    std::unique_ptr<Sharing> SharedStream;
    std::string LastStatus = "none";
    uint64_t Rtcm3Frames = 0;
    uint64_t TotalBytes = 0;    // over every file of this run
    uint64_t EarlierErrors = 0; // of the files recorded before this one
    int Recordings = 0;
    int ExitCode = 0;
    bool Finished = false;
    std::string LateFailure; // a file that failed while the run was ending
    QTimer DurationTimer;
    QTimer AnswerTimer;    // how long a recording at a given rate waits for the version
    QElapsedTimer Elapsed; // since the first recording started
};

} // namespace veltrano::cli
