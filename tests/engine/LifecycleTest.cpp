// Hook order: at scene load, for objects activated later, for components that start disabled;
// first frames one frame after activation; deactivation and disabling.
#include <gtest/gtest.h>

#include "tests/engine/RuntimeFixture.h"

namespace bd::test {
namespace {

// ---------------------------------------------------------------- when hooks come

// The scene holds T (a trigger, made first) and X (the subject). Each case decides how X starts and
// what T does to it; the expected lines are those of the load and of frames 1..4.
struct OrderCase {
    const char* name;
    // Runs before the load's hooks, so an X switched off here has not been created when the load
    // ends.
    std::function<void(Rec& t, Rec& x)> setup;   // inside the build scope
    // Left empty when the case needs nothing between the load and frame 1.
    std::function<void(Rec& t, Rec& x)> afterLoad = {};
    std::vector<Lines> expected;                 // load, frame 1, 2, 3, 4
};

SceneObject& ObjectOf(Rec& r) { return r.Object(); }

const OrderCase kOrderCases[] = {
    {"InTheLoadedScene", [](Rec&, Rec&) {}, {},
     {{"T.OnCreate", "T.OnEnable", "X.OnCreate", "X.OnEnable"},
      {"T.OnFirstFrame", "X.OnFirstFrame", "T.OnFrame", "X.OnFrame"},
      {"T.OnFrame", "X.OnFrame"},
      {"T.OnFrame", "X.OnFrame"},
      {"T.OnFrame", "X.OnFrame"}}},
    {"ActivatedInAnEveryFrameHook",
     [](Rec& t, Rec& x) {
         ObjectOf(x).SetActive(false);
         // Create and enable come at once, inside T's hook, but X gets neither its first frame nor
         // OnFrame until frame 3. x is itself a reference, so capturing it by reference reaches
         // the component and not a parameter that is gone by then.
         t.At(2, "OnFrame", [&x](Rec&) { ObjectOf(x).SetActive(true); });
     },
     {},
     {{"T.OnCreate", "T.OnEnable"},
      {"T.OnFirstFrame", "T.OnFrame"},
      {"T.OnFrame", "X.OnCreate", "X.OnEnable"},
      {"X.OnFirstFrame", "T.OnFrame", "X.OnFrame"},
      {"T.OnFrame", "X.OnFrame"}}},
    {"ActivatedInAFirstFrameHook",
     [](Rec& t, Rec& x) {
         ObjectOf(x).SetActive(false);
         // Even when activated during the first-frame pass, X does not join that pass: its own
         // first frame comes in frame 2.
         t.At(1, "OnFirstFrame", [&x](Rec&) { ObjectOf(x).SetActive(true); });
     },
     {},
     {{"T.OnCreate", "T.OnEnable"},
      {"T.OnFirstFrame", "X.OnCreate", "X.OnEnable", "T.OnFrame"},
      {"X.OnFirstFrame", "T.OnFrame", "X.OnFrame"},
      {"T.OnFrame", "X.OnFrame"},
      {"T.OnFrame", "X.OnFrame"}}},
    {"ActivatedByARoutineStep",
     [](Rec& t, Rec& x) {
         ObjectOf(x).SetActive(false);
         // Here the trigger is the line "step", written by the routine that afterLoad starts.
         // Routines step after the OnFrame pass, so X's lines close frame 2.
         t.At(2, "step", [&x](Rec&) { ObjectOf(x).SetActive(true); });
     },
     [](Rec& t, Rec&) { t.StartRoutine(t.Every("step")); },
     {{"T.OnCreate", "T.OnEnable", "T.step"},
      {"T.OnFirstFrame", "T.OnFrame", "T.step"},
      {"T.OnFrame", "T.step", "X.OnCreate", "X.OnEnable"},
      {"X.OnFirstFrame", "T.OnFrame", "X.OnFrame", "T.step"},
      {"T.OnFrame", "X.OnFrame", "T.step"}}},
    {"ActivatedByAScheduledCall",
     [](Rec& t, Rec& x) {
         ObjectOf(x).SetActive(false);
         t.At(Rec::kAnyFrame, "Poke", [&x](Rec&) { ObjectOf(x).SetActive(true); });
         // A delay of 0 does not mean at once: called from OnFrame in frame 1, Poke comes in frame
         // 2, after the OnFrame pass.
         t.At(1, "OnFrame", [](Rec& self) { self.Invoke("Poke", 0); });
     },
     {},
     {{"T.OnCreate", "T.OnEnable"},
      {"T.OnFirstFrame", "T.OnFrame"},
      {"T.OnFrame", "T.Poke", "X.OnCreate", "X.OnEnable"},
      {"X.OnFirstFrame", "T.OnFrame", "X.OnFrame"},
      {"T.OnFrame", "X.OnFrame"}}},
    {"ChildOfAnInactiveParentActivatedWithIt",
     [](Rec& t, Rec& x) {
         // X is moved under an inactive parent P; activating P brings X up with it.
         auto& p = t.GetWorld().CreateObject("P");
         // P is off before X moves under it, so X is inactive through its parent while its own
         // flag stays on. P has no recorder and writes no lines.
         p.SetActive(false);
         ObjectOf(x).SetParent(&p);
         t.At(2, "OnFrame", [&p](Rec&) { p.SetActive(true); });
     },
     {},
     {{"T.OnCreate", "T.OnEnable"},
      {"T.OnFirstFrame", "T.OnFrame"},
      {"T.OnFrame", "X.OnCreate", "X.OnEnable"},
      {"X.OnFirstFrame", "T.OnFrame", "X.OnFrame"},
      {"T.OnFrame", "X.OnFrame"}}},
    {"StartsDisabledThenEnabled",
     [](Rec& t, Rec& x) {
         // Disabling the component holds back OnEnable but not OnCreate, which still comes with
         // the load. Switching off the object would hold back both.
         x.SetEnabled(false);
         t.At(2, "OnFrame", [&x](Rec&) { x.SetEnabled(true); });
     },
     {},
     {{"T.OnCreate", "T.OnEnable", "X.OnCreate"},
      {"T.OnFirstFrame", "T.OnFrame"},
      {"T.OnFrame", "X.OnEnable"},
      {"X.OnFirstFrame", "T.OnFrame", "X.OnFrame"},
      {"T.OnFrame", "X.OnFrame"}}},
    // A hook of the load's activation makes an object under T in a build scope of its own: the
    // scope's top is C, whose parent came from the load, and C starts at once.
    {"MadeUnderALoadedObjectByItsEnableHook",
     [](Rec& t, Rec&) {
         // C's hooks run nested inside T's OnEnable, ahead of X's. Its first frame comes before
         // T's, but its OnFrame comes last, after X's.
         t.At(Rec::kAnyFrame, "OnEnable", [](Rec& self) {
             World::BuildScope scope(self.GetWorld());
             Harness::MakeRec(self.GetWorld(), "C", &self.Object());
         });
     },
     {},
     {{"T.OnCreate", "T.OnEnable", "C.OnCreate", "C.OnEnable", "X.OnCreate", "X.OnEnable"},
      {"C.OnFirstFrame", "T.OnFirstFrame", "X.OnFirstFrame", "T.OnFrame", "X.OnFrame", "C.OnFrame"},
      {"T.OnFrame", "X.OnFrame", "C.OnFrame"},
      {"T.OnFrame", "X.OnFrame", "C.OnFrame"},
      {"T.OnFrame", "X.OnFrame", "C.OnFrame"}}},
    {"StartsDisabledOnAnObjectActivatedLater",
     [](Rec& t, Rec& x) {
         x.SetEnabled(false);
         ObjectOf(x).SetActive(false);
         // Activating the object creates X but does not enable it, since the component's own flag
         // is still off. Frames 3 and 4 therefore have no line from X.
         t.At(2, "OnFrame", [&x](Rec&) { ObjectOf(x).SetActive(true); });
     },
     {},
     {{"T.OnCreate", "T.OnEnable"},
      {"T.OnFirstFrame", "T.OnFrame"},
      {"T.OnFrame", "X.OnCreate"},
      {"T.OnFrame"},
      {"T.OnFrame"}}},
    {"EnabledAndDisabledAgainBeforeItsFirstFrame",
     [](Rec& t, Rec& x) {
         x.SetEnabled(false);
         // X is enabled and disabled within one hook, so both lines appear in frame 2, and the
         // first frame it was due in frame 3 must not come.
         t.At(2, "OnFrame", [&x](Rec&) {
             x.SetEnabled(true);
             x.SetEnabled(false);
         });
         // Enabled for good in frame 3, X gets its first frame in frame 4: the wait starts again
         // from the latest enabling.
         t.At(3, "OnFrame", [&x](Rec&) { x.SetEnabled(true); });
     },
     {},
     {{"T.OnCreate", "T.OnEnable", "X.OnCreate"},
      {"T.OnFirstFrame", "T.OnFrame"},
      {"T.OnFrame", "X.OnEnable", "X.OnDisable"},
      {"T.OnFrame", "X.OnEnable"},
      {"X.OnFirstFrame", "T.OnFrame", "X.OnFrame"}}},
};

class HookOrder : public ::testing::TestWithParam<OrderCase>, protected Harness {};

// Plays one case: the load, then four frames, with the lines of each compared separately so that a
// hook in the wrong frame is caught even if the overall order is right.
TEST_P(HookOrder, LinesOfTheLoadAndEachFrame) {
    const OrderCase& c = GetParam();
    Rec* t = nullptr;
    Rec* x = nullptr;
    Lines got[5];
    got[0] = Load([&](World& w) {
        t = &MakeRec(w, "T");
        x = &MakeRec(w, "X");
        c.setup(*t, *x);
    });
    if (c.afterLoad) {
        c.afterLoad(*t, *x);
        // StartRoutine runs the first step at once, so its line belongs to the load's share and is
        // added there before frame 1.
        for (auto& l : Drain()) got[0].push_back(l);
    }
    for (int f = 1; f <= 4; ++f) got[f] = Tick();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i == 0 ? std::string("the load") : "frame " + std::to_string(i));
        // at() throws if a case lists fewer than five sets of lines, so a short table entry cannot
        // pass unnoticed.
        EXPECT_EQ(got[i], c.expected.at(i));
    }
}

