// The receiver's output side: epochs in the protocol in force, debug data, and the faults
// asked for on the command line (silence, noise, junk between frames).
#include "receiver_model.h"

#include <cstdio>

#include "binr_epoch_encoder.h"
#include "core/geo/ecef.h"
#include "core/protocols/binr2_command_id.h"
#include "core/protocols/binr_records.h"

namespace veltrano::sim {

namespace {

// Short names for the solution-change log; Old and any state not listed read "OLD".
const char* StateName(FixState s) {
    switch (s) {
    case FixState::Fix3D:
        return "3D";
    case FixState::Diff3D:
        return "3D diff";
    case FixState::RtkFloat:
        return "RTK float";
    case FixState::RtkFixed:
        return "RTK fixed";
    case FixState::Old:
    default:
        return "OLD";
    }
}

// Junk must not start anything a decoder would take for a frame or a line.
bool IsJunk(uint8_t b) {
    return b != '$' && b != '#' && b != 0x10 && b != 0xA5 && b != '\n' && b != '\r';
}

} // namespace

// The world and the fault generator take the same seed, the faults' seed XORed with a constant so
// the two sequences differ; all BINR outputs start on.
ReceiverModel::ReceiverModel(const SimOptions& options, LogSink log)
    : Options(options), Sink(std::move(log)), World(options.Seed, options.Circle),
      Nmea(options.Gns, options.Extras), Faults(options.Seed ^ 0x5EEDF00DCAFEull),
      Current(options.Protocol), BaudRate(options.Baud), Debug(options.DebugOutput),
      BinrOutputs(kBinrOutAll) {
    World.SetRateHz(options.RateHz);
    if (options.StartUtcMs) World.StartAt(*options.StartUtcMs);
    World.Injections().Set(options.Injections, options.Seed);
    // With debug output on from the start, every BINR2 debug message is enabled with one bit per
    // entry, so three entries give 0b111.
    if (Debug) Binr2DebugIds = static_cast<uint8_t>((1u << kBinr2DebugMessages.size()) - 1);
    if (options.RtcmBase) {
        // The base position comes from the options when given, else from the world; the 1005 frame
        // is encoded once here and NextEpoch resends it unchanged.
        const std::array<double, 3> at = options.BasePosition.value_or(World.BasePosition());
        const Ecef ecef = EcefFromGeodetic(at[0], at[1], at[2]);
        Rtcm1005 m;
        m.StationId = options.StationId;
        m.Gps = true;
        m.Glonass = true; // the scenario's systems
        m.X = Rtcm1005Units(ecef.X);
        m.Y = Rtcm1005Units(ecef.Y);
        m.Z = Rtcm1005Units(ecef.Z);
        AppendRtcm3Frame(BaseFrame, EncodeRtcm1005(m));
    }
}

void ReceiverModel::Log(const std::string& text) const {
    if (Sink) Sink(text);
}

// Under the Protocol rule, odd parity holds only while BINR is in force, so the answer changes
// with SwitchProtocol.
bool ReceiverModel::OddParity() const {
    switch (Options.Parity) {
    case ParityRule::Odd:
        return true;
    case ParityRule::None:
    case ParityRule::Any:
        return false;
    case ParityRule::Protocol:
    default:
        return Current == kProtocolBinr;
    }
}

// Hands a staged baud change to the caller once and applies it to BaudRate; later calls return
// empty until another command stages one.
std::optional<uint32_t> ReceiverModel::TakeBaudChange() {
    std::optional<uint32_t> change = PendingBaud;
    PendingBaud.reset();
    if (change) BaudRate = *change;
    return change;
}

// Silence lasts from SilenceAfterS to SilenceAfterS + SilenceForS seconds of elapsed time, end
// excluded, and a negative start disables it: 10 and 5 give silence while 10000 <= ms < 15000.
bool ReceiverModel::Silent() const {
    if (Options.SilenceAfterS < 0) return false;
    const int64_t from = static_cast<int64_t>(Options.SilenceAfterS * 1000);
    const int64_t to = from + static_cast<int64_t>(Options.SilenceForS * 1000);
    const int64_t now = ElapsedMs();
    return now >= from && now < to;
}

Bytes ReceiverModel::Greeting() {
    if (Options.RtcmBase) return {}; // a base station greets no one
    std::vector<Bytes> frames;
    switch (Current) {
    case kProtocolBinr:
        frames.push_back(BinrEpochEncoder::VersionFrame());
        break;
    case kProtocolBinr2:
        frames.push_back(Binr2EpochEncoder::VersionFrame());
        break;
    case kProtocolNmea:
    default:
        frames.push_back(NmeaEpochEncoder::VersionSentence());
        break;
    }
    return Finish(frames, false);
}

Bytes ReceiverModel::NextEpoch() {
    // Silence is checked before and after World.Next so that each transition is logged once; the
    // world keeps advancing while silent.
    const bool wasSilent = Silent();
    const SimEpoch& e = World.Next();
    if (e.State != LastState && Options.Verbose) {
        Log(std::string("solution ") + StateName(LastState) + " -> " + StateName(e.State));
    }
    LastState = e.State;
    if (Silent()) {
        if (!wasSilent) Log("silence begins");
        return {};
    }
    if (wasSilent) Log("silence ends");

    std::vector<Bytes> frames;
    if (Options.RtcmBase) {
        // A base station sends only its 1005 frame, once per whole second, and nothing on other
        // epochs.
        if (e.WholeSecond) frames.push_back(BaseFrame);
        return Finish(frames, true);
    }
    switch (Current) {
    case kProtocolBinr:
        if (Debug) {
            frames.push_back(BinrEpochEncoder::DebugFrame(e));
            // Once a second the receiver asks whether its debug data are still wanted.
            if (e.WholeSecond) frames.push_back(BinrEpochEncoder::Frame(kBinrSyncAnswer, {}));
        }
        BinrEpochEncoder::AppendEpoch(e, BinrOutputs, frames);
        break;
    case kProtocolBinr2:
        // After an all-off command no BINR2 output is produced, debug frames included.
        if (!Binr2Stopped) {
            for (size_t i = 0; i < kBinr2DebugMessages.size(); ++i)
                if (Binr2DebugIds & (1 << i))
                    frames.push_back(Binr2EpochEncoder::DebugFrame(e, kBinr2DebugMessages[i]));
            Binr2EpochEncoder::AppendEpoch(e, Binr2Outputs, frames);
        }
        break;
    case kProtocolNmea:
    default:
        Nmea.AppendEpoch(e, frames);
        // Debug data are BINR frames mixed into the text, between two sentences.
        if (Debug) frames.insert(frames.begin() + 1, BinrEpochEncoder::DebugFrame(e));
        break;
    }
    return Finish(frames, true);
}

// Joins the frames into one buffer. Junk goes before each frame only for epoch output, never for
// replies or the greeting, while noise then changes bytes anywhere in the buffer, replies
// included.
Bytes ReceiverModel::Finish(std::vector<Bytes>& frames, bool epoch) {
    Bytes out;
    for (const Bytes& frame : frames) {
        if (epoch && Options.GarbageBetween) {
            const int count = Faults.Integer(1, 6);
            // Drawn bytes that fail IsJunk are discarded without counting, so exactly count junk
            // bytes are written.
            for (int i = 0; i < count;) {
                const auto b = static_cast<uint8_t>(Faults.Next());
                if (IsJunk(b)) {
                    out.push_back(b);
                    ++i;
                }
            }
        }
        out.insert(out.end(), frame.begin(), frame.end());
    }
    if (Options.NoiseRate > 0) {
        for (uint8_t& b : out) {
            if (Faults.Unit() < Options.NoiseRate)
                b = static_cast<uint8_t>(b ^ static_cast<uint8_t>(Faults.Integer(1, 255)));
        }
    }
    return out;
}

// A real switch resets all three command framers, so a half-received command is dropped, and
// restores each protocol's default outputs; naming the current protocol changes nothing.
void ReceiverModel::SwitchProtocol(ProtocolKind next, const char* why) {
    static const char* const kNames[] = {"NMEA", "BINR", "BINR2"};
    if (next == Current) {
        Log(std::string(why) + ": protocol stays " + kNames[next]);
        return;
    }
    Log(std::string(why) + ": protocol " + kNames[Current] + " -> " + kNames[next]);
    Current = next;
    NmeaCommands.Reset();
    BinrCommands.Reset();
    Binr2Commands.Reset();
    BinrOutputs = kBinrOutAll;
    Binr2Outputs = {};
    Binr2Stopped = false;
}

void ReceiverModel::SetDebug(bool on, const std::string& why) {
    Log(why + ": debug data " + (on ? "on" : "off"));
    Debug = on;
    // Turning debug off also clears the BINR2 debug selection, while turning it on sets no BINR2
    // debug ids.
    if (!on) Binr2DebugIds = 0;
}

// Every byte goes to the RTCM3 parser, which only logs frames, and then to the framer of the
// protocol in force.
Bytes ReceiverModel::Receive(const uint8_t* data, size_t size) {
    std::vector<Bytes> reply;
    RtcmIn.Feed({data, size}, [this](const Rtcm3Frame& f) {
        Log("rx RTCM3 " + std::to_string(f.MessageType) + ", " + std::to_string(f.Length) +
            " bytes, CRC " + (f.CrcGood ? "good" : "bad"));
    });
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (Current == kProtocolBinr2) {
            if (Binr2Commands.FeedByte(b) == Binr2Framer::kFrameComplete)
                HandleBinr2(Binr2Commands.Payload(), reply);
            continue;
        }
        // An NMEA receiver also takes BINR frames: the program sends the debug switch
        // (BINR 0C) whatever the protocol.
        if (Current == kProtocolNmea && NmeaCommands.FeedByte(b)) {
            HandleNmeaLine(NmeaCommands.Line(), reply);
            // The line's last byte also goes to the BINR framer unless the line has just switched
            // protocol.
            if (Current != kProtocolNmea) continue;
        }
        const int r = BinrCommands.FeedByte(b);
        if (r == BinrFramer::kFrameComplete) {
            const auto frame = BinrCommands.Frame();
            HandleBinr(frame[0], frame.data() + 1, frame.size() - 1, reply);
        } else if (r < 0) {
            Log("rx BINR frame with a bad CRC, ignored");
        }
    }
    // While silent, replies are dropped, but commands still take effect.
    if (Silent()) return {};
    return Finish(reply, false);
}

} // namespace veltrano::sim
