// SimOptions: everything the command line of veltrano-sim sets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/protocol_kind.h"
#include "injection.h"

namespace veltrano::sim {

// NMEA sentences sent only when asked for.
enum ExtraSentence : uint16_t {
    kExtraTme = 0x01,
    kExtraCst = 0x02,
    kExtraImu = 0x04,
    kExtraBls = 0x08,
    kExtraHdt = 0x10,
    kExtraHeadinga = 0x20,
    kExtraUsv = 0x40,
    kExtraDbg = 0x80,
};

enum class OutputKind { None, File, Pty, Tcp };
enum class ParityRule { Protocol, None, Odd, Any }; // Protocol: odd for BINR, none otherwise

struct SimOptions {
    ProtocolKind Protocol = kProtocolNmea;
    uint64_t Seed = 1;
    // --start-time: the first epoch's UTC time, ms since 1970.
    std::optional<int64_t> StartUtcMs;
    int RateHz = 5;
    bool Circle = false;
    uint32_t Baud = 0; // 0: any rate and parity, until a port command sets a rate
    ParityRule Parity = ParityRule::Protocol;
    bool Gns = false;
    uint16_t Extras = 0;
    bool DebugOutput = false; // debug data on from the start

    OutputKind Output = OutputKind::None;
    std::string OutPath;  // --out
    double DurationS = 0; // --duration
    double SizeMb = 0;    // --size
    uint16_t TcpPort = 0; // --tcp
    std::string LinkPath; // --link: a symbolic link kept pointing at the pty's slave
    bool Realtime = true; // live outputs pace epochs by the clock

    double SilenceAfterS = -1;   // --silence-after
    double SilenceForS = 0;      // --silence-for
    double DropAfterS = -1;      // --drop-after: seconds the link is up before it drops
    double NoiseRate = 0;        // --noise: probability of corrupting each byte sent
    bool GarbageBetween = false; // --garbage-between
    bool Verbose = false;        // --verbose: log every epoch's state changes too

    // --rtcm-base: a reference station sending RTCM 3 (message 1005 once a second) instead of
    // solutions, at --base-position (default: the scenario's base) as station --station-id.
    bool RtcmBase = false;
    std::optional<std::array<double, 3>> BasePosition; // degrees, degrees, ellipsoidal m
    uint16_t StationId = 0;

    std::vector<Injection> Injections; // --inject, in the order given
    std::string TruthPath;             // --truth: the injected events as JSON lines
};

// Parses argv; on failure returns std::nullopt with the message in `error` (empty for --help,
// whose text is then in `error`'s place: `help` is set).
std::optional<SimOptions> ParseSimOptions(int argc, char** argv, std::string& error, bool& help);

// The --help text: the usage line and every option.
std::string SimUsage();

} // namespace veltrano::sim
