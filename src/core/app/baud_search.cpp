// Baud search steps, the port and version requests they send, and the watchdog count.
#include "core/app/baud_search.h"

#include <cstdint>

#include "core/protocols/binr2_command_id.h"
#include "core/protocols/binr2_records.h"
#include "core/protocols/binr_command_id.h"

namespace veltrano {

namespace {

// Candidate k sits at index k-1; NMEA tries 9600 second, the binary protocols try 115200 second.
constexpr std::array<int, kSearchCandidates> kNmeaBauds = {19200,  9600,   4800,   38400, 57600,
                                                           115200, 230400, 460800, 921600};
constexpr std::array<int, kSearchCandidates> kBinaryBauds = {19200, 115200, 38400,  57600, 230400,
                                                             9600,  4800,   460800, 921600};

// Low byte first: 115200 = 0x0001C200 appends 00 C2 01 00.
void AppendLe32(Bytes& out, int value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// The fixed frames here always fit; a refusal would send nothing rather than a broken frame.
Bytes OrEmpty(std::optional<Bytes> frame) {
    return frame ? std::move(*frame) : Bytes{};
}

} // namespace

const std::array<int, kSearchCandidates>& BaudSearchList(ProtocolKind protocol) {
    // Any protocol other than NMEA gets the binary list.
    return protocol == kProtocolNmea ? kNmeaBauds : kBinaryBauds;
}

std::vector<Bytes> PortRequestFrames(ProtocolKind protocol, int baud, bool binrCrc) {
    std::vector<Bytes> frames;
    if (protocol == kProtocolBinr) {
        frames.push_back(OrEmpty(BuildBinrFrame(kBinrRequestPortStatusCommand, {}, binrCrc)));
        // The BINR body is 00, the rate and 04; for 115200 that is 00 00 C2 01 00 04.
        Bytes body = {0x00};
        AppendLe32(body, baud);
        body.push_back(0x04);
        frames.push_back(OrEmpty(BuildBinrFrame(kBinrSetPortCommand, body, binrCrc)));
    } else if (protocol == kProtocolBinr2) {
        Bytes payload = {kBinr2SetPortCommand, 0x00, 0x00};
        AppendLe32(payload, baud);
        frames.push_back(OrEmpty(BuildBinr2Frame(payload)));
    }
    return frames;
}

Bytes VersionRequestFrame(ProtocolKind protocol, bool binrCrc) {
    switch (protocol) {
    case kProtocolRtcm3: // a base station is never sent anything
        return {};
    case kProtocolNmea:
        return OrEmpty(BuildNmeaCommand(kNmeaVersionCommand));
    case kProtocolBinr:
        return OrEmpty(BuildBinrFrame(kBinrRequestVersionCommand, {}, binrCrc));
    case kProtocolBinr2: {
        static constexpr uint8_t kPayload[] = {kBinr2SetOutputCommand, kBinr2VersionMessage, 0x01,
                                               0x00, 0x00};
        return OrEmpty(BuildBinr2Frame(kPayload));
    }
    }
    return {};
}

std::string ConnectionBaudText(int baud) {
    return "Connection baud: " + std::to_string(baud);
}

std::string VersionFileName(std::string_view deviceText, std::string_view portEntry,
                            ProtocolKind protocol) {
    std::string_view port = portEntry.substr(0, portEntry.find(' '));
    // A device path would put the record into a folder: only its last part names the port.
    if (const size_t slash = port.rfind('/'); slash != std::string_view::npos)
        port.remove_prefix(slash + 1);
    // "COM12" gives "12"; "TCP" has 3 characters and gives nothing; "/dev/ttyUSB0" keeps "ttyUSB0"
    // and gives "USB0".
    const std::string_view number = port.size() > 3 ? port.substr(3) : std::string_view{};
    static const char* const kExtensions[] = {".nme", ".dat", ".b2"};
    // A protocol outside 0..2 takes the first extension.
    const int p = protocol >= 0 && protocol <= 2 ? protocol : 0;
    std::string name(deviceText.substr(0, deviceText.find(' ')));
    // The receiver writes this text: it must not lead the file into another folder.
    for (char& ch : name) {
        if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20) ch = '_';
    }
    name += "_c";
    name += number;
    name += kExtensions[p];
    // Device text "NV08C v1" and port "COM12 - USB" give "NV08C_c12" plus the extension.
    return name;
}

// Resets the step and the failure, so a new search can follow a failed one.
std::vector<Bytes> BaudSearch::Start(ProtocolKind protocol, int selectedBaud, bool binrCrc) {
    Kind = protocol;
    Selected = selectedBaud;
    Crc = binrCrc;
    Step = 0;
    Gave = false;
    return PortRequestFrames(Kind, Selected, Crc);
}

SyncAction BaudSearch::Tick() {
    SyncAction action;
    if (Gave) return action; // a failed search stays failed until the next Start
    // Once answered, a binary protocol asks again for its version on every tick, while NMEA
    // reports success.
    if (Step == kSyncAnswered) {
        if (IsBinaryProtocol(Kind)) {
            action.What = SyncAction::Kind::AskVersion;
            action.WaitBeforeMs = Kind == kProtocolBinr2 ? kBinr2VersionWaitMs : 0;
            action.Frames.push_back(VersionRequestFrame(Kind, Crc));
        } else {
            action.What = SyncAction::Kind::Succeeded;
        }
        return action;
    }
    // Step 9 was the last candidate: reaching 10 marks the search failed, and the returned action
    // keeps its default Failed.
    ++Step;
    if (Step == kSyncAnswered) {
        Gave = true;
        return action;
    }
    const auto& list = BaudSearchList(Kind);
    // The selected rate was tried at the click already.
    if (list[Step - 1] == Selected && Step < kSearchCandidates) ++Step;
    action.What = SyncAction::Kind::TryBaud;
    action.Baud = list[Step - 1];
    // The frames name the selected rate, not the candidate: the receiver is reached at the
    // candidate and asked to move to the selected rate.
    action.Frames = PortRequestFrames(Kind, Selected, Crc);
    return action;
}

std::optional<BaudSearch::NmeaAnswer> BaudSearch::NmeaSentenceArrived() {
    // After an answer or a failure (both step 10) further sentences change nothing.
    if (Step == kSyncAnswered) return std::nullopt;
    NmeaAnswer answer;
    // At step 0 the sentence came at the selected rate, so no rate needs showing.
    if (Step != 0) answer.BaudToSelect = BaudSearchList(kProtocolNmea)[Step - 1];
    answer.VersionRequest = VersionRequestFrame(kProtocolNmea, Crc);
    answer.VersionCommand = kNmeaVersionCommand;
    Step = kSyncAnswered;
    return answer;
}

int BaudSearch::PortAnswered() {
    // Clearing Gave lets an answer that arrives after a failed search still count as answered.
    Step = kSyncAnswered;
    Gave = false;
    return Selected;
}

WatchTick WatchdogTick(int watchTicks, bool recording, bool resynchronizeChecked,
                       bool tcpConnected) {
    WatchTick tick{watchTicks, false};
    // Outside a recording the count is passed through unchanged.
    if (!recording) return tick;
    if (!resynchronizeChecked) {
        tick.WatchTicks = 0;
        return tick;
    }
    ++tick.WatchTicks;
    // Over serial the third silent tick (count 3 > 2) fires; over TCP the eleventh.
    tick.Resynchronize = tick.WatchTicks > (tcpConnected ? kTcpWatchLimit : kSerialWatchLimit);
    return tick;
}

} // namespace veltrano
