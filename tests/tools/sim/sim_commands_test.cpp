// The simulated receiver's reading of each binary command: what it logs for every command it
// knows, for bodies it cannot use and for identifiers it does not know.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/protocols/binr2_command_id.h"
#include "core/protocols/binr_command_id.h"
#include "core/protocols/frame_builder.h"
#include "receiver_model.h"

namespace veltrano::sim {
namespace {

// One row of the table: a framed command, the protocol the receiver runs, and the single log line
// it must produce. `Legend` becomes the test's name, so it must be unique within its suite and
// hold only letters, digits and underscores.
struct CommandLogCase {
    const char* Legend;
    ProtocolKind Protocol;
    Bytes Command;   // framed
    std::string Log; // the one line the receiver logs
};

// Frames `body` under the one-byte `id`; every row relies on the builder returning a frame, since
// the result is dereferenced unchecked.
Bytes Binr(uint8_t id, Bytes body) {
    return *BuildBinrFrame(id, body);
}
// A BINR2 frame carries no separate identifier: the command byte is the payload's first byte.
Bytes Binr2(Bytes payload) {
    return *BuildBinr2Frame(payload);
}

class SimCommandLog : public ::testing::TestWithParam<CommandLogCase> {};

// Options stay at their defaults except the protocol, so any setting in a log line comes from the
// command alone.
TEST_P(SimCommandLog, LogsWhatTheCommandDid) {
    const CommandLogCase& c = GetParam();
    SimOptions options;
    options.Protocol = c.Protocol;
    std::vector<std::string> log;
    ReceiverModel model(options, [&](const std::string& line) { log.push_back(line); });
    // The whole frame goes in one call, so these cases exercise the reading of bodies, not
    // reassembly of split input.
    model.Receive(c.Command.data(), c.Command.size());
    // Comparing the whole vector means an extra line, a missing line or a reworded line all fail.
    EXPECT_EQ(log, std::vector<std::string>{c.Log});
}

// Short aliases keep each row on one or two lines.
constexpr ProtocolKind kB = kProtocolBinr;
constexpr ProtocolKind kB2 = kProtocolBinr2;

// A BINR line shows the identifier in hex, then the body in brackets, omitted when the body is
// empty (as for 0E and 1B), then the meaning. Multi-byte values are little-endian: in "port", 00
// C2 01 00 is 0x0001C200 = 115200 baud; in "max_rms", E8 03 is 1000; in "filter", 00 00 20 40 is
// the IEEE float 2.5. Changing one known byte, as 0x21 to 0x22 in "restart_other", or cutting the
// body short, as in "port_short", must give "not understood, ignored".
INSTANTIATE_TEST_SUITE_P(
    Binr, SimCommandLog,
    ::testing::Values(
        CommandLogCase{"restart", kB, Binr(kBinrRestartCommand, {0, 1, 0x21, 1, 0, 0}),
                       "rx BINR 01 [00 01 21 01 00 00]: cold restart"},
        CommandLogCase{"restart_other", kB, Binr(kBinrRestartCommand, {0, 1, 0x22, 1, 0, 0}),
                       "rx BINR 01 [00 01 22 01 00 00]: not understood, ignored"},
        CommandLogCase{"port", kB, Binr(kBinrSetPortCommand, {0, 0x00, 0xC2, 0x01, 0, 4}),
                       "rx BINR 0B [00 00 C2 01 00 04]: port 0 to 115200 baud, answered with 50"},
        CommandLogCase{"port_short", kB, Binr(kBinrSetPortCommand, {0, 0, 0, 0, 0}),
                       "rx BINR 0B [00 00 00 00 00]: not understood, ignored"},
        CommandLogCase{"debug_on", kB, Binr(kBinrSetDebugDataCommand, {1}),
                       "rx BINR 0C [01]: debug data on"},
        CommandLogCase{"systems", kB, Binr(kBinrSetNavigationCommand, {0x02, 10}),
                       "rx BINR 0D [02 0A]: satellite systems GPS+GLONASS+SBAS"},
        CommandLogCase{"max_rms", kB, Binr(kBinrSetNavigationCommand, {0x03, 0x7F, 0x64, 0xE8, 3}),
                       "rx BINR 0D [03 7F 64 E8 03]: maximum RMS 1000"},
        CommandLogCase{"elevation", kB, Binr(kBinrSetNavigationCommand, {0x03, 15, 0x64, 0, 0}),
                       "rx BINR 0D [03 0F 64 00 00]: elevation mask 15 deg"},
        CommandLogCase{"filter", kB, Binr(kBinrSetNavigationCommand, {0x04, 0, 0, 0x20, 0x40}),
                       "rx BINR 0D [04 00 00 20 40]: dynamic filter 2.50"},
        CommandLogCase{"navigation_other", kB, Binr(kBinrSetNavigationCommand, {0x05}),
                       "rx BINR 0D [05]: not understood, ignored"},
        CommandLogCase{"stop_output", kB, Binr(kBinrStopOutputCommand, {}),
                       "rx BINR 0E: periodic output off"},
        CommandLogCase{"version", kB, Binr(kBinrRequestVersionCommand, {}),
                       "rx BINR 1B: version request, answered with 70"},
        CommandLogCase{"pvt_output_off", kB, Binr(kBinrSetPvtOutputCommand, {0}),
                       "rx BINR 21 [00]: output of 88 and 60 off"},
        CommandLogCase{"heading_output", kB, Binr(kBinrSetHeadingOutputCommand, {1}),
                       "rx BINR 24 [01]: output of 89 on"},
        CommandLogCase{"port_status", kB, Binr(kBinrRequestPortStatusCommand, {}),
                       "rx BINR 26: port status query"},
        CommandLogCase{"satellites_output", kB, Binr(kBinrSetSatellitesOutputCommand, {1}),
                       "rx BINR 27 [01]: output of 52 on"},
        CommandLogCase{"status_output_off", kB, Binr(kBinrSetStatusOutputCommand, {0}),
                       "rx BINR 35 [00]: output of 93 off"},
        CommandLogCase{"parameter", kB, Binr(kBinrSetParameterCommand, {0x03, 0x04}),
                       "rx BINR A0 [03 04]: setting 3 = 4"},
        CommandLogCase{"rate", kB, Binr(kBinrSetSolutionCommand, {0x02, 25}),
                       "rx BINR D7 [02 19]: PVT rate 25 Hz (runs at 20 Hz)"},
        CommandLogCase{"pvt_options", kB, Binr(kBinrSetSolutionCommand, {0x07, 3, 0}),
                       "rx BINR D7 [07 03 00]: PVT options 3"},
        CommandLogCase{"differential", kB, Binr(kBinrSetSolutionCommand, {0x08, 48, 0}),
                       "rx BINR D7 [08 30 00]: differential sources 48 (none)"},
        CommandLogCase{"solution_other", kB, Binr(kBinrSetSolutionCommand, {0x09}),
                       "rx BINR D7 [09]: not understood, ignored"},
        CommandLogCase{"unknown", kB, Binr(0x99, {}), "rx BINR 99: not understood, ignored"},
        // An NMEA receiver takes only the debug switch in BINR.
        CommandLogCase{"nmea_debug_off", kProtocolNmea, Binr(kBinrSetDebugDataCommand, {0}),
                       "rx BINR 0C [00]: debug data off"},
        CommandLogCase{"nmea_version", kProtocolNmea, Binr(kBinrRequestVersionCommand, {}),
                       "rx BINR 1B: not for an NMEA receiver, ignored"}),
    [](const auto& info) { return std::string(info.param.Legend); });

// BINR2 lines bracket the whole payload, command byte first. Fields sit at fixed offsets: in
// "max_rms", E8 03 at payload bytes 7 and 8 gives 1000; in "pvt_options", the 3 at byte 12 is the
// options value. Output identifiers the model has no message for, such as 77, are reported as not
// available rather than not understood.
INSTANTIATE_TEST_SUITE_P(
    Binr2, SimCommandLog,
    ::testing::Values(
        CommandLogCase{"all_off", kB2,
                       Binr2({kBinr2SetOutputCommand, kBinr2AllMessages, kBinr2OutputOff, 0, 0}),
                       "rx BINR2 [01 00 FF 00 00]: all output off"},
        CommandLogCase{"debug_on", kB2, Binr2({kBinr2SetOutputCommand, 0xF0, 0x04, 1, 0}),
                       "rx BINR2 [01 F0 04 01 00]: debug data F0 on"},
        CommandLogCase{"debug_off", kB2, Binr2({kBinr2SetOutputCommand, 0xCF, 0x00, 0, 0}),
                       "rx BINR2 [01 CF 00 00 00]: debug data CF off"},
        CommandLogCase{"pvt_output", kB2, Binr2({kBinr2SetOutputCommand, 0x90, 0x02, 1, 0}),
                       "rx BINR2 [01 90 02 01 00]: output of 90 on"},
        CommandLogCase{"unknown_output", kB2, Binr2({kBinr2SetOutputCommand, 0x77, 0x01, 0, 0}),
                       "rx BINR2 [01 77 01 00 00]: output of 77 not available, ignored"},
        CommandLogCase{"port_short", kB2, Binr2({kBinr2SetPortCommand, 0, 0, 0, 0, 0}),
                       "rx BINR2 [02 00 00 00 00 00]: not understood, ignored"},
        CommandLogCase{"max_rms", kB2,
                       Binr2({kBinr2SetNavigationCommand, 0x04, 0, 0, 0, 0, 0, 0xE8, 3, 0}),
                       "rx BINR2 [03 04 00 00 00 00 00 E8 03 00]: maximum RMS 1000"},
        CommandLogCase{
            "pvt_options", kB2,
            Binr2({kBinr2SetSolutionCommand, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}),
            "rx BINR2 [04 10 00 00 00 00 00 00 00 00 00 00 03 00 00 00 00 00]: PVT "
            "options 3"},
        CommandLogCase{"warm_restart", kB2, Binr2({kBinr2RestartCommand, 0x01}),
                       "rx BINR2 [06 01]: warm restart"},
        CommandLogCase{"unknown", kB2, Binr2({0x05, 0x01}),
                       "rx BINR2 [05 01]: not understood, ignored"}),
    [](const auto& info) { return std::string(info.param.Legend); });

} // namespace
} // namespace veltrano::sim