// The case name becomes part of the test's name, so it must be unique and use just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Runtime, HookOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- deactivation and disabling

// P with child K and grandchild G (G inactive itself); P and K each run a routine that writes
// "<name>.tick" every frame.
class Deactivation : public ::testing::Test, protected Harness {
protected:
    // Leaves the first frames of P and K behind and the journal empty, so the tests see steady
    // frames. G is switched off within the build and has not had its OnCreate.
    void SetUp() override {
        Load([&](World& w) {
            p = &MakeRec(w, "P");
            k = &MakeRec(w, "K", &p->Object());
            g = &MakeRec(w, "G", &k->Object());
            g->Object().SetActive(false);
        });
        p->StartRoutine(p->Every("tick"));
        k->StartRoutine(k->Every("tick"));
        Tick();
        Drain();
    }
    Rec *p = nullptr, *k = nullptr, *g = nullptr;
};

TEST_F(Deactivation, DisablesEveryComponentBelowAndStopsTheirRoutines) {
    p->Object().SetActive(false);
    // G is missing because it was never enabled. The lines come from Drain, since the deactivation
    // ran between frames.
    EXPECT_EQ(Drain(), (Lines{"P.OnDisable", "K.OnDisable"}));
    EXPECT_FALSE(k->Object().ActiveInHierarchy());
    // Deactivating a parent leaves the child's own flag on, which is what lets the child come back
    // with it.
    EXPECT_TRUE(k->Object().ActiveSelf());
    EXPECT_EQ(Tick(), Lines{});
    EXPECT_EQ(Tick(), Lines{}) << "routines stopped by the deactivation must not come back";
}

