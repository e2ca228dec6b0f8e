// Binr2Decoder: the sync-word framed BINR2 stream decoder and the store of the last accepted
// message of each kind the program uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/protocols/binr2_framer.h"
#include "core/protocols/binr2_records.h"

namespace veltrano {

class Binr2Decoder {
public:
    Binr2Decoder();

    // Restarts the frame scanner; the store and IntervalMs stay.
    void Reset() { Framer.Reset(); }

    // Next stream byte: 0 nothing complete, the message ID of a complete valid frame,
    // -1 when the byte made the buffer fail a check.
    int FeedByte(uint8_t b) {
        const int framed = Framer.FeedByte(b);
        if (framed != Binr2Framer::kFrameComplete) return framed;
        const auto payload = Framer.Payload();
        return StorePayload(payload.data(), payload.size());
    }

    // Leading bytes of `data` that can only be rejected, one error each (see Binr2Framer).
    size_t NoiseRun(const uint8_t* data, size_t n) const { return Framer.NoiseRun(data, n); }

    // The payload (ID first) of the last complete frame; valid until the next byte is fed.
    std::span<const uint8_t> LastPayload() const { return Framer.Payload(); }

    // Takes one payload apart (message ID first) and returns its ID.
    int StorePayload(const uint8_t* payload, size_t length);

    const Binr2Reply& Reply() const { return ReplyRecord; }
    const Binr2Pvt& Pvt() const { return PvtRecord; }
    const Binr2SatMasks& SatMasks() const { return SatMasksRecord; }
    const Binr2Satellites& Satellites() const { return SatellitesRecord; }
    const Binr2Time& Time() const { return TimeRecord; }
    const Binr2Version& Version() const { return VersionRecord; }
    int32_t IntervalMs() const { return Interval; }

private:
    void StorePvt(const uint8_t* body, size_t n);
    void StoreSatMasks(const uint8_t* body, size_t n);
    void StoreSatellites(const uint8_t* body, size_t n);

    Binr2Framer Framer;

    int32_t Interval = 1000;
    Binr2Reply ReplyRecord;
    Binr2Pvt PvtRecord;
    Binr2SatMasks SatMasksRecord;
    Binr2Satellites SatellitesRecord;
    Binr2Time TimeRecord;
    Binr2Version VersionRecord;
};

} // namespace veltrano
