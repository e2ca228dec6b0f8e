// The point ring: allocation that reports failure instead of throwing, and the wrap.
#include "core/plot/point_base.h"

#include <new>

namespace veltrano {

bool PointBase::AllocatePoints(int32_t n) {
    // The old ring is freed first, so a rejected or failed request still leaves zero slots;
    // AllocatedAt moves to AddedTotal and older sequences stop mapping.
    FreePoints();
    if (n < 0 || n > kMaxPlotPoints) return false;
    if (n == 0) return true;
    // nothrow gives null instead of throwing; without member defaults the array is not written, so
    // its pages are only touched as points arrive.
    Records.reset(new (std::nothrow) PlotPoint[static_cast<size_t>(n)]);
    if (!Records) return false;
    SlotCount = n;
    return true;
}

void PointBase::FreePoints() {
    Records.reset();
    SlotCount = 0;
    NextSlot = 0;
    HasWrapped = false;
    AllocatedAt = AddedTotal;
}

bool PointBase::AddPoint(double latitude, double longitude, double height, int32_t mapColourCode,
                         bool duringEvent) {
    if (SlotCount == 0) return false;
    // AfterGap starts false; MarkNewestAfterGap sets it afterwards on this newest slot.
    Records[NextSlot] = PlotPoint{latitude, longitude, height, mapColourCode, false, duringEvent};
    ++AddedTotal;
    // With 3 slots the third add sends NextSlot back to 0 and marks the wrap; later adds overwrite
    // the oldest points.
    if (++NextSlot == SlotCount) {
        NextSlot = 0;
        HasWrapped = true;
    }
    return true;
}

void PointBase::MarkNewestAfterGap() {
    if (Count() == 0) return;
    // The newest point sits just before NextSlot, or in the last slot when NextSlot has wrapped to
    // 0.
    Records[NextSlot == 0 ? SlotCount - 1 : NextSlot - 1].AfterGap = true;
}

int32_t PointBase::SlotOf(uint64_t sequence) const {
    // AddedTotal counts every add ever made; a sequence maps only if it was added since this
    // allocation and is among the last Count() points. With AllocatedAt 10, 4 slots and AddedTotal
    // 17, sequence 13 maps to (13 - 10) % 4 = 3.
    if (sequence >= AddedTotal || sequence < AllocatedAt ||
        AddedTotal - sequence > static_cast<uint64_t>(Count()))
        return -1;
    return static_cast<int32_t>((sequence - AllocatedAt) % static_cast<uint64_t>(SlotCount));
}

std::array<SlotRange, 2> PointBase::OldestFirst() const {
    // Before a wrap the points fill 0 ... NextSlot and the first range is empty; after it the
    // oldest start at NextSlot.
    if (!HasWrapped) return {SlotRange{}, SlotRange{0, NextSlot}};
    return {SlotRange{NextSlot, SlotCount}, SlotRange{0, NextSlot}};
}

} // namespace veltrano
