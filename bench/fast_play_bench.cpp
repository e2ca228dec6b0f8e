// Fast play with every panel open, in the program's own window code on the offscreen platform:
// the time from the fast-play button to STOP, the longest the event loop kept a 10 ms timer
// waiting meanwhile (how long a click or a repaint would have waited), and the peak memory.
// With --map the web map is open as well (the program's X display, so run it under xvfb-run):
// the time then runs until the page holds every point, and the page processes' peak memory is
// reported beside the program's. --x11 takes the X display without the map, for the comparison.
// Usage: veltrano_fast_play_bench [--max-points N] [--position-only] [--map | --x11] FILE
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "gui/app/main_form.h"
#include "gui/app/process_setup.h"
#include "gui/app/veltrano.h"
#include "gui/map/map_form.h"
#include "gui/plot/options_form.h"
#include "gui/plot/visual_form.h"
#include "support/private_runtime.h"

namespace {

using namespace veltrano;

ProtocolKind ProtocolOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "b2") return kProtocolBinr2;
    if (suffix == "dat") return kProtocolBinr;
    return kProtocolNmea;
}

// Runs the event loop until `done` holds.
template <typename Done> void Until(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The peak resident memory (VmHWM, kB) of every process below ours, by its web engine process
// type ("renderer", "gpu-process", "zygote", ...); the web engine forks its page processes from
// a zygote, so the whole tree is walked.
std::map<std::string, long> DescendantPeaksKb() {
    std::map<int, int> parent;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number) continue;
        const std::string stat = ReadText("/proc/" + entry.toStdString() + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int ppid = 0;
        char state = 0;
        std::istringstream(stat.substr(close + 1)) >> state >> ppid;
        parent[pid] = ppid;
    }
    const int self = static_cast<int>(getpid());
    std::map<int, std::string> kinds;
    for (const auto& [pid, ppid] : parent) {
        int up = ppid;
        while (up > 1 && up != self && parent.count(up))
            up = parent[up];
        if (up != self) continue;
        std::string command = ReadText("/proc/" + std::to_string(pid) + "/cmdline");
        std::replace(command.begin(), command.end(), '\0', ' ');
        const size_t type = command.find("--type=");
        kinds[pid] = type == std::string::npos
                         ? "other"
                         : command.substr(type + 7, command.find(' ', type) - type - 7);
    }
    std::map<std::string, long> peaks;
    for (const auto& [pid, kind] : kinds) {
        // A page process is forked from the zygote and keeps its command line.
        const auto up = kinds.find(parent[pid]);
        const bool page = kind == "zygote" && up != kinds.end() && up->second == "zygote";
        const std::string status = ReadText("/proc/" + std::to_string(pid) + "/status");
        const size_t hwm = status.find("VmHWM:");
        if (hwm != std::string::npos)
            peaks[page ? "renderer" : kind] += std::stol(status.substr(hwm + 6));
    }
    return peaks;
}

// The page's answer to `script`, waiting for it.
QVariant PageValue(QWebEnginePage& page, const QString& script) {
    std::optional<QVariant> value;
    page.runJavaScript(script, [&](const QVariant& v) { value = v; });
    Until([&] { return value.has_value(); });
    return *value;
}

} // namespace

