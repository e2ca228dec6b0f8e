// veltrano-cli: headless tools on the receiver protocol core.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "core/app/file_names.h"

#ifndef VELTRANO_VERSION
// The build may set VELTRANO_VERSION; without it the version is "0". The macro must expand to a
// string literal, because the version line joins it to "veltrano-cli " by literal concatenation.
#define VELTRANO_VERSION "0"
#endif

namespace veltrano::cli {

// Only the exact lowercase names match, so "NMEA" or "rtcm3" give nullopt and the caller decides
// what an unknown name means.
std::optional<ProtocolKind> ParseProtocolName(const std::string& name) {
    if (name == "nmea") return kProtocolNmea;
    if (name == "binr") return kProtocolBinr;
    if (name == "binr2") return kProtocolBinr2;
    return std::nullopt;
}

// A protocol given on the command line wins. Otherwise only the file name is looked at, never its
// directories: "/data/2024/BINR.dat" is cut after the last '/' to "BINR.dat". A path without '/'
// is passed whole.
std::optional<ProtocolKind> ResolveProtocol(const std::optional<ProtocolKind>& given,
                                            const std::string& path) {
    if (given) return given;
    const size_t slash = path.find_last_of('/');
    return ProtocolFromFileName(slash == std::string::npos ? path : path.substr(slash + 1));
}

} // namespace veltrano::cli

namespace {

// Help goes to the stream the caller chooses: standard output when help was asked for, standard
// error when it follows a usage mistake.
void PrintUsage(std::FILE* to) {
    std::fputs(
        "usage: veltrano-cli <command> [options]\n"
        "\n"
        "commands:\n"
        "  dump      print every decoder result of a recording or a live port as JSON lines\n"
        "  convert   write the NMEA file of a BINR or BINR2 recording\n"
        "  record    record a live receiver on a serial device or a TCP server, and share it\n"
        "  station   record a receiver unattended in hourly files, with a web page and metrics\n"
        "  stats     print what every panel shows after a recording or a live stream, as JSON\n"
        "  export    write the solutions the statistic takes as GPX, KML or CSV\n"
        "  report    write the accuracy report of a recording as an HTML page\n"
        "  ntrip     receive corrections from an NTRIP caster, or list its sourcetable\n"
        "  skymap    map the S/N over azimuth and elevation as CSV, a site profile or a picture\n"
        "  watch     print jamming, spoofing and integrity events of a recording or a stream\n"
        "\n"
        "  version   print the version (also --version)\n"
        "\n"
        "Run 'veltrano-cli <command> --help' for the options of a command.\n",
        to);
}

} // namespace

int main(int argc, char** argv) {
    using namespace veltrano::cli;
    // With no command there is nothing to run, so this is a usage error and the list goes to
    // standard error.
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        PrintUsage(stdout);
        return kExitOk;
    }
    if (command == "--version" || command == "version") {
        std::puts("veltrano-cli " VELTRANO_VERSION);
        return kExitOk;
    }
    // Each command gets the arguments shifted by one, so its argv[0] is the command word and it
    // parses its options as if it were a program of its own.
    if (command == "dump") return RunDump(argc - 1, argv + 1);
    if (command == "convert") return RunConvert(argc - 1, argv + 1);
    if (command == "record") return RunRecord(argc - 1, argv + 1);
    if (command == "station") return RunStation(argc - 1, argv + 1);
    if (command == "stats") return RunStats(argc - 1, argv + 1);
    if (command == "ntrip") return RunNtrip(argc - 1, argv + 1);
    if (command == "export") return RunExport(argc - 1, argv + 1);
    if (command == "report") return RunReport(argc - 1, argv + 1);
    if (command == "skymap") return RunSkymap(argc - 1, argv + 1);
    if (command == "watch") return RunWatch(argc - 1, argv + 1);
    // An unknown word is reported before the list so the message stays visible above it.
    std::fprintf(stderr, "veltrano-cli: unknown command '%s'\n", command.c_str());
    PrintUsage(stderr);
    return kExitUsage;
}