TEST_F(Deactivation, ReactivationEnablesAgainWithoutASecondCreateOrFirstFrame) {
    p->Object().SetActive(false);
    Drain();
    p->Object().SetActive(true);
    EXPECT_EQ(Drain(), (Lines{"P.OnEnable", "K.OnEnable"})) << "G stays inactive: its own flag is off";
    EXPECT_EQ(Tick(), (Lines{"P.OnFrame", "K.OnFrame"})) << "no first frame again, and no routine resumes";
    EXPECT_FALSE(g->Object().ActiveInHierarchy());
}

TEST_F(Deactivation, FromAnEveryFrameHookTheRestOfTheFrameSkipsTheSubtree) {
    // At takes an absolute frame number, and the next Tick is the current one plus one.
    int64_t frame = world.Frame() + 1;
    p->At(frame, "OnFrame", [this](Rec&) { k->Object().SetActive(false); });
    // K's OnFrame was still to come in this pass and is skipped, and its routine writes no tick
    // either. P's own routine goes on.
    EXPECT_EQ(Tick(), (Lines{"P.OnFrame", "K.OnDisable", "P.tick"}));
    EXPECT_EQ(Tick(), (Lines{"P.OnFrame", "P.tick"}));
}

TEST_F(Deactivation, DisablingAComponentKeepsItsRoutinesRunning) {
    k->SetEnabled(false);
    EXPECT_EQ(Drain(), Lines{"K.OnDisable"});
    // K.tick goes on without K.OnFrame: disabling a component silences its hooks but not its
    // routines, whereas deactivating its object stops both.
    EXPECT_EQ(Tick(), (Lines{"P.OnFrame", "P.tick", "K.tick"}));
    EXPECT_EQ(Tick(), (Lines{"P.OnFrame", "P.tick", "K.tick"}));
    k->SetEnabled(true);
    EXPECT_EQ(Drain(), Lines{"K.OnEnable"});
    EXPECT_EQ(Tick(), (Lines{"P.OnFrame", "K.OnFrame", "P.tick", "K.tick"})) << "no second first frame";
}

TEST_F(Deactivation, ADisabledComponentStaysSilentThroughDeactivationAndBack) {
    k->SetEnabled(false);
    Drain();
    p->Object().SetActive(false);
    // K was disabled already, so it gets no second OnDisable.
    EXPECT_EQ(Drain(), Lines{"P.OnDisable"});
    p->Object().SetActive(true);
    EXPECT_EQ(Drain(), Lines{"P.OnEnable"});
    // K's own flag is still off after the reactivation, and the routines of both were stopped when
    // P was deactivated, so just P's hook is left.
    EXPECT_EQ(Tick(), Lines{"P.OnFrame"});
}

