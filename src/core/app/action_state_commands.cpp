// Start and end of recording: version request, message rates and debug output per protocol.
#include "core/app/action_state_commands.h"

#include "core/app/baud_search.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace veltrano {

namespace {

class Sequence {
public:
    explicit Sequence(bool binrCrc) : Crc(binrCrc) {}

    void Binr(int waitMs, uint8_t id, std::initializer_list<uint8_t> body) {
        const std::vector<uint8_t> bytes(body);
        Add(waitMs, BuildBinrFrame(id, bytes, Crc));
    }
    void Binr2(int waitMs, std::array<uint8_t, 5> payload) {
        Add(waitMs, BuildBinr2Frame(payload));
    }
    void Nmea(int waitMs, std::string_view text) {
        Add(waitMs, BuildNmeaCommand(text));
        Steps.back().NmeaText = text;
    }
    void Wait(int waitMs) { Steps.push_back({waitMs, {}}); }

    std::vector<CommandStep> Steps;

private:
    // Every frame here is fixed and fits its buffer; a refusal would be a programming error,
    // and it then sends nothing rather than a broken frame.
    void Add(int waitMs, std::optional<Bytes> frame) {
        Steps.push_back({waitMs, frame ? std::move(*frame) : Bytes{}});
    }
    bool Crc;
};

} // namespace

std::vector<CommandStep> StartRecordingCommands(ProtocolKind protocol, RawDataBox rawData,
                                                bool binrCrc) {
    Sequence s(binrCrc);
    switch (protocol) {
    case kProtocolNmea:
        s.Nmea(0, kNmeaVersionCommand);
        if (rawData.Enabled) s.Binr(0, 0x0C, {static_cast<uint8_t>(rawData.Checked ? 1 : 0)});
        break;
    case kProtocolBinr: {
        s.Binr(0, 0x0E, {});
        s.Binr(0, 0x1B, {});
        for (uint8_t rate : {1, 4, 2, 5, 3, 6})
            s.Binr(200, 0xA0, {0x03, rate});
        int wait = 200;
        if (rawData.Checked) {
            s.Binr(wait, 0x0C, {0x01});
            wait = 0;
        }
        for (uint8_t id : {0x21, 0x27, 0x35, 0x24}) {
            s.Binr(wait, id, {0x01});
            wait = 0;
        }
        break;
    }
    case kProtocolBinr2: {
        static constexpr std::array<std::array<uint8_t, 5>, 6> kRates = {{
            {0x01, 0x00, 0xFF, 0x00, 0x00},
            {0x01, 0xC0, 0x01, 0x00, 0x00},
            {0x01, 0xB5, 0x02, 0x01, 0x00},
            {0x01, 0x90, 0x02, 0x01, 0x00},
            {0x01, 0xA1, 0x02, 0x01, 0x00},
            {0x01, 0xA0, 0x03, 0x0A, 0x00},
        }};
        for (const auto& payload : kRates)
            s.Binr2(50, payload);
        if (rawData.Checked) {
            s.Binr2(50, {0x01, 0xF0, 0x04, 0x01, 0x00});
            s.Binr2(50, {0x01, 0xBB, 0x03, 0x05, 0x00});
            s.Binr2(50, {0x01, 0xCF, 0x03, 0x01, 0x00});
        } else {
            s.Wait(50);
        }
        break;
    }
    case kProtocolRtcm3: // a base station is only listened to
        break;
    }
    return std::move(s.Steps);
}

std::vector<CommandStep> EndRecordingCommands(ProtocolKind protocol, RawDataBox rawData,
                                              bool binrCrc) {
    Sequence s(binrCrc);
    switch (protocol) {
    case kProtocolNmea:
        if (rawData.Enabled) s.Binr(0, 0x0C, {0x00});
        break;
    case kProtocolBinr:
        s.Binr(0, 0x0E, {});
        if (rawData.Checked) s.Binr(0, 0x0C, {0x00});
        break;
    case kProtocolBinr2:
        s.Binr2(0, {0x01, 0x00, 0xFF, 0x00, 0x00});
        break;
    case kProtocolRtcm3:
        break;
    }
    s.Wait(200);
    return std::move(s.Steps);
}

} // namespace veltrano
