// The words and colours of the modem connection status window, from the fields of the
// receiver's connection status sentence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/rgb.h"

namespace veltrano {

class NmeaReader;

struct StatusText {
    std::string Text;
    Rgb Colour;
    bool operator==(const StatusText&) const = default;
};

// New text and colour of each value label; std::nullopt leaves that label as it is (a value
// outside its table, a signal level of 0, an empty network field).
struct ConnectionStatusTexts {
    std::optional<StatusText> Roaming;
    std::optional<StatusText> ModemStatus;
    std::optional<StatusText> ChannelStatus;
    std::optional<StatusText> RtcmStatus;
    std::optional<StatusText> Rssi;
};

// Fields 1 to 5 of the sentence: modem state, signal level (dBm), network ("H" home, "G"
// roaming), channel state, correction stream state. Numbers read as whole numbers, an empty
// field as 0.
ConnectionStatusTexts ConnectionStatusFromFields(std::string_view modem, std::string_view level,
                                                 std::string_view network, std::string_view channel,
                                                 std::string_view rtcm);
// From the reader's last CST or GST sentence.
ConnectionStatusTexts ConnectionStatusFromSentence(const NmeaReader& reader);

} // namespace veltrano
