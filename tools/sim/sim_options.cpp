// Command line of veltrano-sim.
#include "sim_options.h"

#include <cstdlib>
#include <cstring>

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
    "faults:\n"
    "  --silence-after S   stop sending after S seconds ...\n"
    "  --silence-for S     ... for S seconds\n"
    "  --drop-after S      once, when a program has been connected for S seconds: close the\n"
    "                      TCP client (the next one is served) or hang up the pseudo-terminal\n"
    "                      and open a new one, whose path is printed like the first\n"
    "  --noise RATE        corrupt each byte sent with probability RATE (0..1)\n"
    "  --garbage-between   send junk bytes between frames\n";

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

} // namespace

std::optional<SimOptions> ParseSimOptions(int argc, char** argv, std::string& error, bool& help) {
    SimOptions o;
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto number = [&](double& out, double low, double high) {
            const char* text = nullptr;
            if (!value(text)) return false;
            if (!ParseNumber(text, out) || out < low || out > high) {
                error = "bad value for " + arg + ": '" + text + "'";
                return false;
            }
            return true;
        };
        const char* text = nullptr;
        double n = 0;
        if (arg == "--help" || arg == "-h") {
            help = true;
            return std::nullopt;
        } else if (arg == "--pty") {
            o.Output = OutputKind::Pty;
        } else if (arg == "--link") {
            if (!value(text)) return std::nullopt;
            o.LinkPath = text;
        } else if (arg == "--tcp") {
            if (!number(n, 0, 65535)) return std::nullopt;
            o.Output = OutputKind::Tcp;
            o.TcpPort = static_cast<uint16_t>(n);
        } else if (arg == "--out") {
            if (!value(text)) return std::nullopt;
            o.Output = OutputKind::File;
            o.OutPath = text;
        } else if (arg == "--duration") {
            if (!number(o.DurationS, 0.001, 1e7)) return std::nullopt;
        } else if (arg == "--size") {
            if (!number(o.SizeMb, 1e-6, 1e5)) return std::nullopt;
        } else if (arg == "--protocol") {
            if (!value(text)) return std::nullopt;
            const std::string p = text;
            if (p == "nmea")
                o.Protocol = kProtocolNmea;
            else if (p == "binr")
                o.Protocol = kProtocolBinr;
            else if (p == "binr2")
                o.Protocol = kProtocolBinr2;
            else {
                error = "unknown protocol '" + p + "'";
                return std::nullopt;
            }
        } else if (arg == "--seed") {
            if (!value(text)) return std::nullopt;
            char* end = nullptr;
            o.Seed = std::strtoull(text, &end, 10);
            if (end == text || *end != '\0') {
                error = std::string("bad seed '") + text + "'";
                return std::nullopt;
            }
        } else if (arg == "--rate") {
            if (!number(n, 1, 20) || n != static_cast<int>(n)) {
                if (error.empty()) error = "--rate takes a whole number from 1 to 20";
                return std::nullopt;
            }
            o.RateHz = static_cast<int>(n);
        } else if (arg == "--track") {
            if (!value(text)) return std::nullopt;
            if (std::strcmp(text, "circle") == 0)
                o.Circle = true;
            else if (std::strcmp(text, "static") == 0)
                o.Circle = false;
            else {
                error = std::string("unknown track '") + text + "'";
                return std::nullopt;
            }
        } else if (arg == "--baud") {
            if (!number(n, 50, 16000000)) return std::nullopt;
            o.Baud = static_cast<uint32_t>(n);
        } else if (arg == "--parity") {
            if (!value(text)) return std::nullopt;
            if (std::strcmp(text, "odd") == 0)
                o.Parity = ParityRule::Odd;
            else if (std::strcmp(text, "none") == 0)
                o.Parity = ParityRule::None;
            else if (std::strcmp(text, "any") == 0)
                o.Parity = ParityRule::Any;
            else {
                error = std::string("unknown parity '") + text + "'";
                return std::nullopt;
            }
        } else if (arg == "--gns") {
            o.Gns = true;
        } else if (arg == "--sentences") {
            if (!value(text)) return std::nullopt;
            if (!ParseExtras(text, o.Extras)) {
                error = std::string("unknown sentence in '") + text + "'";
                return std::nullopt;
            }
        } else if (arg == "--debug") {
            o.DebugOutput = true;
        } else if (arg == "--verbose") {
            o.Verbose = true;
        } else if (arg == "--silence-after") {
            if (!number(o.SilenceAfterS, 0, 1e7)) return std::nullopt;
        } else if (arg == "--silence-for") {
            if (!number(o.SilenceForS, 0, 1e7)) return std::nullopt;
        } else if (arg == "--drop-after") {
            if (!number(o.DropAfterS, 0, 1e7)) return std::nullopt;
        } else if (arg == "--noise") {
            if (!number(o.NoiseRate, 0, 1)) return std::nullopt;
        } else if (arg == "--garbage-between") {
            o.GarbageBetween = true;
        } else {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    if (o.Output == OutputKind::None) {
        error = "choose an output: --pty, --tcp PORT or --out FILE";
        return std::nullopt;
    }
    if (o.Output == OutputKind::File && o.DurationS <= 0 && o.SizeMb <= 0) {
        error = "--out needs --duration S or --size MB";
        return std::nullopt;
    }
    if (o.SilenceAfterS >= 0 && o.SilenceForS <= 0) {
        error = "--silence-after needs --silence-for S";
        return std::nullopt;
    }
    return o;
}

} // namespace veltrano::sim
