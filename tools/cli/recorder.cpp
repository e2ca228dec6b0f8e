// The headless recorder: the program's run object, with a status line instead of the
// information panel.
#include "recorder.h"

#include <QCoreApplication>

#include <ctime>
#include <unistd.h>

#include "core/app/action_state.h"
#include "core/app/baud_search.h"
#include "core/app/file_names.h"
#include "core/app/protocol_switch.h"
#include "core/geo/units.h"
#include "core/panels/position_texts.h"
#include "core/watch/watch_event.h"

namespace veltrano::cli {

namespace {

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
    RunChoice& use = Receiver.Use;
    use.Protocol = Options.Protocol;
    const bool tcp = ParseTcpDevice(Options.Device, use.Link.TcpHost, use.Link.TcpPort);
    use.Link.PortName = tcp ? "TCP" : Options.Device;
    use.Link.Baud = Options.Baud.value_or(kDefaultBaud);
    // Until the receiver says what it is (a search's answer names the file after it).
    use.UnansweredFileName = ProtocolFileName(Options.Protocol);
    use.FileName = Options.Output.empty() ? use.UnansweredFileName : Options.Output;
    use.NameFixed = !Options.Output.empty();
    use.Resynchronize = true;
    use.Rotation = Options.Rotation;
    // At a given rate (or over TCP) a receiver that only talks is still worth keeping.
    use.RecordUnanswered = Options.Baud.has_value() || tcp;
    // A base station's RTCM 3 beside the sentences is the receiver talking too.
    use.AnyByteIsLife = Options.Share.Serve && Options.Share.Serve->Caster;
    // Debug data stay off; the box is usable for binary receivers and for NMEA receivers
    // whose version says they take the command.
    use.RawData = {IsBinaryProtocol(Options.Protocol), false};
    ListenToRun();
    AnswerTimer.setSingleShot(true);
    AnswerTimer.setInterval(kAnswerWaitMs);
    QObject::connect(&AnswerTimer, &QTimer::timeout, [this] { AnswerWaitOver(); });
    DurationTimer.setSingleShot(true);
    QObject::connect(&DurationTimer, &QTimer::timeout, [this] { Finish(0); });
}

Recorder::~Recorder() = default;

void Recorder::ListenToRun() {
    ReceiverRun* run = &Receiver;
    QObject::connect(run, &ReceiverRun::StateChanged, [this](ActionState state) {
        if (state == ActionState::Sync) LogLine("synchronising with " + Options.Device + "...");
    });
    QObject::connect(run, &ReceiverRun::SyncSucceeded, [this](int found, int baud) {
        const std::string ok = "Connection Ok: " + Receiver.DeviceText();
        if (found == baud) {
            LogLine(ok + " at " + std::to_string(baud) + " baud");
        } else {
            LogLine(ok + " found at " + std::to_string(found) + " baud, moved to " +
                    std::to_string(baud) + " baud");
        }
    });
    QObject::connect(run, &ReceiverRun::SyncFailed, [this](bool searched) {
        Finish(1, searched ? "Connection failed: no receiver answered on " + Options.Device
                           : Receiver.FailureText());
    });
    QObject::connect(
        run, &ReceiverRun::RecordingFailed, [this](const QString& why, const QString& file) {
            const std::string text =
                file.isEmpty() ? why.toStdString() : file.toStdString() + ": " + why.toStdString();
            if (Finished) {
                LateFailure = text;
            } else {
                Finish(1, text);
            }
        });
    QObject::connect(run, &ReceiverRun::RecordingStarted, [this](const QString& name) {
        ++Recordings;
        if (!Elapsed.isValid()) {
            Elapsed.start();
            if (Options.DurationS > 0)
                // Half up; the duration is never negative.
                // NOLINTNEXTLINE(bugprone-incorrect-roundings)
                DurationTimer.start(static_cast<int>(Options.DurationS * 1000.0 + 0.5));
        }
        LogLine("recording " + name.toStdString());
    });
    QObject::connect(run, &ReceiverRun::RecordingEnded,
                     [this] { EarlierErrors += Receiver.ErrorCount(); });
    QObject::connect(run, &ReceiverRun::NmeaFileOpened,
                     [this](const QString& name) { LogLine("NMEA file " + name.toStdString()); });
    QObject::connect(run, &ReceiverRun::NmeaFileFailed, [this](const QString& reason) {
        LogLine("NMEA file error: " + reason.toStdString());
    });
    QObject::connect(run, &ReceiverRun::WatchEventsFound,
                     [this](const std::vector<WatchEvent>& events) {
                         for (const WatchEvent& event : events)
                             LogLine("event " + WatchEventText(event));
                     });
    QObject::connect(run, &ReceiverRun::EventsFileFailed, [this](const QString& reason) {
        LogLine("events file error: " + reason.toStdString());
    });
    QObject::connect(run, &ReceiverRun::RecordingUnanswered,
                     [this] { LogLine(NoAnswerText(Options.Protocol)); });
    QObject::connect(run, &ReceiverRun::Resynchronizing, [this](const QString& why) {
        LogLine(why.toStdString() + ": synchronising again");
    });
    QObject::connect(run, &ReceiverRun::DeviceTextChanged, [this](const QString& text) {
        // An answer while recording names the files that follow, as a search's would.
        if (Receiver.State() == ActionState::Rec && !Receiver.Use.NameFixed && text != "unknown")
            Receiver.Use.FileName =
                VersionFileName(text.toStdString(), Receiver.Use.Link.PortName, Options.Protocol);
    });
    QObject::connect(run, &ReceiverRun::StepTaken,
                     [this](const PipelineStep& step) { Step(step); });
    QObject::connect(run, &ReceiverRun::BytesRecorded,
                     [this](const uint8_t*, size_t length) { TotalBytes += length; });
    QObject::connect(run, &ReceiverRun::SecondPassed, [this] { ShowStatus(false); });
}

int Recorder::Run() {
    QTimer::singleShot(0, [this] { Start(); });
    QCoreApplication::exec();
    return ExitCode;
}

void Recorder::Start() {
    if (Options.Share.Serve || Options.Share.Ntrip) {
        SharedStream =
            std::make_unique<Sharing>(Receiver, [this](const std::string& text) { LogLine(text); });
        std::string error;
        if (!SharedStream->Start(Options.Share, error)) {
            Finish(1, error);
            return;
        }
    }
    // A given rate is recorded at once, as the program's Record does; "auto" finds the
    // receiver first, as its Synchronization does before the watchdog's recordings.
    // RTCM 3 is never asked anything: a base station's stream is recorded as it comes.
    if (Options.Baud || Options.Protocol == kProtocolRtcm3) {
        if (Receiver.Record() && Options.Protocol != kProtocolRtcm3) {
            // Its answer is waited for while recording, and names the files that follow; the
            // NMEA start commands ask for it already.
            if (IsBinaryProtocol(Options.Protocol))
                Receiver.SendToReceiver(VersionRequestFrame(Options.Protocol, true));
            AnswerTimer.start();
        }
    } else {
        Receiver.Synchronize(true);
    }
}

void Recorder::AnswerWaitOver() {
    if (Receiver.State() != ActionState::Rec || Receiver.Answered() || !Receiver.Heard()) return;
    LogLine(NoAnswerText(Options.Protocol));
}

void Recorder::Step(const PipelineStep& step) {
    if (Options.Protocol == kProtocolRtcm3) ++Rtcm3Frames; // over every file of the run
    if (!step.Solution || Receiver.State() != ActionState::Rec) return;
    const Pipeline& pipe = Receiver.Pipe();
    const PositionTexts texts = Options.Protocol == kProtocolBinr ? BinrPositionTexts(pipe.Binr())
                                : Options.Protocol == kProtocolBinr2
                                    ? Binr2PositionTexts(pipe.Binr2())
                                    : NmeaPositionTexts(pipe.Nmea(), false);
    if (texts.Status.Set) LastStatus = texts.Status.Text;
}

void Recorder::LogLine(const std::string& text) {
    // A line of its own, above the live status line.
    std::fprintf(StatusOut, "%s%s\n", LiveStatus ? "\r\033[K" : "", text.c_str());
    std::fflush(StatusOut);
    if (Options.OnLine) Options.OnLine(text);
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
                  ReceivedSizeText(TotalBytes).c_str(), rate, static_cast<unsigned>(ErrorTotal()),
                  tail.c_str());
    const std::string shared = SharedStream && !final ? SharedStream->StatusText() : std::string();
    if (final) {
        std::fprintf(SummaryOut, "%s: %d file%s, %llu bytes, %s\n", Receiver.RecordName().c_str(),
                     Recordings, Recordings == 1 ? "" : "s",
                     static_cast<unsigned long long>(TotalBytes), line);
        std::fflush(SummaryOut);
    } else if (LiveStatus) {
        std::fprintf(StatusOut, "\rREC %s%s\033[K", line, shared.c_str());
        std::fflush(StatusOut);
    }
}

uint64_t Recorder::ErrorTotal() const {
    return EarlierErrors + (Receiver.State() == ActionState::Rec ? Receiver.ErrorCount() : 0);
}

void Recorder::Stop() {
    Finish(0);
}

void Recorder::Finish(int code, const std::string& message) {
    if (Finished) return;
    Finished = true;
    DurationTimer.stop();
    AnswerTimer.stop();
    Receiver.Stop();
    std::string why = message;
    // The file failed to close as the recording ended.
    if (!LateFailure.empty()) {
        code = 1;
        why = LateFailure;
    }
    if (SharedStream) SharedStream->Stop();
    if (LiveStatus) std::fputs("\n", StatusOut);
    if (!why.empty()) {
        std::fprintf(StatusOut, "veltrano-cli %s: %s\n", Options.CommandName.c_str(), why.c_str());
        if (Options.OnLine) Options.OnLine(why);
    }
    if (Recordings > 0) ShowStatus(true);
    ExitCode = code;
    QCoreApplication::exit(code);
}

} // namespace veltrano::cli
