// The redraw thread: passes oldest first in batches, one finish per pass, requests during a
// pass, the ring changing under a pass, stopping at any moment; and the playback it pauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/plot/point_cycle.h"
#include "gui/plot/point_redraw.h"
#include "gui_test_support.h"

namespace veltrano {
namespace {

using test::RunUntil;

// Runs `action` and ends the test program if it has not returned within `seconds`: a hang on
// stopping the thread is a failure, not a stuck test run.
void ReturnsWithin(int seconds, const std::function<void()>& action) {
    std::mutex lock;
    std::condition_variable returned;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock waiting(lock);
        if (!returned.wait_for(waiting, std::chrono::seconds(seconds), [&] { return done; })) {
            std::fprintf(stderr, "stopping the redraw thread hung\n");
            std::_Exit(1);
        }
    });
    action();
    {
        std::lock_guard guard(lock);
        done = true;
    }
    returned.notify_all();
    watchdog.join();
}

// Lets queued calls run for a while, so that a step that should not come would have come.
void Settle(int ms = 50) {
    RunUntil([] { return false; }, ms);
}

// Points numbered in their latitude.
void AddNumbered(PointBase& base, int from, int to) {
    for (int i = from; i <= to; ++i)
        base.AddPoint(i, 0, 0);
}

std::vector<int> Numbers(int from, int to) {
    std::vector<int> numbers;
    for (int i = from; i <= to; ++i)
        numbers.push_back(i);
    return numbers;
}

class PointCycleTest : public testing::Test {
protected:
    std::unique_ptr<TPointCycle> Make(int32_t batch) {
        return std::make_unique<TPointCycle>(
            Base,
            TPointCycle::Callbacks{[this](const PlotPoint* points, int count) {
                                       Batches.push_back(count);
                                       for (int i = 0; i < count; ++i)
                                           Drawn.push_back(static_cast<int>(points[i].Latitude));
                                       Log.push_back("draw");
                                       if (OnDraw) OnDraw();
                                   },
                                   [this] { Log.push_back("finish"); },
                                   [this] { Log.push_back("resume"); }},
            batch);
    }

    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(Log.begin(), Log.end(), entry));
    }

    PointBase Base;
    std::vector<int> Drawn;
    std::vector<int> Batches;
    std::vector<std::string> Log;
    std::function<void()> OnDraw;
};

TEST_F(PointCycleTest, PassDrawsAWrappedRingOldestFirstThenFinishesAndResumesOnce) {
    ASSERT_TRUE(Base.AllocatePoints(10));
    AddNumbered(Base, 1, 23);
    auto cycle = Make(3);
    EXPECT_FALSE(cycle->PassRunning());
    cycle->RequestRedraw();
    EXPECT_TRUE(cycle->PassRunning());
    ASSERT_TRUE(RunUntil([&] { return !cycle->PassRunning(); }));
    EXPECT_EQ(Drawn, Numbers(14, 23));
    // At most a batch per step; a step goes on across the end of the ring in a second call.
    EXPECT_EQ(Batches, (std::vector<int>{3, 3, 1, 2, 1}));
    ASSERT_GE(Log.size(), 2u);
    EXPECT_EQ(Log[Log.size() - 2], "finish");
    EXPECT_EQ(Log.back(), "resume");
    EXPECT_EQ(Count("finish"), 1);
    EXPECT_EQ(Count("resume"), 1);

    // The thread sleeps until the next request, which runs a whole pass again.
    Settle();
    EXPECT_EQ(Drawn.size(), 10u);
    AddNumbered(Base, 24, 25);
    cycle->RequestRedraw();
    ASSERT_TRUE(RunUntil([&] { return !cycle->PassRunning(); }));
    std::vector<int> twice = Numbers(14, 23);
    const std::vector<int> second = Numbers(16, 25);
    twice.insert(twice.end(), second.begin(), second.end());
    EXPECT_EQ(Drawn, twice);
    EXPECT_EQ(Count("finish"), 2);
    EXPECT_EQ(Count("resume"), 2);
}

TEST_F(PointCycleTest, EmptyRingPassOnlyFinishes) {
    ASSERT_TRUE(Base.AllocatePoints(10));
    auto cycle = Make(3);
    cycle->RequestRedraw();
    ASSERT_TRUE(RunUntil([&] { return !cycle->PassRunning(); }));
    EXPECT_EQ(Log, (std::vector<std::string>{"finish", "resume"}));
}

