// The point ring (wrap, order, switched off, failed allocation), the stepwise pass over it, the
// pause and resume rules of a redraw and the point count edit text.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "core/plot/max_points_text.h"
#include "core/plot/point_base.h"
#include "core/plot/redraw_cursor.h"
#include "core/plot/redraw_playback.h"

namespace veltrano {
namespace {

// Points numbered 1, 2, ... in their latitude; the height tells them apart from the longitude.
void AddNumbered(PointBase& base, int from, int to) {
    // Point i gets latitude i, longitude -i and height 10 i. On failure, ASSERT returns only from
    // this helper.
    for (int i = from; i <= to; ++i)
        ASSERT_TRUE(base.AddPoint(i, -i, 10.0 * i));
}

std::vector<int> OldestFirstNumbers(const PointBase& base) {
    std::vector<int> numbers;
    // OldestFirst hands back slot runs, so walking each run in order lists the stored numbers from
    // oldest to newest.
    for (const SlotRange& run : base.OldestFirst())
        for (int32_t slot = run.Begin; slot < run.End; ++slot)
            numbers.push_back(static_cast<int>(base.At(slot).Latitude));
    return numbers;
}

// Each case gives the capacity and the number of points added, then the expected write slot,
// wrapped flag and numbers, oldest first.
struct RingCase {
    const char* Legend;
    int32_t Capacity;
    int Added;
    int32_t WriteIndex;
    bool Wrapped;
    std::vector<int> OldestFirst;
};

// This lets gtest print the legend, rather than raw bytes, for a failing parameter.
void PrintTo(const RingCase& c, std::ostream* out) {
    *out << c.Legend;
}

class PointRingTest : public testing::TestWithParam<RingCase> {};

TEST_P(PointRingTest, KeepsTheLastCapacityPointsOldestFirst) {
    const RingCase& c = GetParam();
    PointBase base;
    ASSERT_TRUE(base.AllocatePoints(c.Capacity));
    AddNumbered(base, 1, c.Added);
    EXPECT_EQ(base.Capacity(), c.Capacity);
    EXPECT_EQ(base.WriteIndex(), c.WriteIndex);
    EXPECT_EQ(base.Wrapped(), c.Wrapped);
    EXPECT_EQ(OldestFirstNumbers(base), c.OldestFirst);
    EXPECT_EQ(base.Count(), static_cast<int32_t>(c.OldestFirst.size()));
}

// With capacity 4, adding exactly 4 points sends the write index back to 0 and sets Wrapped.
// Adding 11 leaves index 11 mod 4 = 3 and keeps numbers 8 to 11. A single slot keeps only the last
// point.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointRingTest,
    testing::Values(RingCase{"empty", 4, 0, 0, false, {}},
                    RingCase{"partly filled", 4, 3, 3, false, {1, 2, 3}},
                    RingCase{"exactly full wraps to 0", 4, 4, 0, true, {1, 2, 3, 4}},
                    RingCase{"one more overwrites the oldest", 4, 5, 1, true, {2, 3, 4, 5}},
                    RingCase{"second lap", 4, 11, 3, true, {8, 9, 10, 11}},
                    RingCase{"single slot", 1, 3, 0, true, {3}}));

TEST(PointBaseTest, StoresThePositionAndItsMapColourInTheirSlot) {
    PointBase base;
    ASSERT_TRUE(base.AllocatePoints(2));
    ASSERT_TRUE(base.AddPoint(0.5, -1.25, 123.5, 4));
    // The map colour 4 is stored with the point, and both trailing flags start false. Slots()
    // points at slot 0.
    EXPECT_EQ(base.At(0), (PlotPoint{0.5, -1.25, 123.5, 4, false, false}));
    EXPECT_EQ(base.Slots(), &base.At(0));
}

TEST(PointBaseTest, SwitchedOffRingStoresNothing) {
    PointBase fresh;
    // A ring that was never allocated has no capacity and refuses points.
    EXPECT_EQ(fresh.Capacity(), 0);
    EXPECT_FALSE(fresh.AddPoint(1, 2, 3));

    PointBase zero;
    ASSERT_TRUE(zero.AllocatePoints(5));
    AddNumbered(zero, 1, 2);
    // Allocating 0 succeeds but switches the ring off: the stored points are dropped and Slots()
    // becomes null.
    EXPECT_TRUE(zero.AllocatePoints(0));
    EXPECT_EQ(zero.Capacity(), 0);
    EXPECT_FALSE(zero.AddPoint(1, 2, 3));
    EXPECT_EQ(zero.Count(), 0);
    EXPECT_EQ(zero.Slots(), nullptr);
}

TEST(PointBaseTest, ReallocationDropsThePointsAndTheWrap) {
    PointBase base;
    ASSERT_TRUE(base.AllocatePoints(3));
    AddNumbered(base, 1, 4);
    // A new allocation starts empty at index 0 and does not keep the points the old ring held.
    ASSERT_TRUE(base.AllocatePoints(5));
    EXPECT_EQ(base.Capacity(), 5);
    EXPECT_EQ(base.WriteIndex(), 0);
    EXPECT_FALSE(base.Wrapped());
    EXPECT_TRUE(OldestFirstNumbers(base).empty());

    // FreePoints leaves the same switched-off state as allocating 0.
    base.FreePoints();
    EXPECT_EQ(base.Capacity(), 0);
    EXPECT_FALSE(base.AddPoint(1, 2, 3));
}

// A reader walking the stored points by their numbers finds each while it is stored, and loses
// it once the ring overwrites it or a new allocation drops it.
TEST(PointBaseTest, PointNumbersFindTheirSlotWhileStored) {
    PointBase base;
    // SlotOf gives -1 for any number that is not stored, including before any allocation.
    EXPECT_EQ(base.SlotOf(0), -1);
    ASSERT_TRUE(base.AllocatePoints(3));
    AddNumbered(base, 1, 2); // numbers 0 and 1
    // Added counts every point ever stored, and point numbers run from 0 in that order.
    EXPECT_EQ(base.Added(), 2u);
    EXPECT_EQ(base.SlotOf(0), 0);
    EXPECT_EQ(base.SlotOf(1), 1);
    EXPECT_EQ(base.SlotOf(2), -1) << "not yet added";
    AddNumbered(base, 3, 5); // numbers 2..4; 0 and 1 overwritten
    EXPECT_EQ(base.SlotOf(0), -1);
    EXPECT_EQ(base.SlotOf(1), -1);
    // With capacity 3, numbers 2..4 now fill the ring. Number n holds latitude n + 1, because
    // AddNumbered starts at 1.
    for (uint64_t n = 2; n <= 4; ++n)
        EXPECT_EQ(base.At(base.SlotOf(n)).Latitude, static_cast<double>(n + 1)) << n;

    // A new allocation drops every stored point, but Added keeps counting. So the next point is
    // number 5, and it goes in slot 0.
    ASSERT_TRUE(base.AllocatePoints(4));
    EXPECT_EQ(base.SlotOf(4), -1) << "dropped by the allocation";
    AddNumbered(base, 6, 6); // number 5, in the new ring's first slot
    EXPECT_EQ(base.Added(), 6u);
    EXPECT_EQ(base.SlotOf(5), 0);
    EXPECT_EQ(base.SlotOf(4), -1);
}

// A size that cannot be had leaves the ring off, and the points it held are gone as well.
TEST(PointBaseTest, FailedAllocationLeavesTheRingOff) {
    // The largest int32, one past kMaxPlotPoints and a negative count all fail. Each failure also
    // drops the two points already stored.
    for (const int32_t n : {std::numeric_limits<int32_t>::max(), kMaxPlotPoints + 1, -1}) {
        SCOPED_TRACE(n);
        PointBase base;
        ASSERT_TRUE(base.AllocatePoints(3));
        AddNumbered(base, 1, 2);
        EXPECT_FALSE(base.AllocatePoints(n));
        EXPECT_EQ(base.Capacity(), 0);
        EXPECT_EQ(base.WriteIndex(), 0);
        EXPECT_FALSE(base.AddPoint(1, 2, 3));
        EXPECT_TRUE(OldestFirstNumbers(base).empty());
    }
    // kMaxPlotPoints itself is still accepted.
    PointBase largest;
    EXPECT_TRUE(largest.AllocatePoints(kMaxPlotPoints));
    EXPECT_EQ(largest.Capacity(), kMaxPlotPoints);
}

// Drains a cursor in runs of at most `step`, numbers in the order handed out.
std::vector<int> Drain(RedrawCursor& cursor, const PointBase& base, int32_t step) {
    std::vector<int> numbers;
    // An empty run ends the pass, and no run may hold more than step slots.
    for (SlotRange run = cursor.Next(base, step); run.Count() > 0; run = cursor.Next(base, step)) {
        EXPECT_LE(run.Count(), step);
        for (int32_t slot = run.Begin; slot < run.End; ++slot)
            numbers.push_back(static_cast<int>(base.At(slot).Latitude));
    }
    return numbers;
}

TEST(RedrawCursorTest, StepsThroughAWrappedRingOldestFirst) {
    PointBase base;
    // With capacity 5 and 7 points, the write index is 2 and the ring has wrapped, so the oldest
    // point, number 3, is in slot 2.
    ASSERT_TRUE(base.AllocatePoints(5));
    AddNumbered(base, 1, 7);
    RedrawCursor cursor;
    // A cursor that was never started reports Done.
    EXPECT_TRUE(cursor.Done());
    cursor.Start(base);
    EXPECT_FALSE(cursor.Done());
    // Runs never cross the end of the ring: [2,3), [3,5), [0,2).
    EXPECT_EQ(cursor.Next(base, 2), (SlotRange{2, 4}));
    // This run holds only slot 4, though the step allows 2, because a run stops at the end of the
    // ring. The next run starts again at slot 0.
    EXPECT_EQ(cursor.Next(base, 2), (SlotRange{4, 5}));
    EXPECT_EQ(cursor.Next(base, 2), (SlotRange{0, 2}));
    // After the last run, Next returns an empty run, and it keeps doing so once Done.
    EXPECT_EQ(cursor.Next(base, 2).Count(), 0);
    EXPECT_TRUE(cursor.Done());
    EXPECT_EQ(cursor.Next(base, 2).Count(), 0);

    cursor.Start(base);
    // Steps of 1 and of 100 give the same order, 3 to 7. A step larger than what remains is cut to
    // what remains.
    EXPECT_EQ(Drain(cursor, base, 1), (std::vector<int>{3, 4, 5, 6, 7}));
    cursor.Start(base);
    EXPECT_EQ(Drain(cursor, base, 100), (std::vector<int>{3, 4, 5, 6, 7}));
}

// Points added between steps of a ring that has not wrapped are drawn in the same pass.
TEST(RedrawCursorTest, RingGrowingDuringThePassIsFollowed) {
    PointBase base;
    ASSERT_TRUE(base.AllocatePoints(10));
    AddNumbered(base, 1, 3);
    RedrawCursor cursor;
    // With capacity 10 and 3 points, the first run takes slots 0 and 1.
    cursor.Start(base);
    EXPECT_EQ(cursor.Next(base, 2), (SlotRange{0, 2}));
    AddNumbered(base, 4, 6);
    // The three points added after the first run are still handed out, because the pass follows
    // the write index of a ring that has not wrapped.
    EXPECT_EQ(Drain(cursor, base, 2), (std::vector<int>{3, 4, 5, 6}));
}

// A reallocation between steps (Clear on the plot) bounds the rest of the pass by the new ring.
TEST(RedrawCursorTest, ReallocationDuringThePassStaysInsideTheNewRing) {
    PointBase base;
    ASSERT_TRUE(base.AllocatePoints(8));
    // With capacity 8 and 11 points the write index is 3, so the first run is slots 3 and 4, which
    // hold numbers 4 and 5.
    AddNumbered(base, 1, 11);
    RedrawCursor cursor;
    cursor.Start(base);
    EXPECT_EQ(cursor.Next(base, 2), (SlotRange{3, 5}));
    // The new ring of 4 holds only 21 and 22. The rest of the pass gives exactly these and nothing
    // from the dropped slots.
    ASSERT_TRUE(base.AllocatePoints(4));
    AddNumbered(base, 21, 22);
    EXPECT_EQ(Drain(cursor, base, 2), (std::vector<int>{21, 22}));

    cursor.Start(base);
    // Allocating 0 during a pass ends it at the next step.
    ASSERT_TRUE(base.AllocatePoints(0));
    EXPECT_EQ(cursor.Next(base, 2).Count(), 0);
    EXPECT_TRUE(cursor.Done());
}

struct PauseCase {
    ActionState State;
    ResumeAction Current;
    RedrawPause Expected;
};

TEST(RedrawPlaybackTest, RequestPausesPlaybackAndRemembersItsMode) {
    using P = PlaybackPress;
    using R = ResumeAction;
    // PausePlaybackForRedraw returns the button to press now and the mode to resume later. Play
    // and Ff are paused and remembered. An already paused playback keeps the remembered mode and
    // presses nothing. Every other state presses nothing and forgets the mode.
    const PauseCase cases[] = {
        {ActionState::Play, R::None, {P::Pause, R::Play}},
        {ActionState::Ff, R::None, {P::Pause, R::FastPlay}},
        {ActionState::Ff, R::Play, {P::Pause, R::FastPlay}},
        // A second request while the first pass still holds the playback paused.
        {ActionState::Pause, R::Play, {P::None, R::Play}},
        {ActionState::Pause, R::FastPlay, {P::None, R::FastPlay}},
        {ActionState::Pause, R::None, {P::None, R::None}},
        {ActionState::Stop, R::Play, {P::None, R::None}},
        {ActionState::Rec, R::FastPlay, {P::None, R::None}},
        {ActionState::Sync, R::Play, {P::None, R::None}},
        {ActionState::Open, R::Play, {P::None, R::None}},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(c.State) << " current "
                                        << static_cast<int>(c.Current));
        EXPECT_EQ(PausePlaybackForRedraw(c.State, c.Current), c.Expected);
    }
}

