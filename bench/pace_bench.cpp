// Normal-pace playback against a steady clock: for each protocol the simulator makes a recording
// of a given length of receiver time, a whole owner on the offscreen platform plays it with
// Play, and the wall time from its first to its last solution is set against the time the
// recording's own solutions say passed between them.
// Usage: veltrano_pace_bench [--sim PATH] [--protocol nmea|binr|binr2] [SECONDS]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/main_form.h"
#include "gui/app/process_setup.h"
#include "gui/app/veltrano.h"
#include "support/private_runtime.h"

namespace {

using namespace veltrano;

struct Protocol {
    const char* Name; // as the simulator takes it
    const char* Extension;
    ProtocolKind Kind;
};

constexpr Protocol kProtocols[] = {{"nmea", ".nme", kProtocolNmea},
                                   {"binr", ".dat", kProtocolBinr},
                                   {"binr2", ".b2", kProtocolBinr2}};

struct Measured {
    int Solutions = 0;
    double RecordingSpanS = 0; // first to last solution, by the solutions' own times
    double WallSpanS = 0;      // first to last solution shown, on the steady clock
    double ToStopS = 0;        // Play to STOP: also the first solution's wait and the end pause
    uint64_t Bytes = 0;
    bool Complete = false;
};

bool MakeRecording(const QString& simulator, const Protocol& protocol, int seconds,
                   const QString& path) {
    QProcess sim;
    sim.start(simulator,
              {"--out", path, "--duration", QString::number(seconds), "--protocol", protocol.Name});
    const bool made = sim.waitForFinished(600000) && sim.exitStatus() == QProcess::NormalExit &&
                      sim.exitCode() == 0 && QFileInfo(path).size() > 0;
    if (!made) std::fprintf(stderr, "%s", sim.readAllStandardError().constData());
    return made;
}

// The receiver time of the last solution (s of the day or of the week), read from the record
// that completes a solution, whose arrival starts its wait; none before the first.
std::optional<double> SolutionTime(const Pipeline& pipe, ProtocolKind protocol) {
    if (protocol == kProtocolBinr2) {
        const Binr2Time& t = pipe.Binr2().Time();
        if (t.Year == 0) return std::nullopt;
        return t.Hour * 3600.0 + t.Minute * 60.0 + t.Second + t.Millisecond / 1000.0;
    }
    if (protocol == kProtocolBinr) {
        if (pipe.Binr().Pvt().TimeOfWeek == 0) return std::nullopt;
        return pipe.Binr().Pvt().TimeOfWeek / 1000.0;
    }
    const std::string_view utc = pipe.Nmea().Field(kSentenceGga, 1); // hhmmss.ss
    if (utc.size() < 6) return std::nullopt;
    const auto number = [&](size_t at, size_t length) {
        return std::stod(std::string(utc.substr(at, length)));
    };
    return number(0, 2) * 3600 + number(2, 2) * 60 + number(4, std::string_view::npos);
}

// Plays `path` at normal pace to the end. The solutions are watched between the playback's
// pieces: each one is seen once its wait is over, so first to last seen spans the waits of all
// but the first, which is what the recording's own times say they should take.
Measured Play(const Protocol& protocol, const QString& path) {
    Measured m;
    m.Bytes = static_cast<uint64_t>(QFileInfo(path).size());
    Veltrano owner;
    TMainForm& main = *owner.MainForm;
    main.ProtComboBox->setCurrentIndex(protocol.Kind);
    main.ProtComboBoxChange();
    main.FileLabel->setText(path);
    QElapsedTimer wall;
    std::optional<double> first;
    std::optional<double> last;
    double firstSeenS = 0;
    double lastSeenS = 0;
    wall.start();
    main.PlayButtonClick(true);
    while (owner.Run->State() != ActionState::Stop || owner.Run->PlaybackRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const std::optional<double> now = SolutionTime(owner.Pipe, protocol.Kind);
        if (!now || now == last) continue;
        const double seen = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
        if (!first) {
            first = now;
            firstSeenS = seen;
        }
        last = now;
        lastSeenS = seen;
        ++m.Solutions;
    }
    m.ToStopS = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
    m.Complete = owner.Run->ReceivedBytes() == m.Bytes && m.Solutions > 1;
    if (m.Complete) {
        m.RecordingSpanS = *last - *first;
        if (m.RecordingSpanS < 0) // past midnight (NMEA) or the week's end
            m.RecordingSpanS += protocol.Kind == kProtocolNmea ? 86400.0 : 604800.0;
        m.WallSpanS = lastSeenS - firstSeenS;
    }
    return m;
}

double ErrorPercent(double measured, double expected) {
    return (measured - expected) / expected * 100.0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    veltrano::test::UsePrivateRuntimeDir("veltrano-pace-bench-runtime");
    PrepareProcess();
    QApplication app(argc, argv);
    SettleProcess();

    QString simulator = VELTRANO_SIM;
    QString only;
    int seconds = 240;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--sim" && i + 1 < args.size()) {
            simulator = args[++i];
        } else if (args[i] == "--protocol" && i + 1 < args.size()) {
            only = args[++i];
        } else if (args[i].toInt() > 0) {
            seconds = args[i].toInt();
        } else {
            std::fprintf(stderr,
                         "usage: veltrano_pace_bench [--sim PATH] [--protocol nmea|binr|binr2] "
                         "[SECONDS]\n");
            return 2;
        }
    }

    // The recordings are made from inside the temporary folder.
    if (simulator.contains('/')) simulator = QFileInfo(simulator).absoluteFilePath();
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    // Nothing the owner writes lands in the caller's folder.
    QDir::setCurrent(dir.path());
    std::printf("%-6s %9s %10s %9s %13s %10s %9s %10s\n", "proto", "seconds", "bytes", "solutions",
                "recording s", "wall s", "error %", "to STOP s");
    int failures = 0;
    for (const Protocol& protocol : kProtocols) {
        if (!only.isEmpty() && only != protocol.Name) continue;
        const QString path = dir.filePath(QString("pace") + protocol.Extension);
        if (!MakeRecording(simulator, protocol, seconds, path)) {
            std::fprintf(stderr, "%s: the simulator (%s) made no recording\n", protocol.Name,
                         qPrintable(simulator));
            ++failures;
            continue;
        }
        const Measured m = Play(protocol, path);
        if (!m.Complete) {
            std::fprintf(stderr, "%s: the playback did not reach the end\n", protocol.Name);
            ++failures;
            continue;
        }
        std::printf("%-6s %9d %10llu %9d %13.3f %10.3f %+9.3f %10.3f\n", protocol.Name, seconds,
                    static_cast<unsigned long long>(m.Bytes), m.Solutions, m.RecordingSpanS,
                    m.WallSpanS, ErrorPercent(m.WallSpanS, m.RecordingSpanS), m.ToStopS);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
