// The desktop program's options on QCommandLineParser, parsed before any window or display.
#include "gui/app/command_line.h"

#include <QCommandLineParser>

#ifndef VELTRANO_VERSION
// When the build does not define a version, --version prints "veltrano 0".
#define VELTRANO_VERSION "0"
#endif

namespace veltrano {

namespace {

// Qt's own options (-platform offscreen, -style Fusion ...) are the application's to take.
QStringList WithoutQtOptions(const QStringList& arguments) {
    // Qt options that take a value, given either as "-style Fusion" or as "-style=Fusion"; both
    // forms are dropped together with their value.
    static const QStringList withValue = {"platform",        "platformpluginpath",
                                          "platformtheme",   "plugin",
                                          "qwindowgeometry", "qwindowicon",
                                          "qwindowtitle",    "style",
                                          "stylesheet",      "session",
                                          "display",         "name",
                                          "title",           "geometry"};
    // Qt flags without a value, dropped on their own.
    static const QStringList flags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        // The program name at index 0 and every argument not starting with '-' are kept, so the
        // recording FILE reaches the parser untouched.
        if (i == 0 || !name.startsWith('-')) {
            kept << name;
            continue;
        }
        // Strips one or two dashes so that -platform and --platform match the same entry;
        // "--style=Fusion" becomes "style=Fusion", and the text before '=' gives "style".
        name.remove(0, name.startsWith("--") ? 2 : 1);
        if (withValue.contains(name.section('=', 0, 0))) {
            // Skipping i drops the following argument too: "-platform offscreen" loses both words.
            // When the option is last, the loop simply ends.
            if (!name.contains('=')) ++i; // its value follows
            continue;
        }
        // The original argument, dashes included, is kept, so -u, -h, --version and unknown
        // options all reach the parser.
        if (!flags.contains(name)) kept << arguments[i];
    }
    return kept;
}

} // namespace

std::optional<ProgramArguments> ParseProgramArguments(const QStringList& arguments, int& exitCode,
                                                      QString& output) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "VELTRANO monitors and controls a GNSS receiver on a serial port or over TCP: it finds\n"
        "the baud rate, decodes NMEA 0183, BINR and BINR2, shows the solution and its accuracy,\n"
        "records the raw stream, plays recordings back and sends receiver commands.\n"
        "\n"
        "FILE, a recording (.nme NMEA, .dat BINR, .b2 BINR2, .rtcm3 RTCM 3), is played fast at\n"
        "start. Settings come from veltrano.ini in the folder the program is started in, else\n"
        "from ~/.config/veltrano/veltrano.ini.");
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
    const QCommandLineOption plainIo(
        "u", "Plain I/O: read the serial port with blocking reads (for adapters whose drivers "
             "miss the port's events).");
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(plainIo);
    parser.addPositionalArgument("FILE", "A recording to play at start.", "[FILE]");
    const QString usage = "usage: veltrano [-u] [FILE]\n       veltrano --help | --version\n\n";
    // An unknown option ends the program with exit 2 and the parser's error text for standard
    // error.
    if (!parser.parse(WithoutQtOptions(arguments))) {
        exitCode = 2;
        output = "veltrano: " + parser.errorText() + "\nTry 'veltrano --help'.\n";
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        exitCode = 0;
        // Qt's help begins with its own usage line; everything up to the first newline is replaced
        // by the usage string.
        QString text = parser.helpText();
        // Qt names the program after argv[0]; the usage line is ours.
        text.replace(0, text.indexOf('\n') + 1, usage);
        output = text;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        exitCode = 0;
        // The macro joins the literal at compile time, e.g. "veltrano 0\n" without a defined
        // version.
        output = QStringLiteral("veltrano " VELTRANO_VERSION "\n");
        return std::nullopt;
    }
    const QStringList files = parser.positionalArguments();
    // Two files, as in "veltrano a.nme b.dat", give "not 2" and exit 2.
    if (files.size() > 1) {
        exitCode = 2;
        output = "veltrano: one recording at a time, not " + QString::number(files.size()) +
                 "\nTry 'veltrano --help'.\n";
        return std::nullopt;
    }
    ProgramArguments result;
    result.PlainIo = parser.isSet(plainIo);
    // Without FILE, File stays empty, meaning no recording is played.
    if (!files.isEmpty()) result.File = files.front();
    return result;
}

} // namespace veltrano
