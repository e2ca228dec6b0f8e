// Framing of the control panel's commands.
#include "core/control/receiver_command.h"

#include <cstdio>
#include <optional>

namespace veltrano {

ReceiverCommand RefusedCommand(std::string why) {
    ReceiverCommand none;
    none.Refusal = std::move(why);
    return none;
}

ReceiverCommand Framed(ReceiverCommand command, bool binrCrc) {
    std::optional<Bytes> frame;
    switch (command.What) {
    case ReceiverCommand::Kind::None:
        // A None command, including one from RefusedCommand, passes through with its Refusal
        // unchanged and no frame.
        return command;
    case ReceiverCommand::Kind::Nmea:
        frame = BuildNmeaCommand(command.Text);
        break;
    case ReceiverCommand::Kind::RawText:
        frame = BuildRawText(command.Text);
        break;
    case ReceiverCommand::Kind::Binr:
        frame = BuildBinrFrame(command.BinrId, command.Body, binrCrc);
        // An identifier the framing refuses even without a body is one of its own marks.
        if (!frame && !BuildBinrFrame(command.BinrId, {}, binrCrc)) {
            char text[48];
            std::snprintf(text, sizeof text, "Message %02X cannot be sent", command.BinrId);
            return RefusedCommand(text);
        }
        break;
    case ReceiverCommand::Kind::Binr2:
        frame = BuildBinr2Frame(command.Body);
        break;
    }
    // Every other framing failure, for NMEA, raw text, BINR2 or an overlong BINR body, is reported
    // as too long.
    if (!frame) return RefusedCommand("Command too long");
    command.Frame = std::move(*frame);
    return command;
}

} // namespace veltrano
