// The headless recorder: the program's synchronise-then-record sequence on the same core rows
// and io links, with a status line instead of the information panel.
#include "recorder.h"

#include <QCoreApplication>
#include <QThread>

#include <ctime>
#include <unistd.h>

#include "core/app/action_state.h"
#include "core/app/action_state_commands.h"
#include "core/app/baud_search.h"
#include "core/app/file_names.h"
#include "core/app/port_list_text.h"
#include "core/app/protocol_switch.h"
#include "core/panels/position_texts.h"
#include "io/local_clock.h"
#include "io/serial_link.h"
#include "io/tcp_link.h"

namespace veltrano::cli {

namespace {

// As the program: the pause between a found receiver and its recording, and between a
// silent recording's end and the new search.
constexpr unsigned long kResyncWaitMs = 500;
// Rate asked of a binary receiver, and the first one tried for NMEA, when none is given.
constexpr int kDefaultBaud = 115200;
// How long a recording at a given rate waits for the version answer, as a search would.
constexpr int kAnswerWaitMs = 2000;

std::string Clock(int64_t ms) {
    const int64_t s = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

// A receiver that has not said what it is: the file is named by its protocol (and the time).
std::string ProtocolFileName(ProtocolKind protocol) {
    const std::string standard = LooksOf(protocol)->DefaultFileName;
    return ProtocolName(protocol) + standard.substr(standard.find('.'));
}

std::string NoAnswerText(ProtocolKind protocol) {
    return std::string("the receiver did not answer the version request; recording its ") +
           ProtocolName(protocol) + " as it comes";
}

} // namespace

Recorder::Recorder(RecordOptions options, std::FILE* status, std::FILE* summary)
    : Options(std::move(options)), StatusOut(status), SummaryOut(summary),
      LiveStatus(isatty(fileno(status)) != 0) {
    const auto chunk = [this](const uint8_t* data, size_t length) { Chunk(data, length); };
    const auto lost = [this] { LinkLost(); };
    std::string host, port;
    if (ParseTcpDevice(Options.Device, host, port)) {
        Tcp = std::make_unique<TcpLink>(chunk, lost);
        Link = Tcp.get();
    } else {
        Serial = std::make_unique<SerialLink>(
            false, chunk, [this] { ++ErrorCount; }, lost);
        Link = Serial.get();
    }
    SelectedBaud = Options.Baud.value_or(kDefaultBaud);
    // Until the receiver says what it is (a search's answer names the file after it).
    FileName = Options.Output.empty() ? ProtocolFileName(Options.Protocol) : Options.Output;
    Pipe.NmeaFile.SetOutput(std::make_unique<OutputFile>());
    SynchroTimer.setInterval(LooksOf(Options.Protocol)->SynchroIntervalMs);
    QObject::connect(&SynchroTimer, &QTimer::timeout, [this] { SyncTick(); });
    WatchTimer.setInterval(1000);
    QObject::connect(&WatchTimer, &QTimer::timeout, [this] { WatchTimerTick(); });
    AnswerTimer.setSingleShot(true);
    AnswerTimer.setInterval(kAnswerWaitMs);
    QObject::connect(&AnswerTimer, &QTimer::timeout, [this] { AnswerWaitOver(); });
    DurationTimer.setSingleShot(true);
    QObject::connect(&DurationTimer, &QTimer::timeout, [this] { Finish(0); });
}

Recorder::~Recorder() = default;

LinkSettings Recorder::Settings() const {
    LinkSettings link;
    if (Tcp) {
        link.PortName = "TCP";
        ParseTcpDevice(Options.Device, link.TcpHost, link.TcpPort);
    } else {
        link.PortName = Options.Device;
    }
    link.Baud = SelectedBaud;
    link.OddParity = LooksOf(Options.Protocol)->OddParity;
    return link;
}

int Recorder::Run() {
    QTimer::singleShot(0, [this] { Start(); });
    QCoreApplication::exec();
    return ExitCode;
}

void Recorder::Start() {
    if (Options.Share.Serve || Options.Share.Ntrip) {
        // Corrections reach the receiver only while it is recorded, as every command does.
        Shared = std::make_unique<Sharing>(
            [this](const Bytes& bytes) { return State == Stage::Rec && Send(bytes); },
            [this](const std::string& text) { LogLine(text); });
        std::string error;
        if (!Shared->Start(Options.Share, error)) {
            Finish(1, error);
            return;
        }
    }
    // A given rate is recorded at once, as the program's Record does; "auto" finds the
    // receiver first, as its Synchronization does before the watchdog's recordings.
    // RTCM 3 is never asked anything: a base station's stream is recorded as it comes.
    if (Options.Baud || Options.Protocol == kProtocolRtcm3) {
        if (StartRecording() && Options.Protocol != kProtocolRtcm3) {
            // Its answer is waited for while recording, and names the files that follow; the
            // NMEA start commands ask for it already.
            if (IsBinaryProtocol(Options.Protocol))
                Send(VersionRequestFrame(Options.Protocol, true));
            AnswerTimer.start();
        }
    } else {
        StartSync();
    }
}

RawDataBox Recorder::RawData() const {
    // Debug data stay off; the box is usable for binary receivers and for NMEA receivers
    // whose version says they take the command.
    return {IsBinaryProtocol(Options.Protocol) || RawDataAvailable, false};
}

bool Recorder::Send(const Bytes& bytes) {
    return !bytes.empty() && Link->IsOpen() && Link->Send(bytes);
}

void Recorder::SendSteps(const std::vector<CommandStep>& steps) {
    // The receiver needs the pauses between the commands.
    for (const CommandStep& step : steps) {
        if (step.WaitBeforeMs > 0) QThread::msleep(static_cast<unsigned long>(step.WaitBeforeMs));
        Send(step.Frame);
    }
}

bool Recorder::StartSync() {
    if (!Link->Open(Settings())) {
        const std::string why = Link->OpenFailureText();
        Finish(1, why.empty() ? "Connection failed" : why);
        return false;
    }
    State = Stage::Sync;
    std::fprintf(StatusOut, "synchronising with %s...\n", Options.Device.c_str());
    Pipe.ResetDecoders();
    TryingBaud = SelectedBaud;
    FoundBaud = 0;
    HeardProtocol = false;
    Answered = false;
    const std::vector<Bytes> request =
        Pipe.Sync.Start(Options.Protocol, SelectedBaud, /*binrCrc=*/true);
    SynchroTimer.start();
    for (const Bytes& frame : request)
        Send(frame);
    return true;
}

void Recorder::SyncTick() {
    if (State != Stage::Sync) return;
    const SyncAction action = Pipe.Sync.Tick();
    switch (action.What) {
    case SyncAction::Kind::Succeeded:
        SyncSucceeded();
        break;
    case SyncAction::Kind::AskVersion:
        if (action.WaitBeforeMs > 0)
            QThread::msleep(static_cast<unsigned long>(action.WaitBeforeMs));
        for (const Bytes& frame : action.Frames)
            Send(frame);
        break;
    case SyncAction::Kind::Failed:
        SynchroTimer.stop();
        Link->Close();
        // At a given rate (or over TCP) a receiver that only talks is still worth keeping.
        if (HeardProtocol && (Options.Baud || Tcp)) {
            RecordUnanswered();
            return;
        }
        Finish(1, "Connection failed: no receiver answered on " + Options.Device);
        break;
    case SyncAction::Kind::TryBaud:
        if (LiveStatus) std::fprintf(StatusOut, "%s\n", ConnectionBaudText(action.Baud).c_str());
        TryingBaud = action.Baud;
        if (Serial) Serial->SetPortBaud(action.Baud); // a TCP stream has no rate
        Pipe.ResetDecoders();
        for (const Bytes& frame : action.Frames)
            Send(frame);
        break;
    }
}

void Recorder::SyncSucceeded() {
    SynchroTimer.stop();
    Link->Close();
    State = Stage::Idle;
    if (FoundBaud == 0 || FoundBaud == SelectedBaud) {
        std::fprintf(StatusOut, "Connection Ok: %s at %d baud\n", DeviceText.c_str(), SelectedBaud);
    } else {
        std::fprintf(StatusOut, "Connection Ok: %s found at %d baud, moved to %d baud\n",
                     DeviceText.c_str(), FoundBaud, SelectedBaud);
    }
    QThread::msleep(kResyncWaitMs);
    // An NMEA receiver is found by its sentences alone; it may still not have answered.
    if (Answered) {
        StartRecording();
    } else {
        RecordUnanswered();
    }
}

void Recorder::RecordUnanswered() {
    State = Stage::Idle;
    if (Options.Output.empty()) FileName = ProtocolFileName(Options.Protocol);
    if (!StartRecording()) return;
    LogLine(NoAnswerText(Options.Protocol));
}

void Recorder::AnswerWaitOver() {
    if (State != Stage::Rec || Answered || !HeardProtocol) return;
    LogLine(NoAnswerText(Options.Protocol));
}

bool Recorder::StartRecording() {
    const std::string name = StampRecordFileName(FileName, LocalNow());
    FileName = name;
    if (!Record.Create(name)) {
        Finish(1, name + ": " + Record.FailureText());
        return false;
    }
    if (!Link->Open(Settings())) {
        // A recording that never started leaves no empty file behind.
        Record.Discard();
        const std::string why = Link->OpenFailureText();
        Finish(1, why.empty() ? "Connection failed" : why);
        return false;
    }
    RecordName = name;
    ++Recordings;
    ReceivedBytes = 0;
    WatchTicks = 0;
    Pipe.ResetDecoders();
    Rtcm3.Reset();
    State = Stage::Rec;
    if (!Elapsed.isValid()) {
        Elapsed.start();
        if (Options.DurationS > 0)
            // Half up; the duration is never negative.
            // NOLINTNEXTLINE(bugprone-incorrect-roundings)
            DurationTimer.start(static_cast<int>(Options.DurationS * 1000.0 + 0.5));
    }
    WatchTimer.start();
    std::fprintf(StatusOut, "recording %s\n", name.c_str());
    SendSteps(StartRecordingCommands(Options.Protocol, RawData(), true));
    if (IsBinaryProtocol(Options.Protocol)) {
        const std::string nmea = NmeaFileNameBeside(name);
        if (Pipe.NmeaFile.OpenNmeaFile(nmea)) {
            std::fprintf(StatusOut, "NMEA file %s\n", nmea.c_str());
        } else {
            ReportNmeaFileFailure();
        }
    }
    return true;
}

void Recorder::StopRecording() {
    if (State != Stage::Rec) return;
    SendSteps(EndRecordingCommands(Options.Protocol, RawData(), true));
    Pipe.NmeaFile.CloseNmeaFile();
    ReportNmeaFileFailure();
    WatchTimer.stop();
    Link->Close();
    State = Stage::Idle;
    if (!Record.Close()) {
        Finish(1, RecordName + ": " + Record.FailureText());
    }
}

void Recorder::Resynchronize(const char* why) {
    std::fprintf(StatusOut, "%s%s: synchronising again\n", LiveStatus ? "\n" : "", why);
    StopRecording();
    if (State == Stage::Done) return;
    QThread::msleep(kResyncWaitMs);
    if (Options.Protocol == kProtocolRtcm3) {
        StartRecording();
    } else {
        StartSync();
    }
}

void Recorder::Chunk(const uint8_t* data, size_t length) {
    if (State != Stage::Sync && State != Stage::Rec) return;
    // Counting and writing follow the stage the chunk arrived in, as in the program.
    const Stage arrival = State;
    const ProtocolKind protocol = Options.Protocol;
    for (size_t i = 0; i < length; ++i) {
        const int result = Pipe.FeedByte(protocol, data[i]);
        if (result == 0) continue;
        const PipelineStep step = Pipe.Dispatch(protocol, result, State == Stage::Sync);
        if (!step.Rejected) HeardProtocol = true;
        Apply(step);
        if (State == Stage::Done) return;
    }
    if (protocol == kProtocolRtcm3) {
        Rtcm3.Feed({data, length}, [this](const Rtcm3Frame& frame) {
            ++Rtcm3Frames;
            if (!frame.CrcGood) ++ErrorCount;
        });
    }
    // A base station's RTCM 3 is no sentence or frame of ours, yet it is the receiver talking.
    const bool caster = Options.Share.Serve && Options.Share.Serve->Caster;
    if ((IsBinaryProtocol(protocol) || protocol == kProtocolRtcm3 || caster) && length > 0)
        WatchTicks = 0;
    if (arrival == Stage::Rec && State == Stage::Rec) {
        ReceivedBytes += length;
        TotalBytes += length;
        if (!Record.Append(data, length, ReceivedBytes)) {
            const std::string why = Record.FailureText();
            StopRecording();
            Finish(1, RecordName + ": " + why);
            return;
        }
        if (Shared) Shared->Received(data, length);
    }
    ReportNmeaFileFailure();
}

void Recorder::Apply(const PipelineStep& step) {
    if (step.Rejected) ++ErrorCount;
    if (step.DataHeard) WatchTicks = 0;
    if (!step.Send.empty()) Send(step.Send);
    if (step.BaudToSelect) SelectedBaud = *step.BaudToSelect;
    if (step.PortBaud) {
        FoundBaud = TryingBaud;
        if (Serial) Serial->SetPortBaud(SelectedBaud);
    }
    if (step.DeviceText) {
        DeviceText = *step.DeviceText;
        Answered = Answered || DeviceText != "unknown";
        // An answer while recording names the files that follow, as a search's would.
        if (State == Stage::Rec && Options.Output.empty() && DeviceText != "unknown")
            FileName = VersionFileName(DeviceText, Tcp ? "TCP" : Options.Device, Options.Protocol);
    }
    if (step.RawDataAvailable) RawDataAvailable = true;
    // Named after the receiver as the program does, unless the user named the file.
    if (step.Rename != VersionRename::None && Options.Output.empty()) {
        FileName = VersionFileName(DeviceText, Tcp ? "TCP" : Options.Device, Options.Protocol);
    }
    if (step.Solution && State == Stage::Rec) {
        const PositionTexts texts =
            Options.Protocol == kProtocolBinr    ? BinrPositionTexts(Pipe.Binr())
            : Options.Protocol == kProtocolBinr2 ? Binr2PositionTexts(Pipe.Binr2())
                                                 : NmeaPositionTexts(Pipe.Nmea(), false);
        if (texts.Status.Set) LastStatus = texts.Status.Text;
        if (Shared) {
            if (const std::optional<PlotPosition> fix = Pipe.FixPosition(Options.Protocol)) {
                constexpr double kDegrees = 180.0 / 3.14159265358979323846;
                Shared->Position(fix->Latitude * kDegrees, fix->Longitude * kDegrees, fix->Height);
            }
        }
    }
    if (step.SyncSucceeded && State == Stage::Sync) SyncSucceeded();
}

void Recorder::WatchTimerTick() {
    // A quiet stream holds no sentence of the NMEA file longer than a second.
    Pipe.NmeaFile.Flush();
    ReportNmeaFileFailure();
    const WatchTick tick =
        WatchdogTick(WatchTicks, State == Stage::Rec, true, Tcp && Tcp->IsOpen());
    WatchTicks = tick.WatchTicks;
    if (tick.Resynchronize) {
        Resynchronize("no data");
        return;
    }
    ShowStatus(false);
}

void Recorder::LinkLost() {
    if (State == Stage::Rec) {
        Resynchronize("Connection lost");
    } else if (State == Stage::Sync) {
        SynchroTimer.stop();
        Finish(1, "Connection lost");
    }
}

void Recorder::ReportNmeaFileFailure() {
    if (const std::optional<std::string> reason = Pipe.NmeaFile.TakeFailure()) {
        std::fprintf(StatusOut, "%sNMEA file error: %s\n", LiveStatus ? "\n" : "", reason->c_str());
    }
}

void Recorder::LogLine(const std::string& text) {
    // A line of its own, above the live status line.
    std::fprintf(StatusOut, "%s%s\n", LiveStatus ? "\r\033[K" : "", text.c_str());
    std::fflush(StatusOut);
}

void Recorder::ShowStatus(bool final) {
    const int64_t ms = Elapsed.isValid() ? Elapsed.elapsed() : 0;
    const double rate =
        ms > 0 ? static_cast<double>(TotalBytes) * 1000.0 / static_cast<double>(ms) / 1024.0 : 0.0;
    char line[256];
    // A base station's stream has frames, not solutions.
    const std::string tail = Options.Protocol == kProtocolRtcm3
                                 ? "frames " + std::to_string(Rtcm3Frames)
                                 : "solution " + LastStatus;
    std::snprintf(line, sizeof line, "%s  %s  %.1f kB/s  err %u  %s", Clock(ms).c_str(),
                  ReceivedSizeText(TotalBytes).c_str(), rate, ErrorCount, tail.c_str());
    const std::string shared = Shared && !final ? Shared->StatusText() : std::string();
    if (final) {
        std::fprintf(SummaryOut, "%s: %d file%s, %llu bytes, %s\n", RecordName.c_str(), Recordings,
                     Recordings == 1 ? "" : "s", static_cast<unsigned long long>(TotalBytes), line);
        std::fflush(SummaryOut);
    } else if (LiveStatus) {
        std::fprintf(StatusOut, "\rREC %s%s\033[K", line, shared.c_str());
        std::fflush(StatusOut);
    }
}

void Recorder::Stop() {
    Finish(0);
}

void Recorder::Finish(int code, const std::string& message) {
    if (State == Stage::Done) return;
    SynchroTimer.stop();
    DurationTimer.stop();
    AnswerTimer.stop();
    if (State == Stage::Rec) StopRecording();
    // StopRecording may have failed and finished already with its own message.
    if (State == Stage::Done) return;
    if (State == Stage::Sync) Link->Close();
    State = Stage::Done;
    if (Shared) Shared->Stop();
    if (LiveStatus) std::fputs("\n", StatusOut);
    if (!message.empty()) std::fprintf(StatusOut, "veltrano-cli record: %s\n", message.c_str());
    if (Recordings > 0) ShowStatus(true);
    ExitCode = code;
    QCoreApplication::exit(code);
}

} // namespace veltrano::cli