TEST(RedrawPlaybackTest, OnlyAPausedPlaybackIsResumed) {
    using P = PlaybackPress;
    using R = ResumeAction;
    // The remembered mode is pressed only while the state is still Pause. A remembered None
    // presses nothing.
    EXPECT_EQ(ResumePlayback(ActionState::Pause, R::Play), P::Play);
    EXPECT_EQ(ResumePlayback(ActionState::Pause, R::FastPlay), P::FastPlay);
    EXPECT_EQ(ResumePlayback(ActionState::Pause, R::None), P::None);
    for (const ActionState other : {ActionState::Stop, ActionState::Play, ActionState::Ff,
                                    ActionState::Rec, ActionState::Sync, ActionState::Open}) {
        EXPECT_EQ(ResumePlayback(other, R::Play), P::None);
        EXPECT_EQ(ResumePlayback(other, R::FastPlay), P::None);
    }
}

TEST(MaxPointsTextTest, SixDigitsBothWays) {
    // MaxPointsText pads the count to six digits with leading zeros.
    EXPECT_EQ(MaxPointsText(10000), "010000");
    EXPECT_EQ(MaxPointsText(0), "000000");
    EXPECT_EQ(MaxPointsText(999999), "999999");
    // MaxPointsFromText accepts up to six digits. Empty text, a space, a sign or any other
    // non-digit gives 0. Seven or more digits, even a value beyond 64 bits, clamp to 999999.
    const struct {
        const char* Text;
        int32_t Value;
    } cases[] = {{"000000", 0},
                 {"012345", 12345},
                 {"999999", 999999},
                 {"42", 42},
                 {"", 0},
                 {"12a456", 0},
                 {" 12345", 0},
                 {"-12345", 0},
                 {"+12345", 0},
                 {"1234567", 999999},
                 {"99999999999999999999", 999999}};
    for (const auto& c : cases)
        EXPECT_EQ(MaxPointsFromText(c.Text), c.Value) << '"' << c.Text << '"';
}

} // namespace
} // namespace veltrano
