// The live run: search, record, watch and search again, as the main window and the headless
// recorder both need it.
#include "run/receiver_run.h"

#include <QThread>

#include <ctime>
#include <filesystem>

#include "core/app/baud_search.h"
#include "core/app/file_names.h"
#include "core/app/protocol_switch.h"
#include "core/geo/units.h"
#include "io/local_clock.h"
#include "io/ntrip_client.h"
#include "io/output_file.h"
#include "io/read_cycle.h"
#include "io/seek_indexer.h"
#include "io/serial_link.h"
#include "io/stream_server.h"
#include "io/tcp_link.h"
#include "run/port_entry_link.h"
#include "run/record_rotation.h"

namespace veltrano {

namespace {

// Between a found receiver and its recording, and between a silent recording's end and the
// new search.
constexpr int kResyncWaitMs = 500;

} // namespace

ReceiverRun::ReceiverRun(std::unique_ptr<ReceiverLink> link, bool plainIo, QObject* parent)
    : QObject(parent), Clock(LocalNow),
      UtcClock([] { return static_cast<int64_t>(std::time(nullptr)); }),
      Wait([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }),
      Pipeline_(std::make_unique<Pipeline>()) {
    if (link) {
        OwnLink = std::move(link);
    } else {
        const auto chunk = [this](const uint8_t* data, size_t length) {
            // Shared as it came, before it is dispatched.
            if (Share->Listening()) Share->Publish(data, length);
            emit LinkChunk(data, length);
            Incoming(data, length);
        };
        const auto lost = [this] { LinkLost(); };
        Serial = std::make_unique<SerialLink>(
            plainIo, chunk, [this] { CountLinkErrors(); }, lost);
        Tcp = std::make_unique<TcpLink>(chunk, lost);
        OwnLink = std::make_unique<PortEntryLink>(*Serial, *Tcp);
    }
    ActiveLink = OwnLink.get();
    Ntrip = std::make_unique<NtripClient>();
    Share = std::make_unique<StreamServer>();
    connect(Ntrip.get(), &NtripClient::Data, this, [this](const QByteArray& bytes) {
        ForwardCorrections(reinterpret_cast<const uint8_t*>(bytes.constData()),
                           static_cast<size_t>(bytes.size()));
    });
    Pipeline_->NmeaFile.SetOutput(std::make_unique<OutputFile>());
    SynchroTimer.setInterval(LooksOf(kProtocolNmea)->SynchroIntervalMs);
    connect(&SynchroTimer, &QTimer::timeout, this, [this] { SearchTick(); });
    WatchTimer.setInterval(1000);
    connect(&WatchTimer, &QTimer::timeout, this, [this] { WatchTimerTick(); });
}

ReceiverRun::~ReceiverRun() {
    // A run taken down while recording or playing still leaves its files complete.
    if (Now != ActionState::Stop && Now != ActionState::Open) Stop();
    WaitForPlaybackEnd();
    Pipe().NmeaFile.CloseNmeaFile();
    Ntrip->Stop();
    Share->Close();
}

void ReceiverRun::ClearCorrectionCounts() {
    SentCorrections = 0;
    HeldCorrections = 0;
}

void ReceiverRun::ForwardCorrections(const uint8_t* data, size_t length) {
    if (Now == ActionState::Rec && SendToReceiver(Bytes(data, data + length))) {
        SentCorrections += length;
    } else {
        HeldCorrections += length;
    }
    emit CorrectionsForwarded();
}

void ReceiverRun::TakeRoverFix() {
    const std::optional<PlotPosition> fix = Pipe().FixPosition(Use.Protocol);
    if (!fix) return;
    const double latitude = fix->Latitude * kRadToDeg;
    const double longitude = fix->Longitude * kRadToDeg;
    Ntrip->SetPosition(latitude, longitude, fix->Height);
    Share->SetStationPosition(latitude, longitude);
    emit RoverFix(latitude, longitude);
}

LinkSettings ReceiverRun::Settings(int baud) const {
    LinkSettings link = Use.Link;
    link.Baud = baud;
    link.OddParity = LooksOf(Use.Protocol) && LooksOf(Use.Protocol)->OddParity;
    return link;
}

void ReceiverRun::SetState(ActionState state) {
    Now = state;
    emit StateChanged(state);
}

void ReceiverRun::ClearCounters() {
    Received = 0;
    Errors = 0;
    emit CountersChanged();
}

void ReceiverRun::UseLink(std::unique_ptr<ReceiverLink> link) {
    OwnLink = std::move(link);
    ActiveLink = OwnLink.get();
}

bool ReceiverRun::Choose() {
    return !TakeChoice || TakeChoice(Use);
}

void ReceiverRun::SetDevice(const std::string& text) {
    Device = text;
    emit DeviceTextChanged(QString::fromStdString(Device));
}

void ReceiverRun::StartByTimer() {
    if (Now == ActionState::Stop) Record();
}

void ReceiverRun::StopByTimer() {
    if (Now != ActionState::Rec) return;
    emit Info({});
    Stop();
}

void ReceiverRun::SwitchProtocol(ProtocolKind to) {
    // The receiver needs this long to take the command before its port is closed.
    constexpr int kSwitchWaitMs = 200;
    const std::optional<Bytes> command = ProtocolSwitchCommand(Use.Protocol, to, Use.BinrCrc);
    const std::string& port = Use.Link.PortName;
    if (command && port != "TCP" && port != "NONE" && !port.empty() && Use.Link.Baud > 0 &&
        ActiveLink->Open(Settings(Use.Link.Baud))) {
        SendToReceiver(*command);
        Wait(kSwitchWaitMs);
        ActiveLink->Close();
    }
    Use.Protocol = to;
    if (const std::optional<ProtocolLooks> looks = LooksOf(to))
        SynchroTimer.setInterval(looks->SynchroIntervalMs);
}

bool ReceiverRun::Synchronize(bool thenRecord) {
    RecordAfterSync = thenRecord;
    Failure.clear();
    if (!Choose()) {
        RecordAfterSync = false;
        return false;
    }
    if (!ActiveLink->Open(Settings(Use.Link.Baud))) {
        RecordAfterSync = false;
        const std::string why = ActiveLink->OpenFailureText();
        Failure = why.empty() ? "Connection failed" : why;
        // A TCP host that does not answer leaves STOP without a word.
        if (Use.Link.PortName != "TCP") {
            SetDevice("unknown");
            emit Info(QString::fromStdString(Failure));
        }
        emit SyncFailed(false);
        return false;
    }
    emit Info(QString::fromStdString(ConnectionBaudText(Use.Link.Baud)));
    if (const std::optional<ProtocolLooks> looks = LooksOf(Use.Protocol))
        SynchroTimer.setInterval(looks->SynchroIntervalMs);
    const std::vector<Bytes> request = Pipe().Sync.Start(Use.Protocol, Use.Link.Baud, Use.BinrCrc);
    SynchroTimer.start();
    Errors = 0;
    emit CountersChanged();
    TryingBaud = Use.Link.Baud;
    FoundBaud = 0;
    HeardProtocol = false;
    SearchAnswered = false;
    Pipe().ResetDecoders();
    ++Runs;
    emit RunStarting(ActionState::Sync);
    SetState(ActionState::Sync);
    for (const Bytes& frame : request)
        SendToReceiver(frame);
    return true;
}

void ReceiverRun::SearchTick() {
    if (Now != ActionState::Sync) return;
    const SyncAction action = Pipe().Sync.Tick();
    switch (action.What) {
    case SyncAction::Kind::Succeeded:
        Errors = 0;
        SearchEnded(true);
        break;
    case SyncAction::Kind::AskVersion:
        if (action.WaitBeforeMs > 0) Wait(action.WaitBeforeMs);
        for (const Bytes& frame : action.Frames)
            SendToReceiver(frame);
        break;
    case SyncAction::Kind::Failed:
        SearchEnded(false);
        break;
    case SyncAction::Kind::TryBaud:
        emit Info(QString::fromStdString(ConnectionBaudText(action.Baud)));
        TryingBaud = action.Baud;
        ActiveLink->SetBaud(action.Baud); // a TCP stream has no rate
        Pipe().ResetDecoders();
        for (const Bytes& frame : action.Frames)
            SendToReceiver(frame);
        break;
    }
}

void ReceiverRun::SearchEnded(bool found) {
    SynchroTimer.stop();
    ActiveLink->Close();
    const bool record = RecordAfterSync;
    RecordAfterSync = false;
    SetState(ActionState::Stop);
    if (found) {
        emit Info("Connection Ok");
        emit SyncSucceeded(FoundBaud != 0 ? FoundBaud : Use.Link.Baud, Use.Link.Baud);
    } else if (!(record && Use.RecordUnanswered && HeardProtocol)) {
        SetDevice("unknown");
        emit Info("Connection failed");
        emit SyncFailed(true);
        return;
    }
    // Found, or a receiver that only talks, which is still worth keeping.
    if (!record) return;
    Wait(kResyncWaitMs);
    // Someone may have stopped or started something meanwhile.
    if (Now != ActionState::Stop) return;
    const bool answered = SearchAnswered;
    if (!answered && !Use.NameFixed && !Use.UnansweredFileName.empty())
        Rename(Use.UnansweredFileName);
    if (Record() && !answered) emit RecordingUnanswered();
}

void ReceiverRun::Rename(const std::string& name) {
    Use.FileName = name;
    emit FileNameChanged(QString::fromStdString(name));
}

bool ReceiverRun::Record() {
    RecordAfterSync = false;
    Failure.clear();
    if (!Choose()) return false;
    std::string name;
    if (Use.Rotation) {
        Rotator = std::make_unique<RecordRotation>(*Use.Rotation, Use.Protocol,
                                                   IsBinaryProtocol(Use.Protocol));
        Rotator->Rotated = [this](const std::string& closed, const std::string& opened,
                                  bool dateFromComputer) {
            // The events go beside the file the bytes go to; a file that only took the data's
            // name takes its events file along.
            std::error_code ignored; // none made yet, or it stays where it is
            if (closed.empty())
                std::filesystem::rename(EventsFileNameBeside(RecordedName),
                                        EventsFileNameBeside(opened), ignored);
            Watcher.MoveTo(EventsFileNameBeside(opened));
            RecordedName = opened;
            Rename(opened);
            emit FileRotated(QString::fromStdString(closed), QString::fromStdString(opened),
                             dateFromComputer);
        };
        name = Rotator->FirstFile(UtcClock());
        if (name.empty()) {
            Failure = Rotator->FailureText();
            Rotator.reset();
            emit Info(QString::fromStdString(Failure));
            emit RecordingFailed(QString::fromStdString(Failure), {});
            return false;
        }
    } else {
        Rotator.reset();
        name = StampRecordFileName(Use.FileName, Clock());
    }
    Rename(name);
    if (!File.Create(name)) {
        Failure = File.FailureText();
        emit Info(QString::fromStdString(Failure));
        emit RecordingFailed(QString::fromStdString(Failure), QString::fromStdString(name));
        return false;
    }
    if (!ActiveLink->Open(Settings(Use.Link.Baud))) {
        // A recording that never started leaves no empty file behind (the timer retries
        // every second while its start minute lasts).
        File.Discard();
        const std::string why = ActiveLink->OpenFailureText();
        Failure = why.empty() ? "Connection failed" : why;
        if (!why.empty()) emit Info(QString::fromStdString(why));
        emit RecordingFailed(QString::fromStdString(Failure), {});
        return false;
    }
    RecordedName = name;
    ClearCounters();
    WatchTicks = 0;
    HeardProtocol = false;
    emit Info("Wait...");
    WatchTimer.start();
    Pipe().ResetDecoders();
    ++Runs;
    emit RunStarting(ActionState::Rec);
    SetState(ActionState::Rec);
    // The watch reads the panels' sky and solution.
    Pipe().SetPanelsOn(true);
    Watcher.Start(Watching, true, EventsFileNameBeside(name));
    ReportWatchEvents();
    SendCommandSteps(StartRecordingCommands(Use.Protocol, Use.RawData, Use.BinrCrc));
    if (IsBinaryProtocol(Use.Protocol)) {
        const std::string nmea = NmeaFileNameBeside(name);
        if (Pipe().NmeaFile.OpenNmeaFile(nmea)) {
            Pipe().NmeaFile.HoldEpochs(Rotator != nullptr);
            emit NmeaFileOpened(QString::fromStdString(nmea));
        } else {
            ReportNmeaFileFailure();
        }
    }
    emit RecordingStarted(QString::fromStdString(name));
    return true;
}

void ReceiverRun::Stop() {
    switch (Now) {
    case ActionState::Sync:
        RecordAfterSync = false;
        SynchroTimer.stop();
        ActiveLink->Close();
        SetDevice("unknown");
        SetState(ActionState::Stop);
        break;
    case ActionState::Rec:
        EndRecording({});
        break;
    case ActionState::Play:
    case ActionState::Ff:
    case ActionState::Pause:
        EndPlayback();
        break;
    default:
        SetState(ActionState::Stop);
        break;
    }
}

void ReceiverRun::EndRecording(const std::string& failure) {
    SendCommandSteps(EndRecordingCommands(Use.Protocol, Use.RawData, Use.BinrCrc));
    Pipe().NmeaFile.CloseNmeaFile();
    Pipe().NmeaFile.HoldEpochs(false);
    ReportNmeaFileFailure();
    ReportWatchEvents(true);
    WatchTimer.stop();
    ActiveLink->Close();
    const bool closed = File.Close();
    SetState(ActionState::Stop);
    // A failed write says why; else a close that failed does.
    if (!failure.empty() || !closed) {
        Failure = failure.empty() ? File.FailureText() : failure;
        emit Info(QString::fromStdString(Failure));
        emit RecordingFailed(QString::fromStdString(Failure), QString::fromStdString(RecordedName));
    }
    emit RecordingEnded();
}

bool ReceiverRun::SendToReceiver(const Bytes& bytes) {
    if (bytes.empty() || !ActiveLink->IsOpen()) return false;
    return ActiveLink->Send(bytes);
}

bool ReceiverRun::SendNmeaCommand(std::string_view text) {
    emit CommandSent(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    const auto frame = BuildNmeaCommand(text);
    return frame && SendToReceiver(*frame);
}

void ReceiverRun::SendCommandSteps(const std::vector<CommandStep>& steps) {
    // The receiver needs the pauses between the commands.
    for (const CommandStep& step : steps) {
        if (step.WaitBeforeMs > 0) Wait(step.WaitBeforeMs);
        if (!step.NmeaText.empty()) {
            SendNmeaCommand(step.NmeaText);
        } else if (!step.Frame.empty()) {
            SendToReceiver(step.Frame);
        }
    }
}

void ReceiverRun::Incoming(const uint8_t* data, size_t length) {
    if (Now == ActionState::Stop || Now == ActionState::Open) return;
    // Counting and writing follow the state the chunk arrived in, even when a solution inside
    // it paused a playback.
    const ActionState arrival = Now;
    const uint64_t cuts = Cuts;
    const uint64_t errorsBefore = Errors;
    InChunk = true;
    emit ChunkStarting();
    Pipe().Feed(
        Use.Protocol, {data, length}, [this] { return Now == ActionState::Sync; },
        [&](size_t used, const PipelineStep& step) {
            Apply(step);
            if (arrival == ActionState::Play || arrival == ActionState::Ff ||
                arrival == ActionState::Rec)
                Watcher.Take(Pipe(), Use.Protocol, step);
            // The cut follows the epoch the recorded bytes hold, counted as they are written.
            if (Rotator && arrival == ActionState::Rec && Now == ActionState::Rec)
                Rotator->Take(Pipe(), used, step, UtcClock(), Pipe().NmeaFile);
            return cuts == Cuts;
        });
    // Every byte of a binary protocol or of RTCM 3 is a sign of life: once a chunk.
    if ((Use.Protocol != kProtocolNmea || Use.AnyByteIsLife) && length > 0) WatchTicks = 0;
    if (arrival == ActionState::Play || arrival == ActionState::Ff || arrival == ActionState::Rec) {
        Received += length;
        if (arrival == ActionState::Rec && Now == ActionState::Rec) {
            // A failed write or safe point ends the recording on this chunk: the file keeps
            // every byte before it, and the user reads why.
            const bool written = Rotator ? Rotator->Write(File, data, length, Received)
                                         : File.Append(data, length, Received);
            if (written) {
                emit BytesRecorded(data, length);
            } else {
                EndRecording(Rotator && !Rotator->FailureText().empty() ? Rotator->FailureText()
                                                                        : File.FailureText());
            }
        }
    }
    InChunk = false;
    ReportNmeaFileFailure();
    ReportWatchEvents();
    if (Errors != errorsBefore || arrival == ActionState::Play || arrival == ActionState::Ff ||
        arrival == ActionState::Rec)
        emit CountersChanged();
    emit ChunkDone(arrival, length);
}

void ReceiverRun::Dispatch(ProtocolKind protocol, std::span<const uint8_t> bytes) {
    Pipe().Feed(protocol, bytes, Now == ActionState::Sync,
                [this](size_t, const PipelineStep& step) {
                    Apply(step);
                    return true;
                });
}

void ReceiverRun::Apply(const PipelineStep& step) {
    Errors += step.Rejected;
    if (!step.Rejected) HeardProtocol = true;
    if (step.DataHeard) WatchTicks = 0;
    if (!step.SendNmeaText.empty()) {
        SendNmeaCommand(step.SendNmeaText);
    } else if (!step.Send.empty()) {
        SendToReceiver(step.Send);
    }
    if (step.BaudToSelect) {
        Use.Link.Baud = *step.BaudToSelect;
        emit BaudSelected(*step.BaudToSelect);
    }
    // The receiver has moved its port to the chosen rate; ours follows.
    if (step.PortBaud) {
        FoundBaud = TryingBaud;
        ActiveLink->SetBaud(Use.Link.Baud);
    }
    if (step.DeviceText) {
        SetDevice(*step.DeviceText);
        SearchAnswered = SearchAnswered || Device != "unknown";
    }
    if (step.RawDataAvailable) {
        Use.RawData.Enabled = true;
        emit RawDataAvailable();
    }
    if (!Use.NameFixed && (step.Rename == VersionRename::Always ||
                           (step.Rename == VersionRename::UnlessChosen && !Use.FileChosen)))
        Rename(VersionFileName(Device, Use.Link.PortName, Use.Protocol));
    emit StepTaken(step);
    if (step.SyncSucceeded && Now == ActionState::Sync) SearchEnded(true);
    // The caster's GGA and the shared station's position: the receiver's newest fix while it
    // is recorded, whatever the panels show.
    if (step.Solution && Now == ActionState::Rec) TakeRoverFix();
    if (step.Solution) SolutionPacing();
}

void ReceiverRun::CountLinkErrors(uint32_t count) {
    Errors += count;
    // Inside a chunk the count is told once, at its end.
    if (!InChunk) emit CountersChanged();
}

void ReceiverRun::WatchTimerTick() {
    // A quiet stream holds no sentence of the NMEA file longer than a second.
    Pipe().NmeaFile.Flush();
    ReportNmeaFileFailure();
    const bool tcp = Use.Link.PortName == "TCP" && ActiveLink->IsOpen();
    const WatchTick tick =
        WatchdogTick(WatchTicks, Now == ActionState::Rec, Use.Resynchronize, tcp);
    WatchTicks = tick.WatchTicks;
    if (tick.Resynchronize) {
        Resync("no data");
        return;
    }
    emit SecondPassed();
}

void ReceiverRun::Resync(const QString& why) {
    emit Resynchronizing(why);
    EndRecording({});
    Wait(kResyncWaitMs);
    if (Now != ActionState::Stop) return;
    // A base station is never asked anything: its stream is recorded again at once.
    if (Use.Protocol == kProtocolRtcm3) {
        Record();
    } else {
        Synchronize(true);
    }
}

void ReceiverRun::LinkLost() {
    // What the link had received is through the pipeline and on disk by now.
    if (Now == ActionState::Rec) {
        emit Info("Connection lost");
        if (Use.Resynchronize) {
            Resync("Connection lost");
        } else {
            EndRecording({});
        }
    } else if (Now == ActionState::Sync) {
        RecordAfterSync = false;
        SynchroTimer.stop();
        ActiveLink->Close();
        Failure = "Connection lost";
        SetDevice("unknown");
        emit Info("Connection lost");
        SetState(ActionState::Stop);
        emit SyncFailed(false);
    }
}

void ReceiverRun::ReportWatchEvents(bool finish) {
    const std::vector<WatchEvent> events = finish ? Watcher.Finish() : Watcher.TakeNew();
    if (const std::optional<std::string> why = Watcher.TakeFailure())
        emit EventsFileFailed(QString::fromStdString(*why));
    if (!events.empty()) emit WatchEventsFound(events);
}

void ReceiverRun::ReportNmeaFileFailure() {
    // The run goes on without the NMEA file; the user hears why once.
    if (const std::optional<std::string> reason = Pipe().NmeaFile.TakeFailure()) {
        emit Info("NMEA file error: " + QString::fromStdString(*reason));
        emit NmeaFileFailed(QString::fromStdString(*reason));
    }
}

} // namespace veltrano
