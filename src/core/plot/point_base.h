// PointBase: the ring of the last positions plotted, kept so that the plot can draw them again
// after its picture has been rebuilt. It is written on the GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/plot/plot_point.h"

namespace veltrano {

// The most points the ring takes: the six digits of the Options edit.
inline constexpr int32_t kMaxPlotPoints = 999999;

// A run of consecutive slots, Begin included, End excluded.
struct SlotRange {
    int32_t Begin = 0;
    int32_t End = 0;

    int32_t Count() const { return End - Begin; }
    bool operator==(const SlotRange&) const = default;
};

class PointBase {
public:
    // Drops the stored points and makes room for n. False, with no room left (Capacity 0), when
    // n is negative or above kMaxPlotPoints or the memory cannot be had. n = 0 switches the
    // point base off and is not a failure.
    bool AllocatePoints(int32_t n);
    // Releases the ring; Capacity becomes 0.
    void FreePoints();
    // Stores a position in the next slot, overwriting the oldest once the ring is full; false
    // (nothing stored) while Capacity is 0.
    bool AddPoint(double latitude, double longitude, double height, int32_t mapColourCode = 0,
                  bool duringEvent = false);
    // The newest stored point starts a new piece of the map's line; nothing while none is
    // stored.
    void MarkNewestAfterGap();

    int32_t Capacity() const { return SlotCount; }
    // The slot the next point goes to; the oldest point's slot once Wrapped.
    int32_t WriteIndex() const { return NextSlot; }
    // True once the ring has filled up since the last allocation.
    bool Wrapped() const { return HasWrapped; }
    // Points stored, at most Capacity.
    int32_t Count() const { return HasWrapped ? SlotCount : NextSlot; }

    // Slot `slot`, 0 <= slot < Capacity.
    const PlotPoint& At(int32_t slot) const { return Records[slot]; }
    // The first slot, so that a run of consecutive slots goes out as one array; null when off.
    const PlotPoint* Slots() const { return Records.get(); }

    // Points stored by this point base since it was made, across allocations: the number the
    // next point gets. A reader that goes through the stored points while new ones arrive keeps
    // its place by these numbers.
    uint64_t Added() const { return AddedTotal; }
    // The slot of point number `sequence` (counted as Added counts), or -1 when that point is
    // not stored: not yet added, overwritten by the ring, or dropped by an allocation.
    int32_t SlotOf(uint64_t sequence) const;

    // The stored slots oldest first: [WriteIndex, Capacity) then [0, WriteIndex) once wrapped;
    // before that the first run is empty and the second is [0, WriteIndex).
    std::array<SlotRange, 2> OldestFirst() const;

private:
    std::unique_ptr<PlotPoint[]> Records;
    int32_t SlotCount = 0;
    int32_t NextSlot = 0;
    bool HasWrapped = false;
    uint64_t AddedTotal = 0;
    uint64_t AllocatedAt = 0; // AddedTotal at the last allocation
};

} // namespace veltrano
