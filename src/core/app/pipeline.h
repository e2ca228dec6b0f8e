// Pipeline: received bytes through the decoder of the protocol in force and the dispatch rows
// that need no screen: protocol errors, the watchdog's "data heard", the receiver's answers
// while it is being synchronised, its version text, and the NMEA file written beside binary
// data. The program and `veltrano-cli record` feed the same pipeline; what it asks of the
// world (bytes to send, a rate to set, a label to change) comes back in a PipelineStep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/baud_search.h"
#include "app/protocol_kind.h"
#include "protocols/binr2_decoder.h"
#include "protocols/binr_decoder.h"
#include "protocols/frame_builder.h"
#include "protocols/nmea_file_writer.h"
#include "protocols/nmea_reader.h"

namespace veltrano {

// How a version answer renames the file to record, while synchronising.
enum class VersionRename {
    None,
    UnlessChosen, // unless the user chose a file (NMEA, BINR)
    Always,       // BINR2
};

// What one decoder result asks for, and what the caller carries out, in this order: count the
// error, reset the watchdog, send, set rates, labels, then the panels' rows of Message, and
// last the pace of a solution.
struct PipelineStep {
    // The decoder's result: an NMEA sentence kind, a BINR or BINR2 message number, -1 for a
    // rejected sentence or frame.
    int Message = 0;
    bool Rejected = false;    // counts as one error
    bool DataHeard = false;   // the watchdog's silence count starts again
    bool Solution = false;    // a navigation solution outside synchronisation
    Bytes Send;               // to the receiver at once
    std::string SendNmeaText; // Send's text when it is an NMEA command, for the send line
    // An NMEA receiver heard at a search candidate's rate: the baud selector shows it.
    std::optional<int> BaudToSelect;
    // A binary receiver moved its port to the selected rate (the searched one here): ours
    // follows.
    std::optional<int> PortBaud;
    std::optional<std::string> DeviceText; // new text of the device line
    bool RawDataAvailable = false;         // the receiver takes debug-data commands
    VersionRename Rename = VersionRename::None;
    bool SyncSucceeded = false; // a binary receiver's version ends synchronisation
};

class Pipeline {
public:
    NmeaReader Nmea;
    BinrDecoder Binr;
    Binr2Decoder Binr2;
    NmeaFileWriter NmeaFile;
    // The baud search of the synchronisation in progress.
    BaudSearch Sync;

    // In the order the runs reset them: BINR, NMEA, BINR2.
    void ResetDecoders();

    // One byte to the decoder of `protocol`: its result, 0 while nothing is complete (and
    // always for a protocol outside the three). Most bytes stop here, so this stays cheap.
    int FeedByte(ProtocolKind protocol, uint8_t b) {
        switch (protocol) {
        case kProtocolNmea:
            return Nmea.FeedByte(b);
        case kProtocolBinr:
            return Binr.FeedByte(b);
        case kProtocolBinr2:
            return static_cast<int16_t>(Binr2.FeedByte(b));
        default:
            return 0;
        }
    }
    // The rows of a non-zero result of FeedByte; `syncing` while the receiver is being
    // synchronised (no panel rows, no NMEA file, the search's answers instead).
    PipelineStep Dispatch(ProtocolKind protocol, int result, bool syncing);
    PipelineStep DispatchNmea(int kind, bool syncing);
    PipelineStep DispatchBinr(int message, bool syncing);
    PipelineStep DispatchBinr2(int message, bool syncing);

    // The device line's text of the last version message of each protocol.
    std::string NmeaVersionText() const;
    std::string BinrVersionText() const;
    std::string Binr2VersionText() const;

    // Whether the last NMEA sentence completes a solution under the chosen position source.
    bool NmeaSolution(int kind) const;
};

} // namespace veltrano
