// ReceiverCommand: one command of the control panel in the form the active protocol needs,
// with the bytes that go out, or the reason nothing goes out.
#pragma once

#include <cstdint>
#include <string>

#include "core/protocols/frame_builder.h"

namespace veltrano {

struct ReceiverCommand {
    enum class Kind {
        None,    // nothing to send (see Refusal)
        Nmea,    // Text starts with "$"; "*", the checksum and CR LF are added
        RawText, // Text goes out with CR LF only
        Binr,    // BinrId with Body
        Binr2,   // Body is the payload, its identifier first
    };
    Kind What = Kind::None;
    std::string Text;
    uint8_t BinrId = 0;
    Bytes Body;
    // The framed bytes as they leave (empty for None).
    Bytes Frame;
    // Why a command was not sent, for the user; empty when there was nothing to send.
    std::string Refusal;
};

// Nothing to send, for the reason given.
ReceiverCommand RefusedCommand(std::string why);

// Frames `command` for sending; a command that does not fit its send buffer or cannot be framed
// becomes None with a refusal.
ReceiverCommand Framed(ReceiverCommand command, bool binrCrc);

} // namespace veltrano
