// RedrawCursor: how far a redraw pass over the point base has come. The pass goes in steps
// while new points may still arrive, so every step reads the ring's bounds as they are then.
#pragma once

#include <cstdint>

#include "core/plot/point_base.h"

namespace veltrano {

class RedrawCursor {
public:
    // Back to the oldest point: slot WriteIndex of a wrapped ring, else slot 0.
    void Start(const PointBase& base);

    // The next run of at most maxCount (at least 1) consecutive slots, oldest first, within
    // the ring as it is now: first up to the current Capacity from the start slot when the
    // ring had wrapped at Start, then from slot 0 up to the current WriteIndex. Empty once the
    // pass is over, and from then on until the next Start.
    SlotRange Next(const PointBase& base, int32_t maxCount);

    bool Done() const { return Stage == Phase::Done; }

private:
    enum class Phase { Tail, Head, Done };

    Phase Stage = Phase::Done;
    int32_t Slot = 0; // first slot not yet handed out
};

} // namespace veltrano
