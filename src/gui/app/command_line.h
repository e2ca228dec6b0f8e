// The desktop program's command line: --help and --version answered without a window, -u, and
// the recording to play.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace veltrano {

struct ProgramArguments {
    bool PlainIo = false; // -u: blocking reads on the serial port
    QString File;         // the recording to play at start; empty for none
};

// What the arguments (program name first) ask for. When the program is to end at once (help or
// version shown, or a usage error), `exitCode` is set and `output` holds the text for standard
// output (exit 0) or standard error (exit 2).
std::optional<ProgramArguments> ParseProgramArguments(const QStringList& arguments, int& exitCode,
                                                      QString& output);

} // namespace veltrano