// The picture was rebuilt under the running pass: no second pass, but the running one starts
// again from the oldest point, so that every point ends up on the new picture.
TEST_F(PointCycleTest, RequestDuringAPassStartsNoSecondPass) {
    ASSERT_TRUE(Base.AllocatePoints(10));
    AddNumbered(Base, 1, 10);
    auto cycle = Make(3);
    OnDraw = [&] {
        if (Drawn.size() != 3) return;
        EXPECT_TRUE(cycle->PassRunning());
        cycle->RequestRedraw();
        cycle->RequestRedraw();
    };
    cycle->RequestRedraw();
    ASSERT_TRUE(RunUntil([&] { return !cycle->PassRunning(); }));
    Settle();
    EXPECT_EQ(Count("finish"), 1);
    EXPECT_EQ(Count("resume"), 1);
    std::vector<int> expected = Numbers(1, 3);
    const std::vector<int> all = Numbers(1, 10);
    expected.insert(expected.end(), all.begin(), all.end());
    EXPECT_EQ(Drawn, expected);
}

// A request from the end of a pass (a rebuild triggered by the finishing update) is not lost.
TEST_F(PointCycleTest, RequestFromTheFinishStartsTheNextPass) {
    ASSERT_TRUE(Base.AllocatePoints(10));
    AddNumbered(Base, 1, 4);
    TPointCycle* raw = nullptr;
    int finished = 0;
    auto cycle = std::make_unique<TPointCycle>(
        Base,
        TPointCycle::Callbacks{[this](const PlotPoint*, int count) { Batches.push_back(count); },
                               [&] {
                                   if (++finished == 1) raw->RequestRedraw();
                               },
                               nullptr},
        3);
    raw = cycle.get();
    cycle->RequestRedraw();
    ASSERT_TRUE(RunUntil([&] { return finished == 2 && !cycle->PassRunning(); }));
    EXPECT_EQ(Batches, (std::vector<int>{3, 1, 3, 1}));
}

struct ChangeCase {
    const char* Legend;
    std::function<void(PointBase&)> Change; // on the GUI thread, after the first batch
    std::vector<int> Drawn;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.Legend;
}

class PointCycleChangeTest : public PointCycleTest,
                             public testing::WithParamInterface<ChangeCase> {};

