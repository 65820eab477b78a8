// Time: scaled and unscaled time, time scale 0, fixed physics steps, scheduled calls.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/RuntimeFixture.h"

namespace bd::test {
namespace {

// Frames of 0.125 s: exact in binary, so "after 0.5 s" is exactly the 4th frame.
constexpr float kEighth = 0.125f;

Routine WaitThenPoke(Rec* self, float seconds) {
    co_await Wait(seconds);
    self->Poke();
}

Routine RealtimeThenPoke(Rec* self, float seconds) {
    co_await WaitRealtime(seconds);
    self->Poke();
}

// ---------------------------------------------------------------- time scale 0

// Each case arms something due 0.5 s of scaled time later (or, for the realtime wait, of unscaled
// time), freezes the game for 40 frames, then thaws it.
struct FreezeCase {
    const char* name;
    std::function<void(Rec&)> arm;
    bool runsWhileFrozen;
};

const FreezeCase kFreezeCases[] = {
    {"PositiveWait", [](Rec& r) { r.StartRoutine(WaitThenPoke(&r, 0.5f)); }, false},
    {"Invoke", [](Rec& r) { r.Invoke("Poke", 0.5f); }, false},
    {"InvokeRepeating", [](Rec& r) { r.InvokeRepeating("Poke", 0.5f, 10.0f); }, false},
    {"DelayedDestroy", [](Rec& r) { r.GetWorld().Destroy(r.Object(), 0.5f); }, false},
    {"RealtimeWait", [](Rec& r) { r.StartRoutine(RealtimeThenPoke(&r, 0.5f)); }, true},
};

class TimeScaleZero : public ::testing::TestWithParam<FreezeCase>, protected Harness {};

TEST_P(TimeScaleZero, FreezesScaledTimeWhileFramesAndUnscaledTimeGoOn) {
    const FreezeCase& c = GetParam();
    Rec& r = MakeRec(world, "R");
    Ref<SceneObject> object = r.Object();
    Tick(kEighth);
    c.arm(r);
    world.SetTimeScale(0);
    const int64_t frame = world.Frame();
    const double gameTime = world.GameTime(), unscaled = world.UnscaledTime();
    Lines frozen;
    for (int i = 0; i < 40; ++i)
        for (auto& l : Tick(kEighth)) frozen.push_back(l);

    EXPECT_EQ(world.Frame(), frame + 40);
    EXPECT_DOUBLE_EQ(world.UnscaledTime(), unscaled + 5.0);
    EXPECT_EQ(world.GameTime(), gameTime);
    EXPECT_EQ(world.DeltaTime(), 0.0f);
    EXPECT_EQ(world.UnscaledDeltaTime(), kEighth);
    const bool fired = !Only(frozen, "R.Poke").empty() || !object;
    EXPECT_EQ(fired, c.runsWhileFrozen);
    if (c.runsWhileFrozen) return;

    world.SetTimeScale(1);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE("thawed frame " + std::to_string(i));
        Lines lines = Tick(kEighth);
        const bool now = !Only(lines, "R.Poke").empty() || !object;
        EXPECT_EQ(now, i == 4) << "due once 0.5 s of scaled time has passed";
    }
}

INSTANTIATE_TEST_SUITE_P(Runtime, TimeScaleZero, ::testing::ValuesIn(kFreezeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- fixed steps

// Writes the frame's delta time as seen inside each physics step.
class StepProbe : public Script {
public:
    std::vector<float> stepDeltas;
    float frameDelta = -1;
    void OnPhysicsStep() override { stepDeltas.push_back(GetWorld().DeltaTime()); }
    void OnFrame() override { frameDelta = GetWorld().DeltaTime(); }
};

struct StepCase {
    const char* name;
    float dt;
    float timeScale;
    float frameDelta;         // DeltaTime() outside the steps: a long frame counts for 1/3 s at most
    std::vector<int> steps;   // per frame
};

const StepCase kStepCases[] = {
    {"OneStepPerFixedFrame", 0.02f, 1, 0.02f, {1, 1, 1}},
    {"LeftoverCarriesOver", 0.05f, 1, 0.05f, {2, 3, 2, 3}},
    {"ShortFramesAccumulate", 0.01f, 1, 0.01f, {0, 1, 0, 1}},
    {"AtMostAThirdOfASecondPerFrame", 1.0f, 1, 1.0f / 3, {16, 16}},
    {"HalfSpeed", 0.1f, 0.5f, 0.05f, {2, 3, 2, 3}},
    {"DoubleSpeed", 0.1f, 2, 0.2f, {10, 10}},
    {"DoubleSpeedLongFramesStillCapped", 0.3f, 2, 0.6f, {16, 16}},
    {"Frozen", 0.1f, 0, 0, {0, 0, 0}},
};

class FixedSteps : public ::testing::TestWithParam<StepCase>, protected Harness {};

TEST_P(FixedSteps, ConsumeScaledTimeInFixedSteps) {
    const StepCase& c = GetParam();
    auto& probe = world.CreateObject("Body").AddComponent<StepProbe>();
    world.Tick(0);   // its first frame; physics steps come only after it
    world.SetTimeScale(c.timeScale);
    for (size_t f = 0; f < c.steps.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        probe.stepDeltas.clear();
        world.Tick(c.dt);
        EXPECT_EQ(world.StepsLastFrame(), c.steps[f]);
        EXPECT_EQ(probe.stepDeltas, std::vector<float>(c.steps[f], world.FixedDeltaTime()));
        EXPECT_FLOAT_EQ(probe.frameDelta, c.frameDelta);
    }
    EXPECT_FLOAT_EQ(world.FixedDeltaTime(), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Runtime, FixedSteps, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- scheduled calls

class Scheduled : public ::testing::Test, protected Harness {
protected:
    void SetUp() override {
        r = &MakeRec(world, "R");
        Tick(kEighth);
        Drain();
    }
    // Frames (counted from 1 after SetUp) in which R.Poke came, over n frames of 0.125 s.
    std::vector<int> PokeFrames(int n) {
        std::vector<int> out;
        for (int i = 1; i <= n; ++i)
            if (!Only(Tick(kEighth), "R.Poke").empty()) out.push_back(i);
        return out;
    }
    Rec* r = nullptr;
};

TEST_F(Scheduled, InvokeFiresOnceWhenItsDelayHasPassed) {
    r->Invoke("Poke", 0.5f);
    EXPECT_TRUE(r->IsInvoking("Poke"));
    EXPECT_EQ(PokeFrames(10), std::vector<int>{4});
    EXPECT_FALSE(r->IsInvoking("Poke"));
}

TEST_F(Scheduled, AZeroDelayFiresOnTheNextFrameNotThisOne) {
    r->At(Rec::kAnyFrame, "OnFrame", [](Rec& self) { self.Invoke("Poke", 0); });
    EXPECT_EQ(PokeFrames(3), std::vector<int>{2});
}

TEST_F(Scheduled, InvokeRepeatingFiresAtTheDelayThenEveryRate) {
    r->InvokeRepeating("Poke", 0.25f, 0.5f);
    EXPECT_EQ(PokeFrames(12), (std::vector<int>{2, 6, 10}));
}

TEST_F(Scheduled, CancelByNameStopsOnlyThatMethodOnThatComponent) {
    Rec& other = MakeRec(world, "S");
    Tick(kEighth);
    r->InvokeRepeating("Poke", 0.125f, 0.125f);
    other.InvokeRepeating("Poke", 0.125f, 0.125f);
    Tick(kEighth);
    r->CancelInvoke("Other");
    EXPECT_TRUE(r->IsInvoking("Poke"));
    r->CancelInvoke("Poke");
    EXPECT_FALSE(r->IsInvoking("Poke"));
    EXPECT_TRUE(other.IsInvoking("Poke"));
    Lines lines = Tick(kEighth);
    EXPECT_EQ(Only(lines, "R.Poke"), Lines{});
    EXPECT_EQ(Only(lines, "S.Poke"), Lines{"S.Poke"});
    other.CancelInvoke();
    EXPECT_EQ(Only(Tick(kEighth), "S.Poke"), Lines{});
}

TEST_F(Scheduled, AnUnknownMethodIsAnErrorLineAndNothingIsScheduled) {
    r->Invoke("NoSuchMethod", 0);
    EXPECT_FALSE(r->IsInvoking("NoSuchMethod"));
    ASSERT_EQ(world.ErrorLines().size(), 1u);
    EXPECT_NE(world.ErrorLines()[0].find("NoSuchMethod"), std::string::npos);
}

TEST_F(Scheduled, CallsOfADestroyedComponentNeverFire) {
    r->Invoke("Poke", 0.25f);
    world.Destroy(r->Object());
    EXPECT_EQ(PokeFrames(4), std::vector<int>{});
}


// ---------------------------------------------------------------- deadlines on the exact frame

// Frame times that binary fractions cannot hold: summed, they fall just short of or just past the
// deadline. A wait, a scheduled call and a delayed destroy of T seconds (written as scripts write
// them, in single precision) all end on frame T / dt, not one frame late.
struct DeadlineCase {
    double dt;
    float seconds;
    int frames;
};

const DeadlineCase kDeadlines[] = {
    {0.02, 1.0f, 50}, {0.05, 0.3f, 6}, {1.0 / 60, 2.5f, 150}, {0.05, 1.95f, 39}, {0.02, 20.0f, 1000},
};

TEST(Deadlines, EndOnTheFrameAtWhichTheirTimeIsReached) {
    for (const DeadlineCase& c : kDeadlines) {
        SCOPED_TRACE("dt " + std::to_string(c.dt) + ", wait " + std::to_string(c.seconds));
        Harness h;
        Rec& waiter = Harness::MakeRec(h.world, "W");
        Rec& invoker = Harness::MakeRec(h.world, "I");
        Ref<SceneObject> doomed = Harness::MakeRec(h.world, "D").Object();
        for (int i = 0; i < 7; ++i) h.Tick(c.dt);   // some time already on the clock
        waiter.StartRoutine(WaitThenPoke(&waiter, c.seconds));
        invoker.Invoke("Poke", c.seconds);
        h.world.Destroy(*doomed, c.seconds);
        int waited = 0, invoked = 0, destroyed = 0;
        for (int frame = 1; frame <= c.frames + 5; ++frame) {
            Lines lines = h.Tick(c.dt);
            if (!waited && !Only(lines, "W.Poke").empty()) waited = frame;
            if (!invoked && !Only(lines, "I.Poke").empty()) invoked = frame;
            if (!destroyed && !doomed) destroyed = frame;
        }
        EXPECT_EQ(waited, c.frames);
        EXPECT_EQ(invoked, c.frames);
        EXPECT_EQ(destroyed, c.frames);
    }
}

}  // namespace
}  // namespace bd::test
