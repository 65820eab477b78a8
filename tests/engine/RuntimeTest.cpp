// The frame as a whole, copies of objects and finding objects.
#include <gtest/gtest.h>

#include "tests/engine/RuntimeFixture.h"

namespace bd::test {
namespace {

// ---------------------------------------------------------------- the order of one frame

// Scene 0: A and B record every hook. In frame 2, A starts a routine and schedules a call; in frame 3,
// B destroys itself and asks for scene 1 (S).
TEST(Frame, RunsItsPassesInTheDocumentedOrder) {
    Harness h;
    // Filled in by the build function of scene 0, so both are null until LoadSceneNow has run it.
    StepRec *a = nullptr, *b = nullptr;
    h.AddScene("Zero", [&](World& w) {
        a = &w.CreateObject("A").AddComponent<StepRec>();
        b = &w.CreateObject("B").AddComponent<StepRec>();
    });
    h.AddScene("One", [](World& w) { Harness::MakeRec(w, "S"); });
    h.world.LoadSceneNow(0);
    // Acting one frame before the one compared lets frame 3 show both results: the routine goes on
    // with "A.step", and the zero-delay call is expected there as "A.Poke", not in the frame that
    // asked for it.
    a->At(2, "OnFrame", [](Rec& self) {
        self.StartRoutine(self.Every("step"));
        self.Invoke("Poke", 0);
    });
    // Both requests are made in the middle of the frame, yet B is still expected to get
    // OnAfterFrame and OnGui. Only after those come B's own end and then the load, which takes A.
    b->At(3, "OnFrame", [&h](Rec& self) {
        h.world.Destroy(self.Object());
        h.world.LoadScene(1);
    });
    const float step = 0.02f;   // exactly one physics step per frame
    // The lines of frames 1 and 2 are thrown away, first-frame hooks included; only frame 3 is
    // compared in full.
    h.Tick(step);
    h.Tick(step);
    EXPECT_EQ(h.Tick(step),
              (Lines{"A.OnPhysicsStep", "B.OnPhysicsStep",   // 1. fixed steps
                     "A.OnFrame", "B.OnFrame",               // 3. every frame
                     "A.step", "A.Poke",                     // 4. routines, then scheduled calls
                     "A.OnAfterFrame", "B.OnAfterFrame",     // 5. after the frame, then the GUI
                     "A.OnGui", "B.OnGui",
                     "B.OnDisable", "B.OnDestroy",           // 6. destruction of this frame's requests,
                     "A.OnDisable", "A.OnDestroy",           //    then the load: the old scene goes,
                     "S.OnCreate", "S.OnEnable"}));          //    the new one arrives
    // The journal holds nothing of A or B any more, so A's routine, started in frame 2, must have
    // ended with the old scene.
    EXPECT_EQ(h.Tick(step), (Lines{"S.OnFirstFrame", "S.OnFrame"}));
}

TEST(Frame, TimeAndFrameCountersAdvanceOncePerTick) {
    Harness h;
    h.world.SetTimeScale(0.5f);
    // Four ticks of 0.25 give 1.0 unscaled; at scale 0.5 each counts 0.125, so game time reaches
    // 0.5. These values are exact in binary, so no rounding error builds up.
    for (int i = 0; i < 4; ++i) h.Tick(0.25f);
    EXPECT_EQ(h.world.Frame(), 4);
    EXPECT_DOUBLE_EQ(h.world.UnscaledTime(), 1.0);
    EXPECT_DOUBLE_EQ(h.world.GameTime(), 0.5);
    EXPECT_FLOAT_EQ(h.world.DeltaTime(), 0.125f);
    EXPECT_FLOAT_EQ(h.world.UnscaledDeltaTime(), 0.25f);
    h.world.SetTimeScale(-1);
    EXPECT_EQ(h.world.TimeScale(), 0.0f) << "a negative scale freezes rather than rewinds";
}

// ---------------------------------------------------------------- copies

class Copies : public ::testing::Test, protected Harness {
protected:
    // Original: "Crate" with child "Lid"; its recorder points at its own child, at its own second
    // recorder, at an outside object, and lists the child and the outside object.
    void SetUp() override {
        outside = &world.CreateObject("Outside");
        original = &world.CreateObject("Crate");
        original->SetTag("Box");
        original->SetPosition({1, 2, 3});
        lid = &world.CreateObject("Lid", original);
        lid->SetLocalPosition({0, 1, 0});
        lid->AddComponent<Rec>().label = "lid";
        rec = &original->AddComponent<Rec>();
        second = &original->AddComponent<Rec>();
        // Gives the copy a component state to carry over. A disabled recorder also gets OnCreate
        // without OnEnable, which the hook tests below count on.
        second->SetEnabled(false);
        rec->count = 7;
        rec->text = "seven";
        rec->target = *lid;
        rec->peer = second;
        // One reference inside the original and one outside it, in a list, so that remapping is
        // tested for each element and not just for single fields.
        rec->targets = {*lid, *outside};
        // Uses up the originals' first frame, so any OnFirstFrame line seen later belongs to a
        // copy.
        Tick();
    }
    SceneObject *outside = nullptr, *original = nullptr, *lid = nullptr;
    Rec *rec = nullptr, *second = nullptr;
};

TEST_F(Copies, CopyFieldsAndPointReferencesIntoTheOriginalAtTheCopy) {
    SceneObject& copy = world.Instantiate(*original);
    EXPECT_EQ(copy.Name(), "Crate(Clone)");
    EXPECT_EQ(copy.Tag(), "Box");
    EXPECT_EQ(copy.Position(), original->Position());
    ASSERT_EQ(copy.ChildCount(), 1u);
    SceneObject& copyLid = copy.GetChild(0);
    EXPECT_EQ(copyLid.Name(), "Lid");
    EXPECT_EQ(copyLid.LocalPosition(), lid->LocalPosition());

    // The copy keeps the order in which the recorders were added: recs[0] comes from rec and
    // recs[1] from second.
    auto recs = copy.GetComponents<Rec>();
    ASSERT_EQ(recs.size(), 2u);
    Rec& c = *recs[0];
    EXPECT_EQ(c.count, 7);
    EXPECT_EQ(c.text, "seven");
    EXPECT_EQ(c.target.Get(), &copyLid) << "a reference into the original points into the copy";
    EXPECT_EQ(c.peer.Get(), recs[1]);
    ASSERT_EQ(c.targets.size(), 2u);
    EXPECT_EQ(c.targets[0].Get(), &copyLid);
    EXPECT_EQ(c.targets[1].Get(), outside) << "a reference outside the original stays";
    EXPECT_FALSE(recs[1]->Enabled());
    EXPECT_EQ(copyLid.GetComponent<Rec>()->label, "lid");

    // The original is untouched.
    EXPECT_EQ(rec->target.Get(), lid);
    EXPECT_EQ(rec->peer.Get(), second);
}

TEST_F(Copies, ACopyMadeInAFrameIsCreatedAtOnceAndStartsNextFrame) {
    SceneObject* copy = nullptr;
    Rec& spawner = MakeRec(world, "Spawner");
    Tick();
    // Frame() is the number of the last frame run, so adding 1 names the one the next Tick runs.
    // The action fires once, so only one copy is made.
    spawner.At(world.Frame() + 1, "OnFrame", [&](Rec&) { copy = &world.Instantiate(*original); });
    Lines lines = Tick();
    // The first two lines come from the enabled recorder, the third from the disabled one. Neither
    // has a label of its own, so both write under the object's name, "Crate(Clone)".
    EXPECT_EQ(Only(lines, "Crate(Clone)."),
              (Lines{"Crate(Clone).OnCreate", "Crate(Clone).OnEnable", "Crate(Clone).OnCreate"}))
        << "the disabled recorder is created, not enabled";
    // The label is copied too, so the original lid and its copy both write "lid." lines and only
    // their order tells them apart.
    EXPECT_EQ(Only(lines, "lid."), (Lines{"lid.OnFrame", "lid.OnCreate", "lid.OnEnable"}))
        << "the original lid's frame, then the copy's creation";
    ASSERT_NE(copy, nullptr);
    lines = Tick();
    EXPECT_EQ(Only(lines, "Crate(Clone)."), (Lines{"Crate(Clone).OnFirstFrame", "Crate(Clone).OnFrame"}));
    // Just one line, from the copied lid; the original had its first frame in SetUp.
    EXPECT_EQ(Only(lines, "lid.OnFirstFrame").size(), 1u);
}

TEST_F(Copies, AnInactiveOriginalMakesAnInactiveCopyWithoutHooks) {
    original->SetActive(false);
    // Removes the OnDisable lines that switching the original off has written, so the next Drain
    // shows only what Instantiate causes.
    Drain();
    SceneObject& copy = world.Instantiate(*original);
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_EQ(Drain(), Lines{});
    // The creation hooks held back by the inactive state come now, inside SetActive and without a
    // tick, in the same order as for an active copy.
    copy.SetActive(true);
    EXPECT_EQ(Drain(), (Lines{"Crate(Clone).OnCreate", "Crate(Clone).OnEnable", "Crate(Clone).OnCreate",
                              "lid.OnCreate", "lid.OnEnable"}));
}

// ---------------------------------------------------------------- finding

TEST(Find, SeesActiveObjectsOnly) {
    Harness h;
    World& w = h.world;
    auto& shown = w.CreateObject("Shown");
    shown.SetTag("Mom");
    auto& hidden = w.CreateObject("Hidden");
    hidden.SetTag("Mom");
    hidden.SetActive(false);
    auto& parent = w.CreateObject("Parent");
    auto& kid = w.CreateObject("Kid", &parent);
    kid.SetTag("Kid");
    kid.AddComponent<Rec>();
    auto& later = w.CreateObject("Shown");   // a second one with the same name, made later
    later.SetTag("Mom");

    struct Case {
        const char* what;
        // An untyped pointer lets one table hold both objects and components. Both sides of a row
        // must have the same pointer type before the conversion, because a base class part may lie
        // at another address.
        const void* found;
        const void* expected;
    };
    auto check = [](std::initializer_list<Case> cases) {
        for (auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(c.found, c.expected);
        }
    };
    check({{"by name, the first made", w.Find("Shown"), &shown},
           {"inactive by name", w.Find("Hidden"), nullptr},
           {"by path", w.Find("Parent/Kid"), &kid},
           {"by tag, the first made", w.FindWithTag("Mom"), &shown},
           {"by tag, below an active parent", w.FindWithTag("Kid"), &kid},
           {"by script class", w.FindObjectOfType<Rec>(), kid.GetComponent<Rec>()},
           {"path including inactive", w.FindPath("Hidden", true), &hidden}});
    // The hidden object has the tag as well but is left out; the others come in the order they
    // were made.
    EXPECT_EQ(w.FindAllWithTag("Mom"), (std::vector<SceneObject*>{&shown, &later}));

    // The kid's own active flag is not touched, so the rows below test that an inactive parent is
    // enough to hide it. The last row shows that FindPath, called without its second argument,
    // still reaches it.
    parent.SetActive(false);
    shown.SetActive(false);
    check({{"by name, the active one", w.Find("Shown"), &later},
           {"below an inactive parent, by name", w.Find("Kid"), nullptr},
           {"below an inactive parent, by path", w.Find("Parent/Kid"), nullptr},
           {"below an inactive parent, by tag", w.FindWithTag("Kid"), nullptr},
           {"below an inactive parent, by class", w.FindObjectOfType<Rec>(), nullptr},
           {"path including inactive", w.FindPath("Parent/Kid"), &kid}});
    EXPECT_EQ(w.FindAllWithTag("Mom"), std::vector<SceneObject*>{&later});
}

}  // namespace
}  // namespace bd::test
