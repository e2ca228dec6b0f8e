// NmeaEpochEncoder: the NMEA sentences a receiver sends for one epoch, each a separate frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/protocols/frame_builder.h"
#include "sim_epoch.h"

namespace veltrano::sim {

class NmeaEpochEncoder {
public:
    NmeaEpochEncoder(bool gns, uint16_t extras) : Gns(gns), Extras(extras) {}

    void SetExtras(uint16_t extras) { Extras = extras; }
    uint16_t ExtrasInUse() const { return Extras; }

    // GGA, RMC, (GNS), one GSA per system, RZD, BSS, the GSV groups once a second, and the
    // sentences asked for.
    void AppendEpoch(const SimEpoch& e, std::vector<Bytes>& frames) const;

    // "$POVER,..." with six fields: device and firmware, boot name and version.
    static Bytes VersionSentence();
    // '$' + body + '*' + checksum + CR LF.
    static Bytes Sentence(const std::string& body);

private:
    bool Gns;
    uint16_t Extras;
};

} // namespace veltrano::sim
