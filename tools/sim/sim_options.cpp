// Command line of veltrano-sim.
#include "sim_options.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace veltrano::sim {

const char* const kSimUsage =
    "usage: veltrano-sim [options] (--pty | --tcp PORT | --out FILE (--duration S | --size MB))\n"
    "\n"
    "A GNSS receiver simulator speaking NMEA, BINR or BINR2.\n"
    "\n"
    "output:\n"
    "  --pty               open a pseudo-terminal, print its device path, serve on it\n"
    "  --link PATH         with --pty: keep a symbolic link PATH to the device\n"
    "  --tcp PORT          serve one client at a time on 127.0.0.1:PORT (0: any free port;\n"
    "                      the address is printed)\n"
    "  --out FILE          write a recording to FILE as fast as possible\n"
    "  --duration S        length of the recording in seconds of receiver time\n"
    "  --size MB           length of the recording in megabytes (1 MB = 1048576 bytes)\n"
    "receiver:\n"
    "  --protocol P        nmea (default), binr or binr2 at start\n"
    "  --seed N            scenario seed (default 1): the same seed gives the same bytes\n"
    "  --rate HZ           solutions per second, 1..20 (default 5)\n"
    "  --track T           static (default) or circle\n"
    "  --baud B            the receiver's baud rate; without it any rate is taken until a\n"
    "                      port command sets one\n"
    "  --parity P          the receiver's parity: odd, none or any (default: odd for BINR)\n"
    "  --gns               add GNS sentences (NMEA)\n"
    "  --sentences LIST    add NMEA sentences: tme,cst,imu,bls,hdt,headinga,usv,dbg or all\n"
    "  --debug             debug data on from the start\n"
    "  --verbose           also log the solution state changes\n"
    "reference station:\n"
    "  --rtcm-base         send RTCM 3 as a base station does: message 1005 (the station's\n"
    "                      position) once a second, no solutions\n"
    "  --base-position LAT,LON,H\n"
    "                      the station in degrees and metres above the ellipsoid (default:\n"
    "                      the scenario's base)\n"
    "  --station-id N      reference station id, 0..4095 (default 0)\n"
    "RTCM 3 frames received on any output are logged (type, length, CRC) on stderr.\n"
    "faults:\n"
    "  --silence-after S   stop sending after S seconds ...\n"
    "  --silence-for S     ... for S seconds\n"
    "  --drop-after S      once, when a program has been connected for S seconds: close the\n"
    "                      TCP client (the next one is served) or hang up the pseudo-terminal\n"
    "                      and open a new one, whose path is printed like the first\n"
    "  --noise RATE        corrupt each byte sent with probability RATE (0..1)\n"
    "  --garbage-between   send junk bytes between frames\n"
    "other:\n"
    "  -h, --help          this help\n"
    "  --version           print the version and exit\n";

namespace {

bool ParseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0';
}

bool ParseExtras(const std::string& list, uint16_t& out) {
    static const std::pair<const char*, uint16_t> kNames[] = {
        {"tme", kExtraTme}, {"cst", kExtraCst}, {"imu", kExtraImu},
        {"bls", kExtraBls}, {"hdt", kExtraHdt}, {"headinga", kExtraHeadinga},
        {"usv", kExtraUsv}, {"dbg", kExtraDbg}, {"all", 0xFF}};
    size_t start = 0;
    while (start <= list.size()) {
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
        if (!ParseNumber(text.substr(start, comma - start).c_str(), out[i])) return false;
        start = comma + 1;
    }
    return true;
}

// Applies one option's value (nullptr for a flag); returns the error, empty when it is taken.
using Setter = std::string (*)(SimOptions& o, const std::string& name, const char* value);

struct OptionRule {
    const char* Name;
    bool TakesValue;
    Setter Set;
};

std::string ReadNumber(const std::string& name, const char* text, double low, double high,
                       double& out) {
    if (!ParseNumber(text, out) || out < low || out > high)
        return "bad value for " + name + ": '" + text + "'";
    return {};
}

template <bool SimOptions::*Field>
std::string SetFlag(SimOptions& o, const std::string&, const char*) {
    o.*Field = true;
    return {};
}

// A number within [low, high] into an integer field (cut toward zero).
template <typename T>
std::string ReadInteger(const std::string& name, const char* text, double low, double high,
                        T& out) {
    double number = 0;
    std::string error = ReadNumber(name, text, low, high, number);
    if (error.empty()) out = static_cast<T>(number);
    return error;
}

// One of the named choices into `out`, or the message that names `what` was unknown.
template <typename T>
std::string Choose(std::initializer_list<std::pair<const char*, T>> choices, const char* what,
                   const char* text, T& out) {
    for (const auto& [name, choice] : choices) {
        if (std::strcmp(text, name) == 0) {
            out = choice;
            return {};
        }
    }
    return std::string("unknown ") + what + " '" + text + "'";
}

std::string SetOutput(SimOptions& o, OutputKind kind) {
    o.Output = kind;
    return {};
}

