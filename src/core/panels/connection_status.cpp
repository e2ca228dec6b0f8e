// Tables of the connection status words and colours.
#include "core/panels/connection_status.h"

#include <cstdio>
#include <span>

#include "core/panels/nmea_integer.h"
#include "core/protocols/nmea_reader.h"

namespace veltrano {

namespace {

// Colours are red, green and blue components from 0 to 255.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kAqua{0, 255, 255};
constexpr Rgb kLime{0, 255, 0};
constexpr Rgb kGreen{0, 128, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

constexpr int kWeakSignalDbm = -80; // below this the level shows red

struct Entry {
    const char* Text;
    Rgb Colour;
};

// Indexed by the state value.
constexpr Entry kModem[] = {
    {"OFF", kBlack}, {"ON", kAqua}, {"Registered", kLime}, {"GPRS active", kGreen}};
// The index is the value of the channel field, so "4" shows "Busy" in red.
constexpr Entry kChannel[] = {
    {"OFF", kBlack},   {"Connecting...", kAqua}, {"Wait Acknowledge...", kLime},
    {"Ready", kGreen}, {"Busy", kRed},           {"Closing...", kBlue}};
constexpr Entry kRtcm[] = {
    {"OFF", kBlack}, {"Connecting...", kAqua}, {"OK", kGreen}, {"Closing...", kBlue}};

// The field is read as a whole number, so an empty field gives 0 and picks the "OFF" entry.
// Negative values and values past the table's end give nothing, so "6" leaves the channel label as
// it is.
std::optional<StatusText> Lookup(std::span<const Entry> table, std::string_view field) {
    const int32_t value = NmeaFieldInteger(field);
    if (value < 0 || static_cast<size_t>(value) >= table.size()) return std::nullopt;
    return StatusText{table[value].Text, table[value].Colour};
}

// Only the first character decides, so "Home" also counts as home. Any other letter leaves the
// label unchanged.
std::optional<StatusText> NetworkText(std::string_view field) {
    if (field.empty()) return std::nullopt;
    if (field.front() == 'H') return StatusText{"Home Network", kGreen};
    if (field.front() == 'G') return StatusText{"Roaming", kRed};
    return std::nullopt;
}

// 0 is the receiver's "unknown".
std::optional<StatusText> LevelText(std::string_view field) {
    const int32_t dbm = NmeaFieldInteger(field);
    if (dbm == 0) return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%d dBm", static_cast<int>(dbm));
    // "-85" gives "-85 dBm" in red, while "-80" is not below the limit and stays green.
    return StatusText{text, dbm < kWeakSignalDbm ? kRed : kGreen};
}

} // namespace

// Each label is worked out on its own, so one bad field leaves only its own label unchanged.
ConnectionStatusTexts ConnectionStatusFromFields(std::string_view modem, std::string_view level,
                                                 std::string_view network, std::string_view channel,
                                                 std::string_view rtcm) {
    ConnectionStatusTexts out;
    out.Roaming = NetworkText(network);
    out.ModemStatus = Lookup(kModem, modem);
    out.ChannelStatus = Lookup(kChannel, channel);
    out.RtcmStatus = Lookup(kRtcm, rtcm);
    out.Rssi = LevelText(level);
    return out;
}

ConnectionStatusTexts ConnectionStatusFromSentence(const NmeaReader& reader) {
    // Fields 1 to 5 of the stored CST sentence, in the order ConnectionStatusFromFields takes
    // them.
    const auto field = [&](int i) { return reader.Field(kSentenceCst, i); };
    return ConnectionStatusFromFields(field(1), field(2), field(3), field(4), field(5));
}

} // namespace veltrano
