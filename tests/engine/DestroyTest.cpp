// Destroy: at the end of the frame, whole subtrees, hooks in order, delays in scaled time.
#include <gtest/gtest.h>

#include "tests/engine/RuntimeFixture.h"

namespace bd::test {
namespace {

// Root R with child C (and C's child D); a watcher W made after them looks at R after R is destroyed.
class Destroying : public ::testing::Test, protected Harness {
protected:
    // The closing Tick takes the three objects and the watcher through their first frame here, so
    // the tests' own lines start with the every-frame hooks and hold no creation or first-frame
    // lines.
    void SetUp() override {
        Load([&](World& w) {
            r = &MakeRec(w, "R");
            c = &MakeRec(w, "C", &r->Object());
            d = &MakeRec(w, "D", &c->Object());
            watcher = &w.CreateObject("W").AddComponent<FullRec>();
            r->Object().SetTag("Box");
        });
        Tick();
        rRef = r->Object();
        cRef = c->Object();
        dRef = d->Object();
        recRef = r;
    }
    Rec *r = nullptr, *c = nullptr, *d = nullptr;
    FullRec* watcher = nullptr;
    // The refs turn false once their target is freed, while the raw pointers above are left
    // dangling. After the destroying Tick, check the refs and leave r, c and d alone.
    Ref<SceneObject> rRef, cRef, dRef;
    Ref<Rec> recRef;
};

TEST_F(Destroying, HappensAtTheEndOfTheFrameDisableThenDestroyForTheWholeTree) {
    // Frame() is the last frame run, so the next Tick is frame + 1, and hooks planned with At must
    // name that number.
    const int64_t frame = world.Frame() + 1;
    r->At(frame, "OnFrame", [this](Rec&) { world.Destroy(r->Object()); });
    bool seenAfter = false;
    watcher->At(frame, "OnAfterFrame", [&](Rec&) {
        // The rest of the frame still sees the object.
        seenAfter = rRef && recRef && world.Find("R") == rRef.Get() && world.FindWithTag("Box") == rRef.Get();
    });
    Lines lines = Tick();
    EXPECT_TRUE(seenAfter);
    // The tree is walked parent first, twice: three disables, then three destroys, and not a
    // disable and destroy pair per object. Both walks come after the watcher's OnGui, the last
    // hook of the normal frame.
    EXPECT_EQ(lines, (Lines{"R.OnFrame", "C.OnFrame", "D.OnFrame", "W.OnFrame", "W.OnAfterFrame", "W.OnGui",
                            "R.OnDisable", "C.OnDisable", "D.OnDisable", "R.OnDestroy", "C.OnDestroy", "D.OnDestroy"}));
    EXPECT_FALSE(rRef);
    EXPECT_FALSE(cRef) << "children go with their parent";
    EXPECT_FALSE(dRef);
    EXPECT_FALSE(recRef);
    EXPECT_EQ(world.Find("R"), nullptr);
    EXPECT_EQ(world.FindPath("R/C"), nullptr);
    // Four objects minus R, C and D leaves W.
    EXPECT_EQ(world.ObjectCount(), 1u);
    EXPECT_EQ(Tick(), (Lines{"W.OnFrame", "W.OnAfterFrame", "W.OnGui"}));
}

TEST_F(Destroying, OnlyObjectsThatWereEverActiveGetTheirHooks) {
    d->Object().SetActive(false);   // was active once: destroy hook, but no second disable
    // Made outside a build scope, N is created and enabled at once. It is deactivated with C
    // before it sees a frame, yet still gets OnDestroy: having been active is what counts, not
    // having run a frame.
    MakeRec(world, "N", &c->Object());
    {
        // Hooks wait until the scope closes, and by then Hidden is already inactive, so none of
        // them has run.
        World::BuildScope scope(world);   // made inactive: never active at all
        auto& hidden = world.CreateObject("Hidden", &c->Object());
        hidden.SetActive(false);
        hidden.AddComponent<Rec>();
    }
    c->Object().SetActive(false);
    // Takes the lines of the setup out of the log. Otherwise the OnDisable lines caused by the
    // deactivation above would mix with those of the destroying frame.
    Drain();
    world.Destroy(r->Object());
    Lines lines = Tick();
    EXPECT_EQ(Only(lines, "R."), (Lines{"R.OnFrame", "R.OnDisable", "R.OnDestroy"}));
    EXPECT_EQ(Only(lines, "C."), Lines{"C.OnDestroy"}) << "already disabled by the deactivation";
    EXPECT_EQ(Only(lines, "D."), Lines{"D.OnDestroy"});
    EXPECT_EQ(Only(lines, "N."), Lines{"N.OnDestroy"});
    EXPECT_EQ(Only(lines, "Hidden."), Lines{}) << "never active: no hooks at all";
}

// Destroying P takes K along, so K is asked for twice, once by itself and once through its parent.
// A second pass over K would show as a second K.OnDestroy line.
TEST(DestroyPair, ParentAndChildDestroyedInTheSameFrameGetTheirHooksOnce) {
    for (bool parentFirst : {true, false}) {
        SCOPED_TRACE(parentFirst ? "parent first" : "child first");
        Harness h;
        Rec& p = Harness::MakeRec(h.world, "P");
        Rec& k = Harness::MakeRec(h.world, "K", &p.Object());
        Ref<SceneObject> kRef = k.Object();
        h.Tick();
        if (parentFirst) {
            h.world.Destroy(p.Object());
            h.world.Destroy(k.Object());
        } else {
            h.world.Destroy(k.Object());
            h.world.Destroy(p.Object());
        }
        Lines lines = h.Tick();
        EXPECT_EQ(Only(lines, "K.OnDestroy"), Lines{"K.OnDestroy"});
        EXPECT_EQ(Only(lines, "P.OnDestroy"), Lines{"P.OnDestroy"});
        EXPECT_FALSE(kRef);
        EXPECT_EQ(h.world.ObjectCount(), 0u);
    }
}

TEST_F(Destroying, RoutinesOfADestroyedObjectStopAndItsScheduledCallsNeverFire) {
    c->StartRoutine(c->Every("tick"));
    // The tiny interval means that a repeating call which survived would be due again by the
    // second Tick, instead of waiting unnoticed beyond it.
    c->InvokeRepeating("Poke", 0, 0.001f);
    world.Destroy(r->Object());
    Tick();
    EXPECT_EQ(Tick(), (Lines{"W.OnFrame", "W.OnAfterFrame", "W.OnGui"}));
}

TEST_F(Destroying, AHookOfADestroyedObjectMayDestroyAnotherInTheSameFrame) {
    Rec& other = MakeRec(world, "O");
    Ref<SceneObject> otherRef = other.Object();
    Tick();
    // This request arrives while the end-of-frame work is already under way. O must still go in
    // the same Tick, so requests made by hooks have to be picked up before that work finishes.
    c->At(Rec::kAnyFrame, "OnDestroy", [&](Rec&) { world.Destroy(other.Object()); });
    world.Destroy(r->Object());
    Lines lines = Tick();
    EXPECT_FALSE(otherRef);
    EXPECT_EQ(Only(lines, "O.OnDestroy"), Lines{"O.OnDestroy"});
}

TEST_F(Destroying, AComponentAloneGoesAtTheEndOfTheFrameAndTheObjectStays) {
    c->StartRoutine(c->Every("tick"));
    Ref<Rec> cRec = c;
    bool aliveAfter = false;
    // The request is made in OnFrame, yet C.tick still follows in the expected lines: routines of
    // a component run on until the frame ends.
    c->At(world.Frame() + 1, "OnFrame", [&](Rec& self) { world.Destroy(self); });
    watcher->At(world.Frame() + 1, "OnAfterFrame", [&](Rec&) { aliveAfter = bool(cRec); });
    Lines lines = Tick();
    EXPECT_TRUE(aliveAfter) << "still there until the frame ends";
    EXPECT_EQ(Only(lines, "C."), (Lines{"C.OnFrame", "C.tick", "C.OnDisable", "C.OnDestroy"}));
    EXPECT_FALSE(cRec);
    EXPECT_TRUE(cRef);
    EXPECT_EQ(cRef->GetComponent<Rec>(), nullptr);
    EXPECT_EQ(Only(Tick(), "C."), Lines{});
}

TEST_F(Destroying, AnObjectMadeAndDestroyedInOneFrameNeverGetsAFirstFrame) {
    Ref<SceneObject> made;
    // M is made inside a running frame, so its create and enable hooks run on the spot. The
    // request to destroy it then keeps it from OnFirstFrame and OnFrame, but not from OnDisable
    // and OnDestroy.
    r->At(world.Frame() + 1, "OnFrame", [&](Rec&) {
        Rec& m = MakeRec(world, "M");
        made = m.Object();
        world.Destroy(m.Object());
    });
    Lines lines = Tick();
    EXPECT_EQ(Only(lines, "M."), (Lines{"M.OnCreate", "M.OnEnable", "M.OnDisable", "M.OnDestroy"}));
    EXPECT_FALSE(made);
}

TEST_F(Destroying, HooksOfADyingObjectCannotBringItBack) {
    // Switching the object and the component back on in OnDisable must not cause an OnEnable or
    // stop the destroy. The OnDestroy hook below asks again for an object already going, which
    // must not repeat its hooks.
    c->At(Rec::kAnyFrame, "OnDisable", [](Rec& self) {
        self.Object().SetActive(true);
        self.SetEnabled(true);
    });
    c->At(Rec::kAnyFrame, "OnDestroy", [](Rec& self) { self.Object().GetWorld().Destroy(self.Object()); });
    world.Destroy(r->Object());
    Lines lines = Tick();
    EXPECT_EQ(Only(lines, "C."), (Lines{"C.OnFrame", "C.OnDisable", "C.OnDestroy"}));
    EXPECT_FALSE(cRef);
    EXPECT_EQ(Tick(), (Lines{"W.OnFrame", "W.OnAfterFrame", "W.OnGui"}));
}

TEST_F(Destroying, AComponentAddedByAnOnDestroyHookGoesWithItsObject) {
    // A component added this late missed the disable and destroy walks of its object. If it
    // outlived C, its lines would turn up beside W's in the second Tick.
    c->At(Rec::kAnyFrame, "OnDestroy", [](Rec& self) { self.Object().AddComponent<FullRec>().label = "Extra"; });
    world.Destroy(r->Object());
    Tick();
    EXPECT_FALSE(cRef);
    EXPECT_EQ(Tick(), (Lines{"W.OnFrame", "W.OnAfterFrame", "W.OnGui"}));
}

// ---------------------------------------------------------------- delays and repeated requests

// Requests made in one go; the game time (0.125 s frames) at which the object is gone.
struct DelayCase {
    const char* name;
    std::vector<float> delays;   // 0: now
    // Number of 0.125 s ticks until the ref turns false: a 0.5 s delay takes 0.5 / 0.125 = 4.
    int goneAfterFrames;
};

// The delays are multiples of 0.125, which floats hold exactly, so rounding cannot shift a count
// by a frame. No delay still takes 1 frame, as the object goes at that frame's end. With {0.75,
// 0.25} the answer is 0.75 / 0.125 = 6, so the later, shorter request changes nothing.
const DelayCase kDelayCases[] = {
    {"Now", {0}, 1},
    {"AfterHalfASecond", {0.5f}, 4},
    {"FirstRequestDecidesLaterOverSooner", {0.5f, 0}, 4},
    {"FirstRequestDecidesSoonerOverLater", {0, 0.5f}, 1},
    {"FirstOfTwoDelays", {0.25f, 0.75f}, 2},
    {"FirstOfTwoDelaysShorterSecond", {0.75f, 0.25f}, 6},
};

class DestroyDelay : public ::testing::TestWithParam<DelayCase>, protected Harness {};

TEST_P(DestroyDelay, CountsScaledTimeAndTheFirstRequestDecides) {
    const DelayCase& c = GetParam();
    Rec& r = MakeRec(world, "R");
    Ref<SceneObject> ref = r.Object();
    Tick(0.125f);
    // Using r for several requests is sound because Destroy just notes the request; the object is
    // freed in a later Tick.
    for (float d : c.delays) world.Destroy(r.Object(), d);
    int frames = 0;
    // The cap of 20 turns an object that never goes into a failed count instead of an endless
    // loop; the longest expected wait is 6 frames.
    while (ref && frames < 20) {
        Tick(0.125f);
        ++frames;
    }
    EXPECT_EQ(frames, c.goneAfterFrames);
}

TEST(DestroyDelayScale, HalfTimeScaleDoublesTheWait) {
    Harness h;
    Rec& r = Harness::MakeRec(h.world, "R");
    Ref<SceneObject> ref = r.Object();
    h.Tick(0.125f);
    h.world.SetTimeScale(0.5f);
    // At half scale a 0.125 s tick adds 0.0625 s of game time, so 0.5 s takes 0.5 / 0.0625 = 8
    // ticks instead of 4.
    h.world.Destroy(r.Object(), 0.5f);
    int frames = 0;
    while (ref && frames < 20) {
        h.Tick(0.125f);
        ++frames;
    }
    EXPECT_EQ(frames, 8);
}

// The case names become part of the test names, where GoogleTest accepts no spaces and no
// duplicates.
INSTANTIATE_TEST_SUITE_P(Runtime, DestroyDelay, ::testing::ValuesIn(kDelayCases),
                         [](const auto& info) { return std::string(info.param.name); });


// A copy of a kept object placed in a later scene removes itself when created; it and its children
// are gone at the end of their first frame and get neither the first-frame nor any every-frame hook
// (a second feed download, a second ad set-up). Disable and destroy hooks still come.
TEST(DestroyBeforeFirstFrame, GetsNoFirstFrameAndNoEveryFrameHooks) {
    struct Case {
        const char* name;
        std::function<void(Rec& dup)> onCreate;         // from the duplicate's own creation hook
        std::function<void(World&, Rec& dup)> between;  // between the load and the next frame
        // True when the whole object goes and takes Kid along; false when just the Dup component
        // goes and Kid lives on.
        bool objectGoes;
        Lines atLoad, nextFrame;   // the duplicate's lines
    };
    const Lines created{"Dup.OnCreate", "Dup.OnEnable"}, gone{"Dup.OnDisable", "Dup.OnDestroy"};
    const Case cases[] = {
        {"the object itself, on creation", [](Rec& d) { d.GetWorld().Destroy(d.Object()); }, nullptr, true, created, gone},
        {"its component, on creation", [](Rec& d) { d.GetWorld().Destroy(static_cast<Component&>(d)); }, nullptr, false,
         {"Dup.OnCreate"}, {"Dup.OnDestroy"}},   // never enabled once its destroy was asked for
        {"the object, between frames", nullptr, [](World& w, Rec& d) { w.Destroy(d.Object()); }, true, created, gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        Rec* dup = nullptr;
        Lines load = h.Load([&](World& w) {
            dup = &Harness::MakeRec(w, "Dup");
            Harness::MakeRec(w, "Kid", &dup->Object());
            // The hook can still be set after MakeRec because creation hooks wait until the load
            // callback has returned.
            if (c.onCreate) dup->At(Rec::kAnyFrame, "OnCreate", c.onCreate);
        });
        EXPECT_EQ(Only(load, "Dup."), c.atLoad);
        // dup is still valid here even if its creation hook asked for its destruction, since
        // nothing is freed before the end of the Tick below.
        Ref<SceneObject> object = dup->Object();
        if (c.between) c.between(h.world, *dup);
        Lines lines = h.Tick();
        EXPECT_EQ(Only(lines, "Dup."), c.nextFrame);
        // Kid shows how far the destruction reached. It had been enabled at load, so it gets both
        // closing hooks if its parent goes, and a normal first frame if not.
        EXPECT_EQ(Only(lines, "Kid."), c.objectGoes ? (Lines{"Kid.OnDisable", "Kid.OnDestroy"})
                                                    : (Lines{"Kid.OnFirstFrame", "Kid.OnFrame"}));
        EXPECT_EQ(static_cast<bool>(object), !c.objectGoes);
        EXPECT_EQ(Only(h.Tick(), "Dup."), Lines{});
    }
}

}  // namespace
}  // namespace bd::test

namespace bd {
namespace {

// Reads another object in its disable and destroy hooks, as a zone hiding its button does.
class NeedsNeighbour : public Script {
public:
    Ref<SceneObject> neighbour;
    // Owned by the test and used unchecked in both hooks, so it must be set before the component
    // can be disabled or destroyed.
    std::vector<std::string>* seen = nullptr;
    void OnDisable() override { seen->push_back("disable sees " + neighbour->Name()); }
    void OnDestroy() override { seen->push_back("destroy sees " + neighbour->Name()); }
};

// Catches a batch freed object by object: a later object's hooks found an earlier one already gone.
TEST(DestroyBatch, EveryHookOfTheBatchRunsBeforeAnyObjectIsFreed) {
    World w;
    std::vector<std::string> seen;
    SceneObject& button = w.CreateObject("Button");
    SceneObject& zone = w.CreateObject("Zone");
    auto& s = zone.AddComponent<NeedsNeighbour>();
    s.neighbour = button;
    s.seen = &seen;
    w.Tick(0.02f);
    // Button is asked for first and Zone, which reads it, second. In the other order Zone's hooks
    // would run before Button's turn, and freeing object by object would go unnoticed.
    w.Destroy(button);
    w.Destroy(zone);
    w.Tick(0.02f);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(w.ErrorLines().empty()) << w.ErrorLines().front();
    EXPECT_EQ(seen, (std::vector<std::string>{"disable sees Button", "destroy sees Button"}));
    EXPECT_EQ(w.ObjectCount(), 0u);
}

}  // namespace
}  // namespace bd
