// Fast play with every panel open, in the program's own window code on the offscreen platform:
// the time from the fast-play button to STOP, the longest the event loop kept a 10 ms timer
// waiting meanwhile (how long a click or a repaint would have waited), and the peak memory.
// Usage: veltrano_fast_play_bench [--max-points N] [--position-only] FILE
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/app/main_form.h"
#include "gui/app/process_setup.h"
#include "gui/app/veltrano.h"
#include "gui/plot/options_form.h"
#include "support/private_runtime.h"

namespace {

using namespace veltrano;

ProtocolKind ProtocolOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "b2") return kProtocolBinr2;
    if (suffix == "dat") return kProtocolBinr;
    return kProtocolNmea;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
        } else if (!args[i].startsWith("-") && path.isEmpty()) {
            path = QFileInfo(args[i]).absoluteFilePath();
        } else {
            std::fprintf(stderr, "usage: veltrano_fast_play_bench [--max-points N] "
                                 "[--position-only] FILE\n");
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
    owner.OptionsForm->MaxPoints = maxPoints;
    main.PositionCheckBox->setChecked(true);
    if (!positionOnly) {
        for (QCheckBox* box : {main.StatisticCheckBox, main.SatellitesCheckBox, main.VisualCheckBox,
                               main.ProfileCheckBox, main.SNRCheckBox})
            box->setChecked(true);
    }
    QCoreApplication::processEvents();
    main.FileLabel->setText(played);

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
    while (main.State != ActionState::Stop || main.PlaybackRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const double seconds = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
    ticker.stop();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const bool complete = main.ReceivedBytes == static_cast<uint64_t>(QFileInfo(path).size());
    std::printf("bytes %llu  panels %s  max points %d  fast play %.2f s  worst wait %lld ms  "
                "peak RSS %.0f MB  points %d%s\n",
                static_cast<unsigned long long>(main.ReceivedBytes),
                positionOnly ? "POSITION" : "all six", maxPoints, seconds,
                static_cast<long long>(worstWaitMs), usage.ru_maxrss / 1024.0,
                owner.Pipe.PlotPoints.Count(), complete ? "" : "  (INCOMPLETE)");
    return complete ? 0 : 1;
}