// Catches an every-frame pass that decides at its start who runs: one switched on by an earlier
// hook of the same pass runs in it (the first time only after its first frame, next frame).
TEST(SwitchedOnMidPass, ALaterComponentRunsInTheSamePassOnceItHadItsFirstFrame) {
    struct Case {
        const char* what;
        // off is applied between frames, before the one under test; on is called from P's OnFrame
        // within it.
        std::function<void(Rec& k, Rec& g)> off, on;
        Lines frame;   // the frame in which P switches it on
    };
    const Case cases[] = {
        {"K enabled again", [](Rec& k, Rec&) { k.SetEnabled(false); }, [](Rec& k, Rec&) { k.SetEnabled(true); },
         {"P.OnFrame", "K.OnEnable", "K.OnFrame", "P.tick", "K.tick"}},
        {"K's object active again", [](Rec& k, Rec&) { k.Object().SetActive(false); },
         [](Rec& k, Rec&) { k.Object().SetActive(true); }, {"P.OnFrame", "K.OnEnable", "K.OnFrame", "P.tick"}},
        {"G active for the first time", [](Rec&, Rec&) {}, [](Rec&, Rec& g) { g.Object().SetActive(true); },
         {"P.OnFrame", "G.OnCreate", "G.OnEnable", "K.OnFrame", "P.tick", "K.tick"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case, so routines and flags from one do not leak into the next.
        Harness h;
        Rec *p = nullptr, *k = nullptr, *g = nullptr;
        h.Load([&](World& w) {
            p = &Harness::MakeRec(w, "P");
            k = &Harness::MakeRec(w, "K", &p->Object());
            g = &Harness::MakeRec(w, "G", &k->Object());
            g->Object().SetActive(false);
        });
        p->StartRoutine(p->Every("tick"));
        k->StartRoutine(k->Every("tick"));
        h.Tick();
        c.off(*k, *g);
        // One whole frame passes with the target off, so the next pass meets it as switched off
        // and not as just changed.
        h.Tick();
        h.Drain();
        p->At(h.world.Frame() + 1, "OnFrame", [&](Rec&) { c.on(*k, *g); });
        // In the first two cases K has had its first frame already and so runs in the same pass. G
        // has not, and therefore has no OnFrame here. K.tick is missing when its object was
        // switched off, since that ended the routine.
        EXPECT_EQ(h.Tick(), c.frame);
        // The second line tells the cases apart: G.OnCreate appears there just in the last one,
        // where one first frame must follow in the next Tick. In the other two G stays off.
        EXPECT_EQ(Only(h.Tick(), "G.OnFirstFrame").size(), c.frame[1] == "G.OnCreate" ? 1u : 0u);
    }
}

// ---------------------------------------------------------------- components added later

TEST(AddComponent, OnAnActiveObjectMidFrameCreatesAtOnceAndStartsNextFrame) {
    Harness h;
    Rec& host = Harness::MakeRec(h.world, "Host");
    // Takes the host past its own first frame, so any later OnFirstFrame line belongs to the added
    // component.
    h.Tick();
    // The new component sits on the same object, so its lines also begin with "Host".
    host.At(h.world.Frame() + 1, "OnFrame", [](Rec& self) { self.Object().AddComponent<Rec>(); });
    EXPECT_EQ(h.Tick(), (Lines{"Host.OnFrame", "Host.OnCreate", "Host.OnEnable"})) << "the new one: created, enabled";
    // The first line is the new component's first frame; the two OnFrame lines are the host's and
    // the new one's.
    EXPECT_EQ(h.Tick(), (Lines{"Host.OnFirstFrame", "Host.OnFrame", "Host.OnFrame"}));
}

// ---------------------------------------------------------------- the GUI pass

class GuiOnly : public Script {
public:
    int calls = 0;
    void OnGui() override { ++calls; }
};

TEST(GuiPass, RunsOncePerHeadlessFrameAndSkipsDisabledComponents) {
    // Uses a World directly, since the result is read from the counters and not from the journal.
    World w;
    auto& o = w.CreateObject("Panel");
    auto& on = o.AddComponent<GuiOnly>();
    auto& off = o.AddComponent<GuiOnly>();
    // Disabled before the first Tick, so its count must stay at 0 while its neighbour on the same
    // object reaches 3.
    off.SetEnabled(false);
    for (int i = 0; i < 3; ++i) w.Tick(Harness::kDt);
    EXPECT_EQ(on.calls, 3);
    EXPECT_EQ(off.calls, 0);
}

}  // namespace
}  // namespace bd::test