int main(int argc, char** argv) {
    bool withMap = false;
    bool x11 = false;
    for (int i = 1; i < argc; ++i) {
        withMap = withMap || std::strcmp(argv[i], "--map") == 0;
        x11 = x11 || std::strcmp(argv[i], "--x11") == 0;
    }
    // The web engine draws only on a real display.
    qputenv("QT_QPA_PLATFORM", withMap || x11 ? "xcb" : "offscreen");
    veltrano::test::UsePrivateRuntimeDir("veltrano-fast-play-bench-runtime");
    PrepareProcess();
    QApplication app(argc, argv);
    SettleProcess();

    int maxPoints = 999999;
    bool positionOnly = false;
    QString path;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--max-points" && i + 1 < args.size()) {
            maxPoints = args[++i].toInt();
        } else if (args[i] == "--position-only") {
            positionOnly = true;
        } else if (args[i] == "--map" || args[i] == "--x11") {
        } else if (!args[i].startsWith("-") && path.isEmpty()) {
            path = QFileInfo(args[i]).absoluteFilePath();
        } else {
            std::fprintf(stderr, "usage: veltrano_fast_play_bench [--max-points N] "
                                 "[--position-only] [--map | --x11] FILE\n");
            return 2;
        }
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        std::fprintf(stderr, "veltrano_fast_play_bench: give a recording to play\n");
        return 2;
    }

    // Played from a folder of its own: the program writes its NMEA file and settings beside the
    // recording.
    QTemporaryDir dir;
    const QString played = dir.filePath(QFileInfo(path).fileName());
    if (!dir.isValid() || !QFile::link(path, played)) {
        std::fprintf(stderr, "veltrano_fast_play_bench: cannot make a temporary folder\n");
        return 1;
    }
    QDir::setCurrent(dir.path());

    Veltrano owner;
    TMainForm& main = *owner.MainForm;
    main.show();
    const ProtocolKind protocol = ProtocolOf(path);
    main.ProtComboBox->setCurrentIndex(protocol);
    main.ProtComboBoxChange();
    owner.Pipe.SetPlotPointLimit(maxPoints);
    main.PositionCheckBox->setChecked(true);
    if (!positionOnly) {
        for (QCheckBox* box : {main.StatisticCheckBox, main.SatellitesCheckBox, main.VisualCheckBox,
                               main.ProfileCheckBox, main.SNRCheckBox})
            box->setChecked(true);
    }
    QCoreApplication::processEvents();
    main.FileLabel->setText(played);
    TMapForm& map = *owner.MapForm;
    if (withMap) {
        owner.VisualForm->MapCheckBox->setChecked(true);
        owner.VisualForm->MapCheckBoxClick();
        Until([&] { return map.MapScriptState >= 0; });
    }

    // A timer that should fire every 10 ms: how late it comes is how long the loop was busy.
    QElapsedTimer sinceTick;
    qint64 worstWaitMs = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        worstWaitMs = std::max(worstWaitMs, sinceTick.elapsed());
        sinceTick.start();
    });

    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    ticker.start();
    main.RewindButtonClick(true);
    while (owner.Run->State() != ActionState::Stop || owner.Run->PlaybackRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // With the map, done once the page has taken every point.
    int pageVertices = -1;
    int pageMarkers = -1;
    if (withMap) {
        map.FlushMapPoints();
        QWebEnginePage& page = *map.Browser()->page();
        const QVariantMap stats = PageValue(page, "trackStats()").toMap();
        pageVertices = stats.value("vertices").toInt();
        pageMarkers = stats.value("markers").toInt();
    }
    const double seconds = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
    ticker.stop();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const bool complete =
        owner.Run->ReceivedBytes() == static_cast<uint64_t>(QFileInfo(path).size());
    std::printf("bytes %llu  panels %s  max points %d  fast play %.2f s  worst wait %lld ms  "
                "peak RSS %.0f MB  points %d%s\n",
                static_cast<unsigned long long>(owner.Run->ReceivedBytes()),
                positionOnly ? "POSITION" : "all six", maxPoints, seconds,
                static_cast<long long>(worstWaitMs), usage.ru_maxrss / 1024.0,
                owner.Pipe.PlotPointBase().Count(), complete ? "" : "  (INCOMPLETE)");
    if (withMap) {
        const std::map<std::string, long> peaks = DescendantPeaksKb();
        long all = 0;
        for (const auto& [kind, kb] : peaks)
            all += kb;
        const auto renderer = peaks.find("renderer");
        std::printf("map: page vertices %d  markers %d  renderer peak RSS %.0f MB  "
                    "all web engine processes %.0f MB (",
                    pageVertices, pageMarkers,
                    renderer == peaks.end() ? 0.0 : renderer->second / 1024.0, all / 1024.0);
        for (const auto& [kind, kb] : peaks)
            std::printf(" %s %.0f", kind.c_str(), kb / 1024.0);
        std::printf(" )\n");
    }
    return complete ? 0 : 1;
}
