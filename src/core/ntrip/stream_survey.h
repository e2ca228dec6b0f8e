// What the caster says about the stream it serves, learnt from the stream itself: an RTCM 3
// base station's position from its 1005/1006 and the message types it sends; for the
// receiver's own protocols, the protocol's name and the receiver's newest fix.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "core/ntrip/caster_protocol.h"
#include "core/rtcm/rtcm3.h"

namespace veltrano {

class StreamSurvey {
public:
    // `protocol` names the stream when it carries no RTCM 3 ("NMEA", "BINR").
    explicit StreamSurvey(std::string protocol = {}) : Protocol(std::move(protocol)) {}

    // The stream's bytes as served, in pieces of any size.
    void Feed(std::span<const uint8_t> bytes);
    // The receiver's newest fix, the position when no base station message gave one.
    void SetFix(double latitudeDeg, double longitudeDeg);

    // Fills the format, its details and the position of `stream` from what was seen so far.
    // Until a frame's worth of bytes has passed without RTCM 3 in it the stream counts as
    // RTCM 3, what casters are for: a client such as gpsd that asks before the first frame
    // must not be told of a format it cannot take.
    void Describe(CasterStream& stream) const;

    // "1005,1077,1087": the RTCM 3 message types seen, in order.
    std::string MessageTypes() const;

private:
    struct Place {
        double Latitude, Longitude;
    };
    std::string Protocol;
    Rtcm3Scanner Scanner;
    std::set<uint16_t> Types;
    uint64_t Fed = 0;
    std::optional<Place> Station; // from 1005/1006
    std::optional<Place> Fix;
};

} // namespace veltrano
