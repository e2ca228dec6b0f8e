// Binr2Decoder: the sync-word framed BINR2 stream decoder and the store of the last accepted
// message of each kind the program uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "binr2_records.h"

namespace veltrano {

class Binr2Decoder {
public:
    static constexpr size_t kBufferSize = 8200;
    static constexpr uint8_t kSync[4] = {0xA5, 0x5A, 0xB5, 0x5B};

    Binr2Decoder();

    // Restarts the frame scanner; the store and IntervalMs stay.
    void Reset() {
        Count = 0;
        FrameLength = 0;
    }

    // Next stream byte: 0 nothing complete, the message ID of a complete valid frame,
    // -1 when the byte made the buffer fail a check.
    int FeedByte(uint8_t b) {
        // Hot path: a payload byte that neither starts nor ends anything.
        if (Count >= 7 && Count + 1 < FrameLength) {
            Buffer[Count++] = b;
            return 0;
        }
        return FeedSlow(b);
    }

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
    enum class Check { Ok, Failed, Complete };

    int FeedSlow(uint8_t b);
    Check CheckPosition(size_t i);
    void StorePvt(const uint8_t* body, size_t n);
    void StoreSatMasks(const uint8_t* body, size_t n);
    void StoreSatellites(const uint8_t* body, size_t n);

    uint8_t Buffer[kBufferSize] = {};
    size_t Count = 0;
    size_t FrameLength = 0; // L + 8 once the length field is known, else 0

    int32_t Interval = 1000;
    Binr2Reply ReplyRecord;
    Binr2Pvt PvtRecord;
    Binr2SatMasks SatMasksRecord;
    Binr2Satellites SatellitesRecord;
    Binr2Time TimeRecord;
    Binr2Version VersionRecord;
};

} // namespace veltrano
