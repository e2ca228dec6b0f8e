// Program entry: the command line, the application, the owner of all windows, the message loop.
#include <QFont>
#include <QIcon>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "gui/app/command_line.h"
#include "gui/app/main_form.h"
#include "gui/app/process_setup.h"
#include "gui/app/startup_probe.h"
#include "gui/app/veltrano.h"
#include "gui/app/veltrano_application.h"
#include "gui/map/tile_scheme.h"
#include "io/termination_signals.h"

int main(int argc, char** argv) {
    // Help, version and usage errors are answered before any window or display is needed.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    int exitCode = 0;
    QString answer;
    const std::optional<veltrano::ProgramArguments> given =
        veltrano::ParseProgramArguments(arguments, exitCode, answer);
    if (!given) {
        std::fputs(answer.toLocal8Bit().constData(), exitCode == 0 ? stdout : stderr);
        return exitCode;
    }
    // The docked windows are placed by the program, which Wayland does not allow.
    if (std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    veltrano::PrepareProcess();
    // The web engine must know the scheme before the application exists.
    veltrano::RegisterTileScheme();
    veltrano::VeltranoApplication app(argc, argv);
    veltrano::SettleProcess();
    try {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QFont font("Liberation Sans");
        font.setPointSize(8);
        QApplication::setFont(font);
        // The desktop matches the windows to the installed entry by this name; the icon is
        // built in as well, for a program run from its build folder.
        QGuiApplication::setDesktopFileName("org.veltrano.Veltrano");
        QIcon icon;
        for (const char* size : {"32", "64", "256"})
            icon.addFile(QStringLiteral(":/icons/%1.png").arg(size));
        QApplication::setWindowIcon(QIcon::fromTheme("org.veltrano.Veltrano", icon));
        auto owner = std::make_unique<veltrano::Veltrano>(given->PlainIo);
        if (!given->File.isEmpty()) owner->StartupArguments = QStringList{given->File};
        owner->QuitOnClose = true;
        // A logout, a shutdown or Ctrl-C closes the window as the user would.
        veltrano::TerminationSignals termination([&owner](int) {
            if (owner) owner->TerminationRequested();
        });
        // The start-up benchmark's measuring aid: report the first complete paint and quit.
        std::unique_ptr<veltrano::StartupProbe> probe;
        if (veltrano::StartupProbe::Requested()) {
            probe = std::make_unique<veltrano::StartupProbe>([] {
                veltrano::StartupProbe::PrintPaintedTime();
                QApplication::quit();
            });
        }
        owner->MainForm->show();
        const int result = QApplication::exec();
        owner.reset();
        return result;
    } catch (const std::exception& error) {
        veltrano::VeltranoApplication::ShowException(error.what());
    } catch (...) {
        veltrano::VeltranoApplication::ShowException("Unknown exception");
    }
    return 1;
}
