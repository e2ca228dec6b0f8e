// Stepping through the ring oldest first against bounds that may move between steps.
#include "core/plot/redraw_cursor.h"

#include <algorithm>

namespace veltrano {

void RedrawCursor::Start(const PointBase& base) {
    Stage = base.Wrapped() ? Phase::Tail : Phase::Head;
    Slot = base.Wrapped() ? base.WriteIndex() : 0;
}

SlotRange RedrawCursor::Next(const PointBase& base, int32_t maxCount) {
    maxCount = std::max<int32_t>(maxCount, 1);
    if (Stage == Phase::Tail) {
        // A reallocation since Start may have shrunk the ring below Slot: the tail is then over.
        if (Slot < base.Capacity()) {
            const SlotRange run{Slot, Slot + std::min(base.Capacity() - Slot, maxCount)};
            Slot = run.End;
            return run;
        }
        Stage = Phase::Head;
        Slot = 0;
    }
    if (Stage == Phase::Head) {
        if (Slot < base.WriteIndex()) {
            const SlotRange run{Slot, Slot + std::min(base.WriteIndex() - Slot, maxCount)};
            Slot = run.End;
            return run;
        }
        Stage = Phase::Done;
    }
    return {};
}

} // namespace veltrano
