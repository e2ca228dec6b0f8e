// PositionTexts: the texts and colours the position panel shows for a solution of each protocol,
// computed from the decoder stores.
#pragma once

#include <string>

#include "core/protocols/binr2_records.h"

#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr_decoder.h"
#include "core/protocols/nmea_reader.h"

namespace veltrano {

// Red = clRed, Green = RGB(0,159,0), Orange = RGB(255,127,0).
enum class TextColour { Black, Red, Green, Orange };

// One label's new caption and font colour; Set false leaves the label as it is.
struct LabelText {
    std::string Text; // UTF-8 (the degree sign as C2 B0)
    TextColour Colour = TextColour::Black;
    bool Set = false;
};

struct PositionTexts {
    LabelText Lat, Lon, Alt, Rms2D, Hdop, Vdop, Speed, Course, Utc, Date, Status, DiffAge;
    // The status became "OLD" because the receiver reports no valid solution: the panel plays
    // its tone and beep when sound is on.
    bool Alarm = false;
};

PositionTexts BinrPositionTexts(const BinrDecoder& d);
PositionTexts Binr2PositionTexts(const Binr2Decoder& d);
// The same from the two records it reads.
PositionTexts Binr2PositionTexts(const Binr2Pvt& pvt, const Binr2Time& time);
// obsChecked: the statistic panel's ObsCheckBox, which turns the dead-reckoning status into "OLD".
PositionTexts NmeaPositionTexts(const NmeaReader& r, bool obsChecked);

// Age of differential corrections in seconds: "%03.0f" or "***", green below 10 s, orange
// below 30 s, red otherwise.
LabelText DiffAgeText(float seconds);
// Diff age from field 5 of the BSS slot; "---" in black when the field is empty.
LabelText BssDiffAgeText(const NmeaReader& r);

} // namespace veltrano
