// ReceiverModel: the simulated receiver without any transport. It turns the scenario into the
// byte stream of the protocol in force, takes the program's commands, answers them, applies
// them (protocol, rate, baud, systems, mask, restart, debug data) and logs each one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "binr2_epoch_encoder.h"
#include "core/protocols/binr2_framer.h"
#include "core/protocols/binr_framer.h"
#include "core/rtcm/rtcm3.h"
#include "nmea_command_reader.h"
#include "nmea_epoch_encoder.h"
#include "scenario.h"
#include "sim_options.h"
#include "sim_random.h"

namespace veltrano::sim {

class ReceiverModel {
public:
    using LogSink = std::function<void(const std::string&)>;

    ReceiverModel(const SimOptions& options, LogSink log);

    // The version message in the protocol in force (a recording starts with it).
    Bytes Greeting();
    // Advances one solution interval; the bytes the receiver sends for it (none while silent).
    Bytes NextEpoch();
    // Takes bytes from the program; returns the answers to send at once.
    Bytes Receive(const uint8_t* data, size_t size);

    ProtocolKind Protocol() const { return Current; }
    uint32_t Baud() const { return BaudRate; }
    // The receiver's own parity: odd for BINR, none otherwise (unless the options say).
    bool OddParity() const;
    bool ParityMatters() const { return BaudRate != 0 && Options.Parity != ParityRule::Any; }
    // True when a program side at `baud` with odd parity `odd` hears the receiver.
    bool LineMatches(uint32_t baud, bool odd) const {
        return BaudRate == 0 || (baud == BaudRate && (!ParityMatters() || odd == OddParity()));
    }
    // A new rate asked for by a port command; the transport applies it once the answer left.
    std::optional<uint32_t> TakeBaudChange();

    int64_t IntervalMs() const { return World.IntervalMs(); }
    int64_t ElapsedMs() const { return World.Last().ElapsedMs; }
    bool Silent() const;
    bool DebugOn() const { return Debug; }
    const Scenario& Sky() const { return World; }
    Injector& Injections() { return World.Injections(); }

private:
    void Log(const std::string& text) const;
    Bytes Finish(std::vector<Bytes>& frames, bool epoch);
    void SwitchProtocol(ProtocolKind next, const char* why);
    void SetDebug(bool on, const std::string& why);

    void HandleNmeaLine(const std::string& line, std::vector<Bytes>& reply);
    void HandleBinr(uint8_t id, const uint8_t* body, size_t size, std::vector<Bytes>& reply);

    // One BINR command as it arrived, with the start of its log line.
    struct BinrIn {
        uint8_t Id;
        std::span<const uint8_t> Body;
        std::string Why;
        int At(size_t i) const { return i < Body.size() ? Body[i] : 0; } // 0 past the end
    };
    // The handlers of HandleBinr's table; false when the body is not understood.
    bool OnBinrDebugData(const BinrIn& in, std::vector<Bytes>& reply);
    bool OnBinrVersionRequest(const BinrIn& in, std::vector<Bytes>& reply);
    bool OnBinrStopOutput(const BinrIn& in, std::vector<Bytes>& reply);
    bool OnBinrOutput(const BinrIn& in, std::vector<Bytes>& reply);
    bool OnBinrPortStatusRequest(const BinrIn& in, std::vector<Bytes>& reply);
    bool OnBinrPort(const BinrIn& in, std::vector<Bytes>& reply);
    bool OnBinrParameter(const BinrIn& in, std::vector<Bytes>& reply);
    bool OnBinrRestart(const BinrIn& in, std::vector<Bytes>& reply);
    bool OnBinrNavigation(const BinrIn& in, std::vector<Bytes>& reply);
    bool OnBinrSolution(const BinrIn& in, std::vector<Bytes>& reply);

    void HandleBinr2(std::span<const uint8_t> payload, std::vector<Bytes>& reply);
    void HandleBinr2Output(std::span<const uint8_t> payload, std::vector<Bytes>& reply);
    void SetRate(int hz, const std::string& why);
    void SetSystems(uint8_t mask, const std::string& why);
    void SetElevation(int degrees, const std::string& why);
    void Restart(bool cold, const std::string& why);

    SimOptions Options;
    LogSink Sink;
    Scenario World;
    NmeaEpochEncoder Nmea;
    SimRandom Faults; // noise and junk bytes, apart from the scenario's own sequence

    ProtocolKind Current;
    uint32_t BaudRate;
    std::optional<uint32_t> PendingBaud;
    bool Debug;
    uint8_t BinrOutputs; // BinrOutputBits
    Binr2EpochEncoder::Selection Binr2Outputs;
    uint8_t Binr2DebugIds = 0; // bit i: kBinr2DebugMessages[i] is on
    bool Binr2Stopped = false; // all output off until switched on again
    FixState LastState = FixState::Old;

    NmeaCommandReader NmeaCommands;
    BinrFramer BinrCommands;
    Binr2Framer Binr2Commands;
    Rtcm3Scanner RtcmIn; // corrections a program passes on to the receiver

    Bytes BaseFrame; // the reference station's message 1005, framed
};

} // namespace veltrano::sim
