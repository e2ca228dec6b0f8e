// Position panel tests: decoder states built from real frames, and the shared case types.
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/panels/position_texts.h"
#include "core/protocols/binr2_encoder.h"
#include "core/protocols/binr_encoder.h"
#include "support/feed.h"

namespace veltrano {

// Found by argument-dependent lookup, so it lives beside TextColour.
inline void PrintTo(TextColour c, std::ostream* os) {
    // Indexed by the enum's integer value, so these names must stay in the order of the TextColour
    // enumerators and cover each of them.
    static const char* const kNames[] = {"Black", "Red", "Green", "Orange"};
    *os << kNames[static_cast<int>(c)];
}

namespace test {

// The bytes Deg places between the two parts of an angle text.
inline const char* const kDeg = "\xC2\xB0";

// Joins degrees and minutes with kDeg between them. Course texts pass the value plus a trailing
// space as the first part and nothing as the second.
inline std::string Deg(const std::string& before, const std::string& after) {
    return before + kDeg + after;
}

// Tests copy this solution and change only the fields they check, such as the velocities.
inline BinrPvt BasePvt() {
    BinrPvt p;
    p.Latitude = -0.5;
    p.Longitude = 0.0;
    p.Height = 150.25;
    p.RmsError = 1.5f;
    // Week 1000, day 4, 12:34:56.50: 25 October 2018.
    p.TimeOfWeek = 345600000.0 + 45296500.0;
    p.Week = 1000;
    p.Status = 0x01;
    return p;
}

inline BinrDop Dop(float hdop, float vdop) {
    BinrDop dop;
    dop.Hdop = hdop;
    dop.Vdop = vdop;
    return dop;
}

// The DOP frame is appended before the PVT frame. DecoderAfter gets the count 2 and the PVT id,
// which is the last frame in the stream. The default DOPs are 1.0 and 2.0.
inline BinrDecoder BinrState(const BinrPvt& pvt, const BinrDop& dop = Dop(1.0f, 2.0f)) {
    Bytes stream;
    AppendBinrFrame(stream, kBinrDopMessage, EncodeBinrDop(dop), true);
    AppendBinrFrame(stream, kBinrPvtMessage, EncodeBinrPvt(pvt), true);
    return DecoderAfter<BinrDecoder>(stream, 2, kBinrPvtMessage);
}

// A row for a status table keyed by the raw Status word, with the expected text, colour and alarm.
struct StatusCase {
    const char* Legend;
    uint32_t Status;
    const char* Text;
    TextColour Colour;
    bool Alarm;
};

inline void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.Legend;
}

// A BINR2 solution in integer units, with every field the position texts read filled; tests copy
// it and set the velocities.
inline Binr2Pvt BasePvt2() {
    Binr2Pvt p;
    p.TimeOfWeek = 1000;
    p.Latitude = 557512345;  // 55.7512345 degrees
    p.Longitude = 376109000; // 37.6109 degrees
    p.Height = 15025;
    p.GeoidSeparation = 1500;
    p.RmsLat = 30;
    p.RmsLon = 40;
    p.Hdop = 12;
    p.Vdop = 25;
    p.Status = 0x01;
    return p;
}

// TimeValid is set and every date and time field is filled, so the time record is complete.
inline Binr2Time ValidTime() {
    Binr2Time t;
    t.TimeValid = 1;
    t.Year = 2024;
    t.Month = 3;
    t.Day = 5;
    t.Hour = 7;
    t.Minute = 8;
    t.Second = 9;
    t.Millisecond = 987;
    return t;
}

// A PVT frame followed by a time frame; the decoder is taken after the second frame, the time
// message.
inline Binr2Decoder Binr2State(const Binr2Pvt& pvt, const Binr2Time& time) {
    Bytes stream;
    AppendBinr2Frame(stream, EncodeBinr2Pvt(pvt));
    AppendBinr2Frame(stream, EncodeBinr2Time(time));
    return DecoderAfter<Binr2Decoder>(stream, 2, kBinr2TimeMessage);
}

} // namespace test
} // namespace veltrano
