// veltrano-cli station: its options, and the event loop the station runs in.
#include <QCoreApplication>
#include <QHostInfo>

#include <cstdio>
#include <string>

#include "command_line.h"
#include "io/secret_file.h"
#include "io/termination_signals.h"
#include "record_options.h"
#include "station.h"

namespace veltrano::cli {

namespace {

constexpr const char* kStationUsage =
    "usage: veltrano-cli station [--protocol nmea|binr|binr2|rtcm3] [--baud B|auto] [--duration "
    "S]\n"
    "                            [--serve [ADDR:]PORT [--max-clients N]\n"
    "                            [--caster MOUNT [--caster-user USER]]]\n"
    "                            [--ntrip URL [--ntrip-version 1|2] [--gga-every S]]\n"
    "                            [--dir DIR] [--rotate hour|day|none] [--keep-days N]\n"
    "                            [--min-free MB] [--web [ADDR:]PORT] [--token-file FILE]\n"
    "                            [--name NAME] DEVICE|tcp://HOST:PORT\n"
    "\n"
    "Records a receiver unattended, as `record` does (the raw bytes as they arrive, the NMEA\n"
    "file beside binary data, a new search when it falls silent), into dated folders\n"
    "DIR/YYYY/MM/DD/ with files NAME_YYYYMMDD_HH0000 and the protocol's extension. A new file\n"
    "starts at the first epoch whose receiver UTC time is at or after each full hour (or\n"
    "midnight): exactly between two epochs, so the files joined are the stream unchanged.\n"
    "Until the receiver dates an epoch, the computer's UTC clock names the file; the log says\n"
    "so. A restart within the hour goes on in NAME_YYYYMMDD_HH0000_2 and so on.\n"
    "With --web the station serves a live page, its files of the day and /metrics for\n"
    "Prometheus. Ctrl-C, SIGTERM or SIGHUP end the station cleanly (exit 0).\n"
    "\n";

constexpr const char* kStationTail =
    "\n"
    "Exit status: 0 when the station ended as asked, 1 on a failure (device, connection,\n"
    "disk, retention not enough), 2 on a usage error.\n";

// The name up to its first dot: "box.lan" gives "box", a name without a dot stays whole; an empty
// name, or one that starts with a dot, gives "station".
std::string HostName() {
    const std::string host = QHostInfo::localHostName().toStdString();
    const std::string shortName = host.substr(0, host.find('.'));
    return shortName.empty() ? std::string("station") : shortName;
}

// Letters, digits, '-', '_' and '.': a name that is safe in a file name and a label.
bool GoodName(const std::string& name) {
    // Empty, longer than 64 characters or starting with '.' fails before any character is looked
    // at; after that every character must be in the set: "north-1" passes, "a b" fails at the
    // space.
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

} // namespace

int RunStation(int argc, char** argv) {
    StationOptions options;
    RecordOptions& record = options.Record;
    RotationPlan plan;
    // The current folder unless --dir is given.
    plan.Dir = ".";
    SharingArgs share;
    std::optional<std::string> web;
    std::string tokenFile;
    CommandLine line("station", kStationUsage, kStationTail);
    line.Table.Options = RecordingOptionRows(record);
    // text makes a setter for a plain value: it stores the value, empty or not, and returns the
    // sentence for an empty one; an empty return means the value was taken.
    const auto text = [](std::string& to, const char* option) {
        return [&to, option](const std::string& value) {
            to = value;
            return value.empty() ? std::string(option) + " needs a value" : std::string();
        };
    };
    line.Table.Add({
        {"--dir", 0, "DIR", "the station's folder (default: the current one)",
         text(plan.Dir, "--dir"), "", "\nThe station:"},
        {"--rotate", 0, "P",
         "hour (default), day or none: a new file at each full hour or midnight\nUTC of the "
         "receiver's time",
         [&plan](const std::string& value) {
             const std::optional<RotationPeriod> period = ParseRotationPeriod(value);
             if (!period) return "--rotate takes hour, day or none, not '" + value + "'";
             plan.Period = *period;
             return std::string();
         }},
        {"--keep-days", 0, "N",
         "delete the station's own files in day folders older than N days (the\nfolder too "
         "once empty); files it did not write stay",
         [&options](const std::string& value) {
             // ReadWholeNumber accepts 1 to 100000 only, so the narrowing to int that follows
             // cannot overflow.
             long days = 0;
             if (!tools::ReadWholeNumber(value, 1, 100000, days))
                 return "--keep-days takes 1 ... 100000 days, not '" + value + "'";
             options.Retention.KeepDays = static_cast<int>(days);
             return std::string();
         }},
        {"--min-free", 0, "MB",
         "keep MB megabytes free on the disk: the station's oldest files go\nfirst; when that "
         "is not enough it stops (exit 1) rather than fill the disk",
         [&options](const std::string& value) {
             long mb = 0;
             if (!tools::ReadWholeNumber(value, 1, 100000000, mb))
                 return "--min-free takes megabytes, 1 ... 100000000, not '" + value + "'";
             // Cast to 64 bits before the multiplication: 500 MB gives 524288000 bytes, and the
             // largest, 100000000, gives about 1.05 × 10^14, which fits.
             options.Retention.MinFreeBytes = static_cast<uint64_t>(mb) * 1024 * 1024;
             return std::string();
         }},
        {"--web", 0, "[ADDR:]PORT",
         "serve the live page, the day's files and /metrics on PORT; ADDR is\n127.0.0.1 unless "
         "given; any other address asks for the token",
         [&web](const std::string& value) {
             // Only stored here; it is parsed after all the options, so a bad address is a usage
             // error with the full message.
             web = value;
             return std::string();
         }},
        {"--token-file", 0, "FILE",
         "where the web page's token is kept (default:\n~/.config/veltrano/station-NAME.token); "
         "made owner-only at the first start\nand printed once",
         text(tokenFile, "--token-file")},
        {"--name", 0, "NAME",
         "names the files and the metrics' station label (default: the computer's\nshort host "
         "name); letters, digits, '-', '_' and '.'",
         [&plan](const std::string& value) {
             if (!GoodName(value))
                 return "--name takes letters, digits, '-', '_' and '.', not '" + value + "'";
             plan.Name = value;
             return std::string();
         }},
    });
    line.Table.Add(SharingOptionRows(share));
    // The first non-empty bare word is the device; any later one, or an empty word, returns false.
    line.Table.Word = [&record](const std::string& word) {
        if (!record.Device.empty() || word.empty()) return false;
        record.Device = word;
        return true;
    };
    // Help or a parse error ends here with the exit code Parse gives.
    if (const auto exit = line.Parse(argc, argv)) return *exit;
    if (const std::string error = FinishRecordOptions(record, share); !error.empty())
        return line.UsageError(error);

    // Qt sees only the program's name, none of the station's options; qtArgc and qtArgv stay in
    // scope as long as app lives, as QCoreApplication needs.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    // The host's name may hold characters GoodName refuses; then "station" names the files and the
    // label.
    if (plan.Name.empty()) plan.Name = HostName();
    if (!GoodName(plan.Name)) plan.Name = "station";
    // The plan goes into the record options only after every option is read; Station's constructor
    // needs Rotation set.
    record.Rotation = plan;
    if (web) {
        StationWebSettings settings;
        std::string error;
        if (!ParseListenAddress(*web, settings.Address, settings.Port, error))
            return line.UsageError("--web: " + error);
        // The default token file is named after the station, so stations with different names keep
        // different tokens.
        settings.TokenFile =
            tokenFile.empty()
                ? SecretFilePath(QString::fromStdString("station-" + plan.Name + ".token"))
                      .toStdString()
                : tokenFile;
        options.Web = settings;
    }
    // Progress and errors go to stderr, the summary to stdout.
    Station station(std::move(options), stderr, stdout);
    // A termination signal only asks the station to stop; Run then returns its code as usual.
    TerminationSignals termination([&station](int) { station.Stop(); });
    return station.Run();
}

} // namespace veltrano::cli
