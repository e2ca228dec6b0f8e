// The field station: the recorder with rotation, retention, a log, the page and the metrics.
#include "station.h"

#include <QCoreApplication>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <unistd.h>

#include "core/app/action_state.h"
#include "core/app/file_names.h"
#include "core/ntrip/ntrip_status.h"
#include "core/station/station_metrics.h"
#include "io/ntrip_client.h"
#include "io/stream_server.h"

namespace veltrano::cli {

namespace {

// Lines of the log the page shows.
constexpr size_t kLogLines = 200;
// Closed events the page shows.
constexpr size_t kEventsKept = 50;
// How often the disk's free space and the files' age are looked at: a fast stream fills
// little in that time.
constexpr int kRetentionCheckMs = 2000;

// The computer's clock in UTC, not local time, as "YYYY-MM-DD HH:MM:SS", 19 characters well inside
// the 32-byte buffer; gmtime_r fills the local tm rather than a shared static one.
std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

// Only Rec and Sync have words of their own; every other state reads "stopped" on the page.
const char* StateText(ActionState state) {
    switch (state) {
    case ActionState::Rec:
        return "recording";
    case ActionState::Sync:
        return "synchronising";
    default:
        return "stopped";
    }
}

} // namespace

Station::Station(StationOptions options, std::FILE* status, std::FILE* summary)
    : Options(std::move(options)), StatusOut(status),
      Rec(
          [this] {
              // Runs while Rec is built: Options is declared before Rec, so it already holds the
              // moved options here. Options.Record.Rotation must hold a plan, since Files is built
              // from its Dir. The copy gets the command's name and sends each of the recorder's
              // lines to Log, so the page's log shows them.
              RecordOptions record = Options.Record;
              record.CommandName = "station";
              record.OnLine = [this](const std::string& line) { Log(line); };
              return record;
          }(),
          status, summary),
      Files(Options.Record.Rotation->Dir) {
    // Steady starts with the station: Track and State measure their seconds from here, not from
    // Run.
    Steady.start();
    // The receiving pipe's panels are switched on; Track reads that pipe at each step and each
    // time the page asks.
    Rec.Receiving().Pipe().SetPanelsOn(true);
    ListenToRun();
    // Only set up here: Run starts the timer after the first retention pass and stops it when the
    // recorder returns.
    RetentionTimer.setInterval(kRetentionCheckMs);
    QObject::connect(&RetentionTimer, &QTimer::timeout, [this] { CheckRetention(); });
}

Station::~Station() = default;

// Each line gets the UTC stamp and two spaces; when the 201st line comes in, the oldest goes, so
// the page sees the newest kLogLines.
void Station::Log(const std::string& line) {
    LogLines.push_back(UtcStamp() + "  " + line);
    if (LogLines.size() > kLogLines) LogLines.pop_front();
}

void Station::ListenToRun() {
    // add lists a file the run begins; when the list cannot be written the recorder fails, which
    // ends the station.
    ReceiverRun* run = &Rec.Receiving();
    const auto add = [this](const std::string& path) {
        std::string error;
        if (!Files.Add(path, error)) Rec.Fail(error);
    };
    // The events file is listed with its recording whether or not it is ever made; retention later
    // only drops such a name from the list. The note on the computer's clock is for rotating runs
    // only.
    QObject::connect(run, &ReceiverRun::RecordingStarted, [this, run, add](const QString& name) {
        add(name.toStdString());
        add(EventsFileNameBeside(name.toStdString()));
        if (!run->Use.Rotation || run->Use.Rotation->Period == RotationPeriod::None) return;
        // Until the receiver dates an epoch, only the computer's clock can name the file.
        Rec.LogLine(name.toStdString() +
                    " is named by the computer's UTC clock until the receiver's first dated "
                    "epoch");
    });
    QObject::connect(run, &ReceiverRun::NmeaFileOpened,
                     [add](const QString& name) { add(name.toStdString()); });
    QObject::connect(
        run, &ReceiverRun::FileRotated,
        [this, run, add](const QString& closed, const QString& opened, bool dateFromComputer) {
            // A file that only took the data's name was not closed early.
            if (!closed.isEmpty()) ++Rotations;
            // Each new file of a cut is listed at once, so a later Load knows it and retention can
            // delete it.
            add(opened.toStdString());
            add(EventsFileNameBeside(opened.toStdString()));
            // The NMEA file beside is listed only for binary protocols, where the run writes one.
            if (IsBinaryProtocol(run->Protocol())) add(NmeaFileNameBeside(opened.toStdString()));
            // Logs "OLD complete; NEW" for a real cut, or "the receiver's time moves the recording
            // to NEW" when only the name changed.
            Rec.LogLine((closed.isEmpty() ? std::string("the receiver's time moves "
                                                        "the recording to ")
                                          : closed.toStdString() + " complete; ") +
                        opened.toStdString());
            // ClockNoted keeps this note to one per station, however many files the computer's
            // clock dates.
            if (dateFromComputer && !ClockNoted) {
                ClockNoted = true;
                Rec.LogLine("the receiver sends no date: its time of day is dated "
                            "by the computer's UTC clock");
            }
            // A cut is checked at once rather than at the next tick; a failure has already gone to
            // Rec.Fail, so the result is dropped.
            CheckRetention();
        });
    QObject::connect(run, &ReceiverRun::WatchEventsFound,
                     [this](const std::vector<WatchEvent>& events) { TakeEvents(events); });
    // Track gets each step with the seconds from the steady timer, which a change of the wall
    // clock does not move.
    QObject::connect(run, &ReceiverRun::StepTaken, [this, run](const PipelineStep& step) {
        Track.Take(run->Pipe(), run->Protocol(), step,
                   static_cast<double>(Steady.elapsed()) / 1000.0);
    });
}

// Events are matched by Id: a known one is replaced where it stands and not counted again; a new
// one counts once in EventsByKind and goes to the end. EventsByKind counts events begun and is
// never lowered, even when an event is trimmed.
void Station::TakeEvents(const std::vector<WatchEvent>& events) {
    for (const WatchEvent& event : events) {
        const auto known = std::find_if(Events.begin(), Events.end(),
                                        [&](const WatchEvent& e) { return e.Id == event.Id; });
        if (known != Events.end()) {
            *known = event;
            continue;
        }
        ++EventsByKind[event.Kind];
        Events.push_back(event);
    }
    // The page shows the latest; the open ones are kept whatever their age.
    while (Events.size() > kEventsKept) {
        // Each pass removes the oldest closed event. With 52 events whose first two are closed,
        // those two go; if only open ones are left the loop stops and more than kEventsKept stay.
        const auto closed = std::find_if(Events.begin(), Events.end(),
                                         [](const WatchEvent& e) { return !e.Open(); });
        if (closed == Events.end()) break;
        Events.erase(closed);
    }
}

int64_t Station::Today() const {
    // Whole UTC days since the Unix epoch: 86400 × 20000 + 5 seconds is day 20000. State uses it
    // where KeptFileDay gives no day.
    return static_cast<int64_t>(std::time(nullptr)) / 86400;
}

bool Station::CheckRetention() {
    // The three files of the recording under way are kept from deletion only while the run
    // records; in any other state nothing is protected. Deleted paths are logged before a failure
    // goes to the recorder.
    const ReceiverRun& run = Rec.Receiving();
    std::set<std::string> writing;
    if (run.State() == ActionState::Rec) {
        writing.insert(run.RecordName());
        writing.insert(NmeaFileNameBeside(run.RecordName()));
        writing.insert(EventsFileNameBeside(run.RecordName()));
    }
    std::vector<std::string> deleted;
    std::string error;
    const bool kept = Files.Keep(Options.Retention, Today(), writing, deleted, error);
    for (const std::string& path : deleted)
        Rec.LogLine("deleted " + path);
    if (!kept) Rec.Fail(error);
    return kept;
}

int Station::Run() {
    std::string error;
    // A list that cannot be read ends the station before the web server starts or anything is
    // recorded.
    if (!Files.Load(error)) {
        std::fprintf(StatusOut, "veltrano-cli station: %s\n", error.c_str());
        return 1;
    }
    if (Options.Web) {
        // The web server only calls back: the page state, the metrics text made from that state's
        // figures, and Find, which hands out listed files that exist and nothing else.
        Web = std::make_unique<StationWeb>(
            [this] { return State(); }, [this] { return StationMetricsText(State().Figures); },
            [this](const std::string& name) { return Files.Find(name); });
        if (!Web->Start(*Options.Web, error)) {
            std::fprintf(StatusOut, "veltrano-cli station: %s\n", error.c_str());
            return 1;
        }
        // A token is printed only when NewToken hands one back.
        if (const std::optional<std::string> token = Web->NewToken()) {
            // Shown once, and only to a person at a terminal: a service's output goes to a
            // journal others may read, and the token stays in its owner-only file.
            if (isatty(fileno(StatusOut)) != 0) {
                std::fprintf(StatusOut, "web page token (kept in %s): %s\n",
                             Options.Web->TokenFile.c_str(), token->c_str());
            } else {
                std::fprintf(StatusOut, "a new web page token is in %s (readable by you only)\n",
                             Options.Web->TokenFile.c_str());
            }
        }
        Rec.LogLine("web page on http://" + Options.Web->Address.toString().toStdString() + ":" +
                    std::to_string(Web->Port()) + "/");
    }
    // A disk already too full is said before anything is recorded.
    std::vector<std::string> deleted;
    // The first pass protects no file, since nothing records yet. On failure the deletions and the
    // error go straight to StatusOut and the station ends with 1 before recording.
    if (!Files.Keep(Options.Retention, Today(), {}, deleted, error)) {
        for (const std::string& path : deleted)
            std::fprintf(StatusOut, "deleted %s\n", path.c_str());
        std::fprintf(StatusOut, "veltrano-cli station: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& path : deleted)
        Rec.LogLine("deleted " + path);
    RetentionTimer.start();
    // Rec.Run returns when the recorder ends, by its duration, Stop or a failure; its code is the
    // station's.
    const int code = Rec.Run();
    RetentionTimer.stop();
    if (Web) Web->Stop();
    return code;
}

void Station::Stop() {
    // Only asks the recorder to end; Run returns once Rec.Run does. RunStation calls this on a
    // termination signal.
    Rec.Stop();
}

StationPageState Station::State() {
    ReceiverRun& run = Rec.Receiving();
    StationPageState s;
    StationSnapshot& f = s.Figures;
    f.Name = Options.Record.Rotation->Name;
    // Connected means recording and data heard, not merely an open port.
    f.ReceiverConnected = run.State() == ActionState::Rec && run.Heard();
    Track.Fill(run.Pipe(), static_cast<double>(Steady.elapsed()) / 1000.0, s);
    f.BytesReceived = Rec.RecordedBytes();
    f.Errors = Rec.ErrorTotal();
    std::error_code ec;
    // The file's size only while recording; a size that cannot be read shows as 0.
    if (run.State() == ActionState::Rec) {
        const uintmax_t size = std::filesystem::file_size(run.RecordName(), ec);
        f.RecordFileBytes = ec ? 0 : static_cast<uint64_t>(size);
        s.RecordFile = Files.Below(run.RecordName());
    }
    f.Rotations = Rotations;
    f.DiskFreeBytes = Files.FreeBytes();
    f.SharingClients = run.Sharing().Listening() ? run.Sharing().ClientCount() : 0;
    // NTRIP figures only while corrections run; otherwise they keep their defaults.
    if (run.Corrections().Active()) {
        const NtripClientStatus ntrip = run.Corrections().Status();
        f.NtripBytesReceived = ntrip.Bytes;
        f.CorrectionsAge = ntrip.LastDataAgeS;
        s.NtripState = NtripStatusText(ntrip);
    }
    s.Device = run.DeviceText();
    const LinkSettings& link = run.Use.Link;
    s.Link = link.PortName == "TCP" ? "tcp://" + link.TcpHost + ":" + link.TcpPort
                                    : link.PortName + " at " + std::to_string(link.Baud) + " baud";
    s.Protocol = ProtocolName(run.Protocol());
    s.State = StateText(run.State());
    // Today's files: the data's day of the file written now, else the computer's.
    const std::optional<int64_t> day =
        s.RecordFile.empty() ? std::nullopt : KeptFileDay(s.RecordFile);
    // When nothing records, or the path yields no day, the computer's day picks the files.
    s.Files = Files.OfDay(day.value_or(Today()));
    s.Log.assign(LogLines.begin(), LogLines.end());
    f.EventsByKind = EventsByKind;
    // Open events first, then the newest.
    for (const bool open : {true, false}) {
        // Two passes: open events newest first, then closed ones newest first. Events [A open, B
        // closed, C open] give C, A, B, and ActiveEvents 2.
        for (size_t i = Events.size(); i-- > 0;) {
            const WatchEvent& e = Events[i];
            if (e.Open() != open) continue;
            if (open) ++f.ActiveEvents;
            s.Events.push_back(WatchEventText(e));
        }
    }
    return s;
}

} // namespace veltrano::cli