const OptionRule kOptionRules[] = {
    {"--pty", false,
     [](SimOptions& o, const std::string&, const char*) { return SetOutput(o, OutputKind::Pty); }},
    {"--link", true,
     [](SimOptions& o, const std::string&, const char* value) {
         o.LinkPath = value;
         return std::string();
     }},
    {"--tcp", true,
     [](SimOptions& o, const std::string& name, const char* value) {
         std::string error = ReadInteger(name, value, 0, 65535, o.TcpPort);
         if (!error.empty()) return error;
         return SetOutput(o, OutputKind::Tcp);
     }},
    {"--out", true,
     [](SimOptions& o, const std::string&, const char* value) {
         o.OutPath = value;
         return SetOutput(o, OutputKind::File);
     }},
    {"--duration", true,
     [](SimOptions& o, const std::string& name, const char* value) {
         return ReadNumber(name, value, 0.001, 1e7, o.DurationS);
     }},
    {"--size", true,
     [](SimOptions& o, const std::string& name, const char* value) {
         return ReadNumber(name, value, 1e-6, 1e5, o.SizeMb);
     }},
    {"--protocol", true,
     [](SimOptions& o, const std::string&, const char* value) {
         return Choose<ProtocolKind>(
             {{"nmea", kProtocolNmea}, {"binr", kProtocolBinr}, {"binr2", kProtocolBinr2}},
             "protocol", value, o.Protocol);
     }},
    {"--seed", true,
     [](SimOptions& o, const std::string&, const char* value) {
         char* end = nullptr;
         o.Seed = std::strtoull(value, &end, 10);
         if (end == value || *end != '\0') return std::string("bad seed '") + value + "'";
         return std::string();
     }},
    {"--rate", true,
     [](SimOptions& o, const std::string& name, const char* value) {
         double rate = 0;
         std::string error = ReadNumber(name, value, 1, 20, rate);
         if (!error.empty()) return error;
         if (rate != static_cast<int>(rate))
             return std::string("--rate takes a whole number from 1 to 20");
         o.RateHz = static_cast<int>(rate);
         return std::string();
     }},
    {"--track", true,
     [](SimOptions& o, const std::string&, const char* value) {
         return Choose<bool>({{"circle", true}, {"static", false}}, "track", value, o.Circle);
     }},
    {"--baud", true,
     [](SimOptions& o, const std::string& name, const char* value) {
         return ReadInteger(name, value, 50, 16000000, o.Baud);
     }},
    {"--parity", true,
     [](SimOptions& o, const std::string&, const char* value) {
         return Choose<ParityRule>(
             {{"odd", ParityRule::Odd}, {"none", ParityRule::None}, {"any", ParityRule::Any}},
             "parity", value, o.Parity);
     }},
    {"--gns", false, SetFlag<&SimOptions::Gns>},
    {"--sentences", true,
     [](SimOptions& o, const std::string&, const char* value) {
         if (ParseExtras(value, o.Extras)) return std::string();
         return std::string("unknown sentence in '") + value + "'";
     }},
    {"--debug", false, SetFlag<&SimOptions::DebugOutput>},
    {"--verbose", false, SetFlag<&SimOptions::Verbose>},
    {"--silence-after", true,
     [](SimOptions& o, const std::string& name, const char* value) {
         return ReadNumber(name, value, 0.0, 1e7, o.SilenceAfterS);
     }},
    {"--silence-for", true,
     [](SimOptions& o, const std::string& name, const char* value) {
         return ReadNumber(name, value, 0.0, 1e7, o.SilenceForS);
     }},
    {"--drop-after", true,
     [](SimOptions& o, const std::string& name, const char* value) {
         return ReadNumber(name, value, 0.0, 1e7, o.DropAfterS);
     }},
    {"--noise", true,
     [](SimOptions& o, const std::string& name, const char* value) {
         return ReadNumber(name, value, 0.0, 1.0, o.NoiseRate);
     }},
    {"--garbage-between", false, SetFlag<&SimOptions::GarbageBetween>},
    {"--rtcm-base", false, SetFlag<&SimOptions::RtcmBase>},
    {"--base-position", true,
     [](SimOptions& o, const std::string& name, const char* value) {
         std::array<double, 3> p{};
         if (!ParseTriple(value, p) || p[0] < -90 || p[0] > 90 || p[1] < -180 || p[1] > 180 ||
             p[2] < -1000 || p[2] > 100000)
             return "bad value for " + name + ": '" + value + "'";
         o.BasePosition = p;
         return std::string();
     }},
    {"--station-id", true,
     [](SimOptions& o, const std::string& name, const char* value) {
         return ReadInteger(name, value, 0, 4095, o.StationId);
     }},
};

const OptionRule* FindOption(const std::string& name) {
    for (const OptionRule& rule : kOptionRules)
        if (name == rule.Name) return &rule;
    return nullptr;
}

// The options that only make sense together; the message of the first one missing.
std::string MissingCompanion(const SimOptions& o) {
    if (o.Output == OutputKind::None) return "choose an output: --pty, --tcp PORT or --out FILE";
    if (o.Output == OutputKind::File && o.DurationS <= 0 && o.SizeMb <= 0)
        return "--out needs --duration S or --size MB";
    if (o.SilenceAfterS >= 0 && o.SilenceForS <= 0) return "--silence-after needs --silence-for S";
    if (!o.RtcmBase && (o.BasePosition || o.StationId != 0))
        return "--base-position and --station-id need --rtcm-base";
    return {};
}

} // namespace

std::optional<SimOptions> ParseSimOptions(int argc, char** argv, std::string& error, bool& help) {
    SimOptions o;
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            return std::nullopt;
        }
        const OptionRule* rule = FindOption(arg);
        if (rule == nullptr) {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        const char* value = nullptr;
        if (rule->TakesValue) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            value = argv[++i];
        }
        error = rule->Set(o, arg, value);
        if (!error.empty()) return std::nullopt;
    }
    error = MissingCompanion(o);
    if (!error.empty()) return std::nullopt;
    return o;
}

} // namespace veltrano::sim