TEST_P(PointCycleChangeTest, PassFollowsTheRingAsItIsAtEachBatch) {
    const ChangeCase& c = GetParam();
    ASSERT_TRUE(Base.AllocatePoints(8));
    AddNumbered(Base, 1, 5);
    auto cycle = Make(3);
    bool changed = false;
    OnDraw = [&] {
        if (!changed) c.Change(Base);
        changed = true;
    };
    cycle->RequestRedraw();
    ASSERT_TRUE(RunUntil([&] { return !cycle->PassRunning(); }));
    EXPECT_EQ(Drawn, c.Drawn);
    EXPECT_EQ(Count("finish"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointCycleChangeTest,
    testing::Values(
        ChangeCase{"ring grows", [](PointBase& b) { AddNumbered(b, 6, 7); }, Numbers(1, 7)},
        // The pass goes on from slot 3 of the new ring, up to its WriteIndex.
        ChangeCase{"ring reallocated and refilled",
                   [](PointBase& b) {
                       b.AllocatePoints(16);
                       AddNumbered(b, 21, 25);
                   },
                   {1, 2, 3, 24, 25}},
        ChangeCase{"ring switched off", [](PointBase& b) { b.AllocatePoints(0); }, {1, 2, 3}}));

enum class StopAt { NeverRequested, JustRequested, MidPass, Idle };

class PointCycleStopTest : public PointCycleTest, public testing::WithParamInterface<StopAt> {};

// However far the thread has come, destroying it returns at once, and nothing it had handed
// over runs afterwards.
TEST_P(PointCycleStopTest, DestructionEndsTheThreadCleanly) {
    ASSERT_TRUE(Base.AllocatePoints(100000));
    AddNumbered(Base, 1, 100000);
    auto cycle = Make(3);
    switch (GetParam()) {
    case StopAt::NeverRequested:
        break;
    case StopAt::JustRequested:
        cycle->RequestRedraw();
        break;
    case StopAt::MidPass:
        cycle->RequestRedraw();
        ASSERT_TRUE(RunUntil([&] { return Drawn.size() >= 30; }));
        ASSERT_TRUE(cycle->PassRunning());
        break;
    case StopAt::Idle:
        Base.AllocatePoints(5);
        AddNumbered(Base, 1, 5);
        cycle->RequestRedraw();
        ASSERT_TRUE(RunUntil([&] { return !cycle->PassRunning(); }));
        break;
    }
    const std::vector<std::string> before = Log;
    ReturnsWithin(10, [&] { cycle.reset(); });
    Settle();
    EXPECT_EQ(Log, before);
}

INSTANTIATE_TEST_SUITE_P(Moments, PointCycleStopTest,
                         testing::Values(StopAt::NeverRequested, StopAt::JustRequested,
                                         StopAt::MidPass, StopAt::Idle));

// Stop() from inside the drawing (the program closing) ends the pass there; later requests do
// nothing.
TEST_F(PointCycleTest, StopEndsThePassAndLaterRequestsDoNothing) {
    ASSERT_TRUE(Base.AllocatePoints(10));
    AddNumbered(Base, 1, 10);
    auto cycle = Make(3);
    OnDraw = [&] { ReturnsWithin(10, [&] { cycle->Stop(); }); };
    cycle->RequestRedraw();
    ASSERT_TRUE(RunUntil([&] { return !Drawn.empty(); }));
    Settle();
    EXPECT_EQ(Drawn, Numbers(1, 3));
    EXPECT_FALSE(cycle->PassRunning());
    cycle->RequestRedraw();
    Settle();
    EXPECT_EQ(Drawn, Numbers(1, 3));
    EXPECT_EQ(Count("finish"), 0);
}

// The main window's side of a pass: its state and the transport buttons pressed.
struct FakeMainWindow {
    ActionState State = ActionState::Stop;
    std::vector<std::string> Pressed;

    PointRedraw::PlaybackControls Controls() {
        return {[this] { return State; },
                [this] {
                    Pressed.push_back("pause");
                    State = ActionState::Pause;
                },
                [this] {
                    Pressed.push_back("play");
                    State = ActionState::Play;
                },
                [this] {
                    Pressed.push_back("ff");
                    State = ActionState::Ff;
                }};
    }
};

struct ResumeCase {
    const char* Legend;
    ActionState Before;
    int Requests;
    // What the user does while the pass runs, if anything.
    std::function<void(FakeMainWindow&)> Meanwhile;
    std::vector<std::string> Pressed;
    ActionState After;
};

void PrintTo(const ResumeCase& c, std::ostream* out) {
    *out << c.Legend;
}

class PointRedrawTest : public testing::TestWithParam<ResumeCase> {};

TEST_P(PointRedrawTest, PassPausesAndResumesPlayback) {
    const ResumeCase& c = GetParam();
    FakeMainWindow main;
    main.State = c.Before;
    int drawn = 0;
    int finished = 0;
    PointBase points;
    PointRedraw redraw(
        points, main.Controls(), [&](const PlotPoint*, int count) { drawn += count; },
        [&] { ++finished; });
    ASSERT_TRUE(points.AllocatePoints(50));
    AddNumbered(points, 1, 20);
    for (int i = 0; i < c.Requests; ++i)
        redraw.RequestRedraw();
    if (c.Meanwhile) c.Meanwhile(main);
    ASSERT_TRUE(RunUntil([&] { return !redraw.PassRunning(); }));
    Settle(20);
    EXPECT_EQ(main.Pressed, c.Pressed);
    EXPECT_EQ(main.State, c.After);
    EXPECT_EQ(drawn, 20);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(redraw.PendingResume(), ResumeAction::None);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointRedrawTest,
    testing::Values(
        ResumeCase{"play", ActionState::Play, 1, nullptr, {"pause", "play"}, ActionState::Play},
        ResumeCase{"fast play", ActionState::Ff, 1, nullptr, {"pause", "ff"}, ActionState::Ff},
        ResumeCase{"two requests in play",
                   ActionState::Play,
                   2,
                   nullptr,
                   {"pause", "play"},
                   ActionState::Play},
        ResumeCase{"stopped during the pass",
                   ActionState::Play,
                   1,
                   [](FakeMainWindow& m) { m.State = ActionState::Stop; },
                   {"pause"},
                   ActionState::Stop},
        ResumeCase{"paused by the user", ActionState::Pause, 1, nullptr, {}, ActionState::Pause},
        ResumeCase{"recording", ActionState::Rec, 1, nullptr, {}, ActionState::Rec},
        ResumeCase{"stopped", ActionState::Stop, 1, nullptr, {}, ActionState::Stop}));

TEST(PointRedrawOffTest, RequestWithoutSlotsDoesNothing) {
    FakeMainWindow main;
    main.State = ActionState::Play;
    int calls = 0;
    PointBase points;
    PointRedraw redraw(
        points, main.Controls(), [&](const PlotPoint*, int) { ++calls; }, [&] { ++calls; });
    ASSERT_TRUE(points.AllocatePoints(0));
    redraw.RequestRedraw();
    EXPECT_FALSE(redraw.PassRunning());
    Settle();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(main.Pressed.empty());
    EXPECT_EQ(main.State, ActionState::Play);
}

} // namespace
} // namespace veltrano
