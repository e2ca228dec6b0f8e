// Start and end of recording: version request, message rates and debug output per protocol.
#include "core/app/action_state_commands.h"

#include "core/app/baud_search.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "core/protocols/binr2_command_id.h"
#include "core/protocols/binr2_records.h"
#include "core/protocols/binr_command_id.h"

namespace veltrano {

namespace {

// Collects CommandSteps in order; every BINR frame it builds uses the CRC choice given at
// construction.
class Sequence {
public:
    explicit Sequence(bool binrCrc) : Crc(binrCrc) {}

    void Binr(int waitMs, uint8_t id, std::initializer_list<uint8_t> body) {
        const std::vector<uint8_t> bytes(body);
        Add(waitMs, BuildBinrFrame(id, bytes, Crc));
    }
    // kBinr2SetOutputCommand: message, mode and period.
    void Binr2Output(int waitMs, const std::array<uint8_t, 4>& output) {
        // The payload is the set-output command id followed by the four bytes of one output entry.
        const std::array<uint8_t, 5> payload = {kBinr2SetOutputCommand, output[0], output[1],
                                                output[2], output[3]};
        Add(waitMs, BuildBinr2Frame(payload));
    }
    void Nmea(int waitMs, std::string_view text) {
        Add(waitMs, BuildNmeaCommand(text));
        // Add has just pushed this command's step, so back() is the step that gets the text.
        Steps.back().NmeaText = text;
    }
    void Wait(int waitMs) { Steps.push_back({waitMs, {}}); }

    std::vector<CommandStep> Steps;

private:
    // Every frame here is fixed and fits its buffer; a refusal would be a programming error,
    // and it then sends nothing rather than a broken frame.
    void Add(int waitMs, std::optional<Bytes> frame) {
        // A refused frame still leaves a step, which then only waits waitMs.
        Steps.push_back({waitMs, frame ? std::move(*frame) : Bytes{}});
    }
    bool Crc;
};

} // namespace

// Each step waits before it is sent, so a step's wait separates it from the step before.
std::vector<CommandStep> StartRecordingCommands(ProtocolKind protocol, RawDataBox rawData,
                                                bool binrCrc) {
    Sequence s(binrCrc);
    switch (protocol) {
    case kProtocolNmea:
        s.Nmea(0, kNmeaVersionCommand);
        if (rawData.Enabled)
            s.Binr(0, kBinrSetDebugDataCommand, {static_cast<uint8_t>(rawData.Checked ? 1 : 0)});
        break;
    case kProtocolBinr: {
        s.Binr(0, kBinrStopOutputCommand, {});
        s.Binr(0, kBinrRequestVersionCommand, {});
        // Six set-parameter commands, each after 200 ms, with sub-code 0x03 and these values in
        // this order.
        for (uint8_t rate : {1, 4, 2, 5, 3, 6})
            s.Binr(200, kBinrSetParameterCommand, {0x03, rate});
        // Only the first command after the rates waits 200 ms: the debug command when checked,
        // otherwise the PVT output command; the rest follow at once.
        int wait = 200;
        if (rawData.Checked) {
            s.Binr(wait, kBinrSetDebugDataCommand, {0x01});
            wait = 0;
        }
        for (const BinrCommandId id : {kBinrSetPvtOutputCommand, kBinrSetSatellitesOutputCommand,
                                       kBinrSetStatusOutputCommand, kBinrSetHeadingOutputCommand}) {
            s.Binr(wait, id, {0x01});
            wait = 0;
        }
        break;
    }
    case kProtocolBinr2: {
        // Message, mode and period of each kBinr2SetOutputCommand.
        static constexpr std::array<std::array<uint8_t, 4>, 6> kRates = {{
            {kBinr2AllMessages, kBinr2OutputOff, 0x00, 0x00},
            {kBinr2VersionMessage, 0x01, 0x00, 0x00},
            {kBinr2TimeMessage, 0x02, 0x01, 0x00},
            {kBinr2PvtMessage, 0x02, 0x01, 0x00},
            {kBinr2SatMasksMessage, 0x02, 0x01, 0x00},
            {kBinr2SatellitesMessage, 0x03, 0x0A, 0x00},
        }};
        // Six outputs 50 ms apart; the first turns all messages off before the others are set.
        for (const auto& rate : kRates)
            s.Binr2Output(50, rate);
        if (rawData.Checked) {
            static constexpr std::array<std::array<uint8_t, 4>, 3> kDebug = {{
                {kBinr2DebugMessages[0], 0x04, 0x01, 0x00},
                {kBinr2DebugMessages[1], 0x03, 0x05, 0x00},
                {kBinr2DebugMessages[2], 0x03, 0x01, 0x00},
            }};
            for (const auto& rate : kDebug)
                s.Binr2Output(50, rate);
        } else {
            // Without the debug outputs the sequence still ends on a 50 ms pause.
            s.Wait(50);
        }
        break;
    }
    case kProtocolRtcm3: // a base station is only listened to
        // RTCM 3 gets an empty list.
        break;
    }
    return std::move(s.Steps);
}

std::vector<CommandStep> EndRecordingCommands(ProtocolKind protocol, RawDataBox rawData,
                                              bool binrCrc) {
    Sequence s(binrCrc);
    switch (protocol) {
    case kProtocolNmea:
        if (rawData.Enabled) s.Binr(0, kBinrSetDebugDataCommand, {0x00});
        break;
    case kProtocolBinr:
        s.Binr(0, kBinrStopOutputCommand, {});
        if (rawData.Checked) s.Binr(0, kBinrSetDebugDataCommand, {0x00});
        break;
    case kProtocolBinr2:
        s.Binr2Output(0, {kBinr2AllMessages, kBinr2OutputOff, 0x00, 0x00});
        break;
    case kProtocolRtcm3:
        break;
    }
    // Every protocol, RTCM 3 included, ends on a 200 ms wait step, so the end list is never empty.
    s.Wait(200);
    return std::move(s.Steps);
}

} // namespace veltrano
