// Routines: when a wait resumes, where in the frame they run, how they end.
#include <gtest/gtest.h>

#include "tests/engine/RuntimeFixture.h"

namespace bd::test {
namespace {

// Name uses these values as indexes into its text table, so the order here and there must match.
// The same goes for StartedIn.
enum class Awaited { ZeroWait, TinyWait, OneFrame, WaitUntilTrue };

struct Sample {
    int64_t frame;
    double gameTime;
};

// Notes the frame before and after one wait.
Routine AwaitOnce(Awaited what, std::vector<Sample>* out) {
    // Runs as soon as the routine is started, so the first sample holds the frame and time of the
    // start.
    World& w = World::Current();
    out->push_back({w.Frame(), w.GameTime()});
    switch (what) {
        case Awaited::ZeroWait: co_await Wait(0); break;
        // Too small to change a double game time that has left zero, so the deadline equals the
        // current time. A plain time comparison would let the routine resume in the same frame.
        case Awaited::TinyWait: co_await Wait(1e-22f); break;
        case Awaited::OneFrame: co_await NextFrame(); break;
        // The condition already holds, yet the routine must still give up the rest of the frame.
        case Awaited::WaitUntilTrue: co_await WaitUntil([] { return true; }); break;
    }
    out->push_back({w.Frame(), w.GameTime()});
}

// Where the routine is started from.
enum class StartedIn { BetweenFrames, FirstFrameHook, EveryFrameHook, RoutineStep, ScheduledCall };

struct ShortWaitCase {
    Awaited what;
    StartedIn where;
};

std::string Name(const ::testing::TestParamInfo<ShortWaitCase>& info) {
    static const char* what[] = {"Wait0", "Wait1e22", "NextFrame", "WaitUntilTrue"};
    static const char* where[] = {"BetweenFrames", "FirstFrame", "EveryFrame", "RoutineStep", "ScheduledCall"};
    // Test names may hold only letters, digits and underscores, which is why the tiny wait is
    // written without its minus sign.
    return std::string(what[static_cast<int>(info.param.what)]) + "_From" + where[static_cast<int>(info.param.where)];
}

class ShortWaits : public ::testing::TestWithParam<ShortWaitCase>, protected Harness {};

TEST_P(ShortWaits, ResumeOnTheNextFrameNeverTheSameOne) {
    const auto [what, where] = GetParam();
    std::vector<Sample> seen;
    Rec* r = nullptr;
    Load([&](World& w) { r = &MakeRec(w, "R"); });
    auto start = [&seen, what](Rec& self) { self.StartRoutine(AwaitOnce(what, &seen)); };
    // Each arm calls start from a different point of the frame. The hooks are set up before the
    // frames that trigger them, and the latest start falls in frame 2, well within the five ticks
    // below.
    switch (where) {
        // The tick comes first, so the routine starts after a finished frame and not before the
        // first one.
        case StartedIn::BetweenFrames: Tick(), start(*r); break;
        case StartedIn::FirstFrameHook: r->At(1, "OnFirstFrame", start); break;
        case StartedIn::EveryFrameHook: r->At(2, "OnFrame", start); break;
        case StartedIn::RoutineStep:
            // Every writes a "step" line each frame, and the action tied to it starts the new
            // routine from inside a running one. A pass that also picked up newcomers would resume
            // it too early.
            r->StartRoutine(r->Every("step"));
            r->At(2, "step", start);
            break;
        case StartedIn::ScheduledCall:
            // Tied to any frame because only the place of the call matters here. It must be in
            // place before the call is scheduled.
            r->At(Rec::kAnyFrame, "Poke", start);
            r->Invoke("Poke", 0);
            break;
    }
    for (int i = 0; i < 5; ++i) Tick();
    // Two samples mean that the wait ended. It is an assert because the next line reads both.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].frame, seen[0].frame + 1);
}

// A chosen 14 of the 20 combinations, so a new enumerator is not covered until it is listed here.
INSTANTIATE_TEST_SUITE_P(Runtime, ShortWaits,
                         ::testing::ValuesIn(std::vector<ShortWaitCase>{
                             {Awaited::ZeroWait, StartedIn::BetweenFrames},
                             {Awaited::ZeroWait, StartedIn::FirstFrameHook},
                             {Awaited::ZeroWait, StartedIn::EveryFrameHook},
                             {Awaited::ZeroWait, StartedIn::RoutineStep},
                             {Awaited::ZeroWait, StartedIn::ScheduledCall},
                             {Awaited::TinyWait, StartedIn::BetweenFrames},
                             {Awaited::TinyWait, StartedIn::EveryFrameHook},
                             {Awaited::TinyWait, StartedIn::RoutineStep},
                             {Awaited::OneFrame, StartedIn::FirstFrameHook},
                             {Awaited::OneFrame, StartedIn::EveryFrameHook},
                             {Awaited::OneFrame, StartedIn::RoutineStep},
                             {Awaited::OneFrame, StartedIn::ScheduledCall},
                             {Awaited::WaitUntilTrue, StartedIn::EveryFrameHook},
                             {Awaited::WaitUntilTrue, StartedIn::RoutineStep},
                         }),
                         Name);

// ---------------------------------------------------------------- timed waits

Routine WaitSeconds(float seconds, std::vector<Sample>* out) {
    World& w = World::Current();
    out->push_back({w.Frame(), w.GameTime()});
    co_await Wait(seconds);
    out->push_back({w.Frame(), w.GameTime()});
}

// Gives each frame length a world of its own, so frame numbers and game time start afresh.
class HalfSecondWait : public ::testing::TestWithParam<float>, protected Harness {};

// Whatever the frame length: resumes in the first frame whose game time reaches start + 0.5.
TEST_P(HalfSecondWait, ResumesAtTheFirstFrameThatReachesTheDeadline) {
    const float dt = GetParam();
    std::vector<Sample> seen;
    // The leading 0 stands for frame 0, which keeps index and frame number equal. One entry must
    // be added for every tick.
    std::vector<double> frameTimes{0};   // game time of each frame, by frame number
    auto& r = MakeRec(world, "R");
    Tick(dt);
    frameTimes.push_back(world.GameTime());
    r.StartRoutine(WaitSeconds(0.5f, &seen));
    // The limit makes a routine that never resumes fail the assert below and not hang. At 1/60 s
    // the wait takes about 30 frames.
    for (int i = 0; i < 200 && seen.size() < 2; ++i) {
        Tick(dt);
        frameTimes.push_back(world.GameTime());
    }
    ASSERT_EQ(seen.size(), 2u);
    const double deadline = seen[0].gameTime + 0.5;
    EXPECT_GE(seen[1].gameTime, deadline);
    EXPECT_GT(seen[1].frame, seen[0].frame);
    // With the check that the deadline was reached, this leaves just one possible frame. For 0.3 s
    // frames the start is at 0.3 and the deadline at 0.8, so 0.6 is too early and 0.9 is right.
    EXPECT_LT(frameTimes.at(seen[1].frame - 1), deadline) << "it should have resumed a frame earlier";
}

// 0.125, 0.25 and 0.5 are exact in binary and can land right on the deadline, while 0.7 passes it
// in a single frame.
INSTANTIATE_TEST_SUITE_P(Runtime, HalfSecondWait, ::testing::Values(1.0f / 60, 0.1f, 0.125f, 0.25f, 0.3f, 0.5f, 0.7f));

TEST(Wait, RealtimeWaitsRunOnWhileTheGameIsFrozen) {
    Harness h;
    std::vector<int64_t> frames;
    auto& r = Harness::MakeRec(h.world, "R");
    h.world.SetTimeScale(0);
    // A static function with parameters, because a coroutine copies its parameters into its own
    // frame. The captures of a lambda would live only as long as the lambda object.
    struct Local {
        static Routine Run(std::vector<int64_t>* out) {
            co_await WaitRealtime(0.5f);
            out->push_back(World::Current().Frame());
        }
    };
    r.StartRoutine(Local::Run(&frames));
    for (int i = 0; i < 8; ++i) h.Tick(0.125f);
    // Four frames of 0.125 s make exactly 0.5 s of real time, although game time stands still.
    EXPECT_EQ(frames, std::vector<int64_t>{4});
}

TEST(Wait, WaitUntilIsCheckedOncePerFrameFromTheNextFrame) {
    Harness h;
    int checks = 0;
    bool done = false;
    auto& r = Harness::MakeRec(h.world, "R");
    struct Local {
        static Routine Run(int* checks, bool* done) {
            // The condition counts its own calls and turns true on the third, so the count shows
            // how often it was polled.
            co_await WaitUntil([checks] { return ++*checks == 3; });
            *done = true;
        }
    };
    r.StartRoutine(Local::Run(&checks, &done));
    // Starting the routine reaches the wait but must not test the condition yet.
    EXPECT_EQ(checks, 0);
    h.Tick();
    h.Tick();
    EXPECT_EQ(checks, 2);
    EXPECT_FALSE(done);
    h.Tick();
    EXPECT_TRUE(done);
    h.Tick();
    // A finished wait must not be polled again.
    EXPECT_EQ(checks, 3);
}

// ---------------------------------------------------------------- starting and stopping

// Writes "R.<label> <n>" on each step.
Routine Steps(Rec* self, std::string label, int steps) {
    // label is taken by value because it is read again after each wait, when the caller's argument
    // is long gone. self is a plain pointer and has to outlive the routine.
    for (int i = 0; i < steps; ++i) {
        self->Hook(label + " " + std::to_string(i));
        co_await NextFrame();
    }
    self->Hook(label + " done");
}

TEST(Routines, RunToTheirFirstWaitAtOnceThenOneStepPerFrame) {
    Harness h;
    auto& r = Harness::MakeRec(h.world, "R");
    // Discards the lines written while the component was set up.
    h.Drain();
    r.StartRoutine(Steps(&r, "a", 2));
    // The first step has run before any tick. From then on each step comes after OnFrame in the
    // same frame.
    EXPECT_EQ(h.Drain(), Lines{"R.a 0"});
    EXPECT_EQ(h.Tick(), (Lines{"R.OnFirstFrame", "R.OnFrame", "R.a 1"}));
    EXPECT_EQ(h.Tick(), (Lines{"R.OnFrame", "R.a done"}));
    EXPECT_EQ(h.Tick(), Lines{"R.OnFrame"});
}

TEST(Routines, StopByIdEndsOnlyThatOneAndFreesItsFrame) {
    Harness h;
    auto& r = Harness::MakeRec(h.world, "R");
    // A local of the coroutine, so its destructor runs only when the coroutine's frame is
    // destroyed. The counter therefore shows leaked frames, not just routines that have stopped.
    struct Guard {
        int* alive;
        explicit Guard(int* a) : alive(a) { ++*alive; }
        ~Guard() { --*alive; }
    };
    struct Local {
        static Routine Hold(int* alive) {
            Guard g(alive);
            for (;;) co_await NextFrame();
        }
    };
    int alive = 0;
    uint64_t first = r.StartRoutine(Local::Hold(&alive));
    r.StartRoutine(Local::Hold(&alive));
    h.Tick();
    EXPECT_EQ(alive, 2);
    r.StopRoutine(first);
    // The count is read after a tick, so the test accepts a frame that is freed later than the
    // stop call.
    h.Tick();
    EXPECT_EQ(alive, 1);
    r.StopAllRoutines();
    h.Tick();
    EXPECT_EQ(alive, 0);
}

TEST(Routines, ARoutineThatStopsItselfEndsAtOnce) {
    Harness h;
    auto& r = Harness::MakeRec(h.world, "R");
    struct Local {
        static Routine SelfStop(Rec* self, int* after) {
            co_await NextFrame();
            // Stopping must not destroy the coroutine while it is still executing this step, or
            // the line below would use a freed frame.
            self->StopAllRoutines();
            ++*after;   // the step itself finishes; the next one never comes
            co_await NextFrame();
            ++*after;
        }
    };
    int after = 0;
    r.StartRoutine(Local::SelfStop(&r, &after));
    for (int i = 0; i < 4; ++i) h.Tick();
    EXPECT_EQ(after, 1);
}

TEST(Routines, StartingOnAnInactiveObjectIsAnErrorLineAndNothingRuns) {
    Harness h;
    auto& r = Harness::MakeRec(h.world, "R");
    r.Object().SetActive(false);
    h.Drain();
    // An id of 0 means that nothing was started. The empty log shows that not even the first step
    // ran.
    EXPECT_EQ(r.StartRoutine(Steps(&r, "a", 1)), 0u);
    EXPECT_EQ(h.Drain(), Lines{});
    ASSERT_EQ(h.world.ErrorLines().size(), 1u);
    // The error has to name the routine function so that the mistake can be found.
    EXPECT_NE(h.world.ErrorLines()[0].find("Steps"), std::string::npos) << h.world.ErrorLines()[0];
}

TEST(Routines, ARoutineStartedInsideARoutineStepWaitsForTheNextRoutinePass) {
    Harness h;
    auto& r = Harness::MakeRec(h.world, "R");
    r.StartRoutine(r.Every("outer"));
    // The inner routine writes its first line during the outer step of frame 2. Were it resumed in
    // that same pass, "inner done" would already appear in that frame.
    r.At(2, "outer", [](Rec& self) { self.StartRoutine(Steps(&self, "inner", 1)); });
    h.Tick();
    EXPECT_EQ(Only(h.Tick(), "R.inner"), Lines{"R.inner 0"});
    EXPECT_EQ(Only(h.Tick(), "R.inner"), Lines{"R.inner done"});
}

TEST(Routines, ARoutineThatDeactivatesItsOwnObjectFinishesThatStepAndEnds) {
    Harness h;
    auto& r = Harness::MakeRec(h.world, "R");
    struct Local {
        static Routine Hide(Rec* self, int* steps) {
            for (;;) {
                ++*steps;
                // This first runs inside StartRoutine itself, before any tick, so the stop has to
                // work for a routine that is still being started.
                self->Object().SetActive(false);
                self->Object().SetActive(true);   // back at once: the routine is stopped regardless
                co_await NextFrame();
            }
        }
    };
    int steps = 0;
    r.StartRoutine(Local::Hide(&r, &steps));
    for (int i = 0; i < 3; ++i) h.Tick();
    // One step only: making the object active again does not revive the routine.
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(r.IsActiveAndEnabled());
}

TEST(Routines, ARoutineOfADestroyedComponentRunsToTheEndOfTheFrameOnly) {
    Harness h;
    auto& r = Harness::MakeRec(h.world, "R");
    r.StartRoutine(r.Every("tick"));
    h.Tick();
    // The component is destroyed in OnFrame, before the routines run. The routine still gets its
    // step in that frame, ahead of OnDisable and OnDestroy, and the next frame is silent.
    r.At(h.world.Frame() + 1, "OnFrame", [&h](Rec& self) { h.world.Destroy(self); });
    EXPECT_EQ(h.Tick(), (Lines{"R.OnFrame", "R.tick", "R.OnDisable", "R.OnDestroy"}));
    EXPECT_EQ(h.Tick(), Lines{});
}

}  // namespace
}  // namespace bd::test
