// Command line of veltrano-sim.
#include "sim_options.h"

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <utility>

#include "core/review/utc_time.h"
#include "option_table.h"

namespace veltrano::sim {

namespace {

// The usage line and description printed before the option table's help list.
constexpr const char* kSimHead =
    "usage: veltrano-sim [options] (--pty | --tcp PORT | --out FILE (--duration S | --size MB))\n"
    "\n"
    "A GNSS receiver simulator speaking NMEA, BINR or BINR2.\n"
    "\n";

// The table's parse answers -h and --help itself, and main answers --version before it: neither
// is a row of the table.
constexpr const char* kSimTail = "other:\n"
                                 "  -h, --help          this help\n"
                                 "  --version           print the version and exit\n";

// Each comma-separated name ORs its bit into `out`, which is never cleared, so repeated
// --sentences accumulate; "all" sets 0xFF. An empty item, as from an empty list or a trailing
// comma, matches no name and fails, though bits set by earlier names stay set.
bool ParseExtras(const std::string& list, uint16_t& out) {
    static const std::pair<const char*, uint16_t> kNames[] = {
        {"tme", kExtraTme}, {"cst", kExtraCst}, {"imu", kExtraImu},
        {"bls", kExtraBls}, {"hdt", kExtraHdt}, {"headinga", kExtraHeadinga},
        {"usv", kExtraUsv}, {"dbg", kExtraDbg}, {"all", 0xFF}};
    size_t start = 0;
    while (start <= list.size()) {
        // Without a further comma, comma - start is huge and substr takes the rest of the string.
        const size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma - start);
        bool found = false;
        for (const auto& [n, bit] : kNames) {
            if (name == n) {
                out |= bit;
                found = true;
            }
        }
        if (!found) return false;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// "a,b,c": three numbers.
bool ParseTriple(const std::string& text, std::array<double, 3>& out) {
    size_t start = 0;
    for (size_t i = 0; i < 3; ++i) {
        const size_t comma = text.find(',', start);
        if ((comma == std::string::npos) != (i == 2)) return false;
        if (!tools::ReadNumber(text.substr(start, comma - start), out[i])) return false;
        start = comma + 1;
    }
    return true;
}

// Returns an empty string on success, otherwise the message naming the option and the rejected
// text.
std::string ReadNumber(const std::string& name, const std::string& text, double low, double high,
                       double& out) {
    if (!tools::ReadNumber(text, out) || out < low || out > high)
        return "bad value for " + name + ": '" + text + "'";
    return {};
}

// A number within [low, high] into an integer field (cut toward zero).
template <typename T>
std::string ReadInteger(const std::string& name, const std::string& text, double low, double high,
                        T& out) {
    double number = 0;
    std::string error = ReadNumber(name, text, low, high, number);
    if (error.empty()) out = static_cast<T>(number);
    return error;
}

// One of the named choices into `out`, or the message that names `what` was unknown.
template <typename T>
std::string Choose(std::initializer_list<std::pair<const char*, T>> choices, const char* what,
                   const std::string& text, T& out) {
    for (const auto& [name, choice] : choices) {
        if (text == name) {
            out = choice;
            return {};
        }
    }
    return std::string("unknown ") + what + " '" + text + "'";
}

// The options, their help and what each sets in `o`.
tools::OptionTable SimOptionTable(SimOptions& o) {
    using Set = std::function<std::string(const std::string&)>;
    // Makes a setter that ignores its value and sets the given bool field.
    auto flag = [&o](bool SimOptions::*field) -> Set {
        return [&o, field](const std::string&) {
            o.*field = true;
            return std::string();
        };
    };
    // A number within [low, high] into a field.
    auto number = [&o](const char* name, double SimOptions::*field, double low,
                       double high) -> Set {
        return [&o, name, field, low, high](const std::string& value) {
            return ReadNumber(name, value, low, high, o.*field);
        };
    };
    // Each output option overwrites Output, so of --pty, --tcp and --out the last one given wins.
    auto output = [&o](OutputKind kind) {
        o.Output = kind;
        return std::string();
    };
    tools::OptionTable table;
    table.Unexpected = "unknown option";
    table.HelpColumn = 22;
    table.Options = {
        {"--pty", 0, "", "open a pseudo-terminal, print its device path, serve on it",
         [output](const std::string&) { return output(OutputKind::Pty); }, "", "output:"},
        {"--link", 0, "PATH", "with --pty: keep a symbolic link PATH to the device",
         [&o](const std::string& value) {
             o.LinkPath = value;
             return std::string();
         }},
        {"--tcp", 0, "PORT",
         "serve one client at a time on 127.0.0.1:PORT (0: any free port;\n"
         "the address is printed)",
         [&o, output](const std::string& value) {
             // A port of 0 is accepted; Output is set only when the port parsed.
             std::string error = ReadInteger("--tcp", value, 0, 65535, o.TcpPort);
             return error.empty() ? output(OutputKind::Tcp) : error;
         }},
        {"--out", 0, "FILE", "write a recording to FILE as fast as possible",
         [&o, output](const std::string& value) {
             o.OutPath = value;
             return output(OutputKind::File);
         }},
        {"--duration", 0, "S", "length of the recording in seconds of receiver time",
         number("--duration", &SimOptions::DurationS, 0.001, 1e7)},
        {"--size", 0, "MB", "length of the recording in megabytes (1 MB = 1048576 bytes)",
         number("--size", &SimOptions::SizeMb, 1e-6, 1e5)},
        {"--protocol", 0, "P", "nmea (default), binr or binr2 at start",
         [&o](const std::string& value) {
             return Choose<ProtocolKind>(
                 {{"nmea", kProtocolNmea}, {"binr", kProtocolBinr}, {"binr2", kProtocolBinr2}},
                 "protocol", value, o.Protocol);
         },
         "", "receiver:"},
        {"--seed", 0, "N", "scenario seed (default 1): the same seed gives the same bytes",
         [&o](const std::string& value) {
             char* end = nullptr;
             // A value with nothing parsed, or with text after the digits, is refused.
             o.Seed = std::strtoull(value.c_str(), &end, 10);
             if (end == value.c_str() || *end != '\0') return "bad seed '" + value + "'";
             return std::string();
         }},
        {"--start-time", 0, "YYYY-MM-DDTHH:MM:SSZ",
         "UTC time of the first epoch (default: a Tuesday morning --seed picks),\n"
         "so that hour and day boundaries come within seconds",
         [&o](const std::string& value) {
             const std::optional<TimeBound> bound = ParseTimeBound(value);
             // Only the full 20-character form ending in Z is accepted, with no fractions or
             // offsets; 315964800 is 1980-01-06 in seconds since 1970, the start of GPS time.
             if (!bound || bound->TimeOfDayOnly || value.size() != 20 || value.back() != 'Z' ||
                 bound->Seconds < 315964800.0)
                 return "bad --start-time '" + value +
                        "': give a UTC time after 1980-01-06 as YYYY-MM-DDTHH:MM:SSZ";
             // Whole seconds to milliseconds for Scenario::StartAt.
             o.StartUtcMs = static_cast<int64_t>(bound->Seconds) * 1000;
             return std::string();
         }},
        {"--rate", 0, "HZ", "solutions per second, 1..20 (default 5)",
         [&o](const std::string& value) {
             double rate = 0;
             std::string error = ReadNumber("--rate", value, 1, 20, rate);
             if (!error.empty()) return error;
             // Example: 2.5 passes the range check but is refused here.
             if (rate != static_cast<int>(rate))
                 return std::string("--rate takes a whole number from 1 to 20");
             o.RateHz = static_cast<int>(rate);
             return std::string();
         }},
        {"--track", 0, "T", "static (default) or circle",
         [&o](const std::string& value) {
             return Choose<bool>({{"circle", true}, {"static", false}}, "track", value, o.Circle);
         }},
        {"--baud", 0, "B",
         "the receiver's baud rate; without it any rate is taken until a\n"
         "port command sets one",
         [&o](const std::string& value) {
             // Any whole rate from 50 to 16000000 baud, fractions cut.
             return ReadInteger("--baud", value, 50, 16000000, o.Baud);
         }},
        {"--parity", 0, "P", "the receiver's parity: odd, none or any (default: odd for BINR)",
         [&o](const std::string& value) {
             return Choose<ParityRule>(
                 {{"odd", ParityRule::Odd}, {"none", ParityRule::None}, {"any", ParityRule::Any}},
                 "parity", value, o.Parity);
         }},
        {"--gns", 0, "", "add GNS sentences (NMEA)", flag(&SimOptions::Gns)},
        {"--sentences", 0, "LIST",
         "add NMEA sentences: tme,cst,imu,bls,hdt,headinga,usv,dbg or all",
         [&o](const std::string& value) {
             // Bits from names before an unknown one may already be set when this fails.
             if (ParseExtras(value, o.Extras)) return std::string();
             return "unknown sentence in '" + value + "'";
         }},
        {"--debug", 0, "", "debug data on from the start", flag(&SimOptions::DebugOutput)},
        {"--verbose", 0, "", "also log the solution state changes", flag(&SimOptions::Verbose)},
        {"--rtcm-base", 0, "",
         "send RTCM 3 as a base station does: message 1005 (the station's\n"
         "position) once a second, no solutions",
         flag(&SimOptions::RtcmBase), "", "reference station:"},
        {"--base-position", 0, "LAT,LON,H",
         "the station in degrees and metres above the ellipsoid (default:\n"
         "the scenario's base)",
         [&o](const std::string& value) {
             std::array<double, 3> p{};
             // Latitude -90 to 90, longitude -180 to 180, height -1000 to 100000 m.
             if (!ParseTriple(value, p) || p[0] < -90 || p[0] > 90 || p[1] < -180 || p[1] > 180 ||
                 p[2] < -1000 || p[2] > 100000)
                 return "bad value for --base-position: '" + value + "'";
             o.BasePosition = p;
             return std::string();
         }},
        {"--station-id", 0, "N", "reference station id, 0..4095 (default 0)",
         [&o](const std::string& value) {
             // Station id 0 to 4095, fractions cut.
             return ReadInteger("--station-id", value, 0, 4095, o.StationId);
         }},
        {"--silence-after", 0, "S", "stop sending after S seconds ...",
         number("--silence-after", &SimOptions::SilenceAfterS, 0.0, 1e7), "",
         "RTCM 3 frames received on any output are logged (type, length, CRC) on stderr.\n"
         "faults:"},
        {"--silence-for", 0, "S", "... for S seconds",
         number("--silence-for", &SimOptions::SilenceForS, 0.0, 1e7)},
        {"--drop-after", 0, "S",
         "once, when a program has been connected for S seconds: close the\n"
         "TCP client (the next one is served) or hang up the pseudo-terminal\n"
         "and open a new one, whose path is printed like the first",
         number("--drop-after", &SimOptions::DropAfterS, 0.0, 1e7)},
        {"--noise", 0, "RATE", "corrupt each byte sent with probability RATE (0..1)",
         number("--noise", &SimOptions::NoiseRate, 0.0, 1.0)},
        {"--garbage-between", 0, "", "send junk bytes between frames",
         flag(&SimOptions::GarbageBetween)},
        {"--inject", 0, "LIST", kInjectHelp,
         [&o](const std::string& value) { return ParseInjections(value, o.Injections); }, "",
         "injected events (the same in every protocol):"},
        {"--truth", 0, "FILE",
         "write each injected event to FILE as a JSON line once it is\n"
         "over: kind, start, end (null for jump and clock, or when still\n"
         "on at the end): the receiver's times of the first epoch that\n"
         "shows it and of the first that no longer does; its parameters",
         [&o](const std::string& value) {
             // An empty file name is refused here.
             if (value.empty()) return std::string("--truth needs a file name");
             o.TruthPath = value;
             return std::string();
         }},
    };
    return table;
}
// The options that only make sense together; the message of the first one missing.
std::string MissingCompanion(const SimOptions& o) {
    if (o.Output == OutputKind::None) return "choose an output: --pty, --tcp PORT or --out FILE";
    if (o.Output == OutputKind::File && o.DurationS <= 0 && o.SizeMb <= 0)
        return "--out needs --duration S or --size MB";
    // Any SilenceAfterS of 0 or more counts as asked for, and then needs a positive --silence-for.
    if (o.SilenceAfterS >= 0 && o.SilenceForS <= 0) return "--silence-after needs --silence-for S";
    // A StationId other than 0 or any BasePosition counts as asked for.
    if (!o.RtcmBase && (o.BasePosition || o.StationId != 0))
        return "--base-position and --station-id need --rtcm-base";
    if (o.RtcmBase && !o.Injections.empty())
        return "--inject acts on solutions: a --rtcm-base station sends none";
    return {};
}

} // namespace

// The table is built over throwaway options only for its help text.
std::string SimUsage() {
    SimOptions unused;
    return kSimHead + SimOptionTable(unused).HelpList() + kSimTail;
}

// On help, returns nullopt with help true; on a parse error, nullopt with the table's message in
// `error`.
std::optional<SimOptions> ParseSimOptions(int argc, char** argv, std::string& error, bool& help) {
    SimOptions o;
    help = false;
    switch (SimOptionTable(o).Parse(argc, argv, error)) {
    case tools::ParseStatus::Help:
        help = true;
        return std::nullopt;
    case tools::ParseStatus::Error:
        return std::nullopt;
    case tools::ParseStatus::Ok:
        break;
    }
    // On success this also clears `error`, so a caller given options sees an empty message.
    error = MissingCompanion(o);
    if (!error.empty()) return std::nullopt;
    return o;
}

} // namespace veltrano::sim
