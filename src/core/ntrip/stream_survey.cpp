// The STR record's format and position from the served stream.
#include "core/ntrip/stream_survey.h"

#include <cmath>

#include "core/geo/ecef.h"

namespace veltrano {

namespace {

constexpr double kMaxStationHeightM = 100000.0;

} // namespace

void StreamSurvey::Feed(std::span<const uint8_t> bytes) {
    Fed += bytes.size();
    Scanner.Feed(bytes, [this](const Rtcm3Frame& frame) {
        // A bad CRC or an empty frame is noise, possibly inside another protocol's binary.
        if (!frame.CrcGood || frame.Length == 0) return;
        Types.insert(frame.MessageType);
        if (const std::optional<Rtcm1005> m = DecodeRtcmStation(frame.Payload)) {
            const Geodetic g = GeodeticFromEcef({static_cast<double>(m->X) * 1e-4,
                                                 static_cast<double>(m->Y) * 1e-4,
                                                 static_cast<double>(m->Z) * 1e-4});
            // Zeros (a station not surveyed yet) or garbage put it far from the ground, where no
            // base station stands.
            if (std::fabs(g.HeightM) < kMaxStationHeightM)
                Station = Place{g.LatitudeDeg, g.LongitudeDeg};
        }
    });
}

void StreamSurvey::SetFix(double latitudeDeg, double longitudeDeg) {
    Fix = Place{latitudeDeg, longitudeDeg};
}

std::string StreamSurvey::MessageTypes() const {
    std::string text;
    for (const uint16_t type : Types) {
        if (!text.empty()) text += ',';
        text += std::to_string(type);
    }
    return text;
}

void StreamSurvey::Describe(CasterStream& stream) const {
    if (!Types.empty() || Protocol.empty() || Fed <= kRtcm3MaxFrame) {
        stream.Format = "RTCM 3";
        stream.FormatDetails = MessageTypes();
    } else {
        stream.Format = Protocol;
        stream.FormatDetails.clear();
    }
    const std::optional<Place> place = Station ? Station : Fix;
    stream.HasPosition = place.has_value();
    stream.Latitude = place ? place->Latitude : 0;
    stream.Longitude = place ? place->Longitude : 0;
}

} // namespace veltrano
