// BaudSearch: how synchronisation finds the receiver (the rate each synchro-timer tick tries,
// what goes to the receiver then, when the search has failed), and the recording watchdog.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/protocol_kind.h"
#include "core/protocols/frame_builder.h"

namespace veltrano {

inline constexpr int kSearchCandidates = 9;
// SyncStep once the receiver has answered (and after a failed search).
inline constexpr int kSyncAnswered = 10;
// Silent watch-timer ticks a recording survives: a serial receiver sends every second, while
// a TCP stream may stall for a while on its way.
inline constexpr int kSerialWatchLimit = 2;
inline constexpr int kTcpWatchLimit = 10;
// Wait before the BINR2 version request of a tick (ms).
inline constexpr int kBinr2VersionWaitMs = 100;

// The rates tried, candidate k at step k (1..9): the NMEA list for NMEA, the binary list for
// BINR and BINR2 (and for a protocol index outside the three, which sends nothing anyway).
const std::array<int, kSearchCandidates>& BaudSearchList(ProtocolKind protocol);

// Asks the receiver to put its port on `baud`: BINR message 26, then 0B with 00, the rate as
// 32-bit little-endian and 04; BINR2 payload 02 00 00 and the rate; nothing for NMEA.
std::vector<Bytes> PortRequestFrames(ProtocolKind protocol, int baud, bool binrCrc);

inline constexpr const char* kNmeaVersionCommand = "$POVER";

// Asks for the version: BINR message 1B, BINR2 payload 01 C0 01 00 00, NMEA "$POVER".
Bytes VersionRequestFrame(ProtocolKind protocol, bool binrCrc);

// "Connection baud: " + the rate.
std::string ConnectionBaudText(int baud);

// Record name offered after a version answer: the device text before its first blank, "_c",
// the port entry's name from its 4th character on (the number of "COM12"; empty for "TCP";
// a device path counts from its last "/"), then ".nme", ".dat" or ".b2". Slashes and control
// characters of the device text become "_", so a receiver cannot name a path.
std::string VersionFileName(std::string_view deviceText, std::string_view portEntry,
                            ProtocolKind protocol);

// What the window does on one synchro-timer tick.
struct SyncAction {
    enum class Kind {
        // NMEA answered: stop the synchro timer, "Connection Ok", error count 0, Stop without
        // sender, and after 500 ms a recording when RecordAfterSync is set.
        Succeeded,
        // BINR or BINR2 answered the port request: wait WaitBeforeMs, send Frames (the version
        // request), again every tick until the version arrives.
        AskVersion,
        // No answer from any candidate: RecordAfterSync off, "unknown", "Connection failed",
        // Stop without sender.
        Failed,
        // Next candidate: ConnectionBaudText(Baud), SetPortBaud(Baud), reset the decoders, send
        // Frames (the port request for the selected rate).
        TryBaud,
    };
    Kind What = Kind::Failed;
    int Baud = 0;
    int WaitBeforeMs = 0;
    std::vector<Bytes> Frames;
};

// The search as a state machine over SyncStep: Start at the Synchronization click, Tick on
// every synchro-timer tick, and the Answer calls from the dispatchers while in SYNC.
class BaudSearch {
public:
    // Step 0 at the selected rate; returns the port request to send at once.
    std::vector<Bytes> Start(ProtocolKind protocol, int selectedBaud, bool binrCrc);
    SyncAction Tick();

    // An NMEA sentence of a known kind arrived. Before the answer: step 10, and what the
    // window does: send VersionRequest and, when the sentence came at a candidate rate
    // (step > 0), show BaudToSelect in the baud box. Nothing once answered.
    struct NmeaAnswer {
        std::optional<int> BaudToSelect;
        Bytes VersionRequest;
        std::string VersionCommand; // the request's text, "$POVER"
    };
    std::optional<NmeaAnswer> NmeaSentenceArrived();
    // BINR message 50 or BINR2 message 80 with reply code 2: the receiver has moved its port
    // to the selected rate. Step 10; returns that rate for the window's own port.
    int PortAnswered();

    int SyncStep() const { return Step; }
    bool Answered() const { return Step == kSyncAnswered && !Gave; }
    bool Failed() const { return Gave; }
    int SelectedBaud() const { return Selected; }
    ProtocolKind Protocol() const { return Kind; }
    // Whether the search's BINR commands carry a CRC.
    bool BinrCrc() const { return Crc; }

private:
    ProtocolKind Kind = kProtocolNmea;
    int Selected = 0;
    int Step = 0;
    bool Crc = true;
    bool Gave = false; // failed: step 10 without an answer
};

// The watchdog part of a watch-timer tick.
struct WatchTick {
    int WatchTicks = 0;         // the count after the tick
    bool Resynchronize = false; // RecordAfterSync on, Stop, alarm, 500 ms, Synchronization
};

// Counts a silent tick while recording with "resynchronize" checked and fires beyond the
// limit (kTcpWatchLimit while the TCP client is connected, else kSerialWatchLimit); recording
// with the box unchecked keeps the count at 0; outside REC nothing changes.
WatchTick WatchdogTick(int watchTicks, bool recording, bool resynchronizeChecked,
                       bool tcpConnected);

} // namespace veltrano
