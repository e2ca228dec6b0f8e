// veltrano-cli record: its options, and the event loop the recorder runs in.
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "command_line.h"
#include "io/termination_signals.h"
#include "record_options.h"
#include "recorder.h"
#include "sharing.h"

namespace veltrano::cli {

namespace {

// Head of the record help text; kRecordTail adds the status line and the exit codes.
constexpr const char* kRecordUsage =
    "usage: veltrano-cli record [--protocol nmea|binr|binr2|rtcm3] [--baud B|auto] [--duration S]\n"
    "                           [-o FILE] [--serve [ADDR:]PORT [--max-clients N]\n"
    "                           [--caster MOUNT [--caster-user USER]]]\n"
    "                           [--ntrip URL [--ntrip-version 1|2] [--gga-every S]]\n"
    "                           DEVICE|tcp://HOST:PORT\n"
    "\n"
    "Records a live receiver's stream to disk, as the program's Record does: the raw bytes\n"
    "exactly as they arrive, written to the system chunk by chunk (nothing read is lost if\n"
    "the recorder is killed) and synced every 128 KiB, and for BINR and BINR2 the NMEA file\n"
    "of the solutions beside it. The start-of-recording commands go to the receiver first and\n"
    "the end-of-recording commands last. When the receiver falls silent or its device goes\n"
    "away, the recorder synchronises again and goes on in a new file.\n"
    "Ctrl-C, SIGTERM or SIGHUP end the recording cleanly (exit 0).\n"
    "\n"
    "DEVICE is a serial device such as /dev/ttyUSB0 or /dev/serial/by-id/...; tcp://HOST:PORT\n"
    "reads a TCP server instead.\n"
    "\n";

constexpr const char* kRecordTail =
    "\n"
    "A live status line (elapsed time, size, rate, errors, last solution) is shown on a\n"
    "terminal; one summary line is printed at the end. Exit status: 0 when the recording\n"
    "ended as asked, 1 on a failure (device, connection, disk), 2 on a usage error.\n";

} // namespace

// The option table combines the shared recording rows, -o and the sharing rows, so record accepts
// the same recording options as other commands that use RecordingOptionRows. FinishRecordOptions
// then checks the options together with the sharing ones; a non-empty answer is a usage error.
int RunRecord(int argc, char** argv) {
    RecordOptions options;
    SharingArgs share;
    CommandLine line("record", kRecordUsage, kRecordTail);
    line.Table.Options = RecordingOptionRows(options);
    line.Table.Options.push_back(
        {"", 'o', "FILE",
         "record file name; a time stamp _YYYYMMDD_hhmmss goes into the file's\n"
         "name before its extension, or at its end. By default the receiver's\n"
         "version names the file (after --baud auto, or the files after the first\n"
         "once it answered), else its protocol: NMEA.nme, BINR.dat, BINR2.b2 or\n"
         "RTCM3.rtcm3",
         [&options](const std::string& value) {
             options.Output = value;
             return value.empty() ? std::string("-o needs a file name") : std::string();
         },
         "-o needs a file name"});
    line.Table.Add(SharingOptionRows(share));
    // Only the first non-empty positional word becomes the device; a second one is refused.
    line.Table.Word = [&options](const std::string& word) {
        if (!options.Device.empty() || word.empty()) return false;
        options.Device = word;
        return true;
    };
    if (const auto exit = line.Parse(argc, argv)) return *exit;
    if (const std::string error = FinishRecordOptions(options, share); !error.empty())
        return line.UsageError(error);

    // Qt gets only the program name, and the application object is created before the recorder
    // whose event loop it provides.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    Recorder recorder(options, stderr, stdout);
    // Built after the recorder and so destroyed before it, the handler can never call Stop on a
    // destroyed recorder. Run's result is the exit status.
    TerminationSignals termination([&recorder](int) { recorder.Stop(); });
    return recorder.Run();
}

} // namespace veltrano::cli
