// Scene loads: at the end of the frame, kept objects and class-wide values survive, the new scene's
// first frames come in its first frame.
#include <gtest/gtest.h>

#include "tests/engine/RuntimeFixture.h"

namespace bd::test {
namespace {

// A script with class-wide values, like the game's managers.
class Counter : public Script {
public:
    // Static members outlive every world, so the count goes on across loads and would go on across
    // tests if SetUp did not reset it.
    static inline int created = 0;
    static inline Ref<Counter> instance;
    void OnCreate() override {
        ++created;
        // The newest Counter takes over the handle, so after a load it names the new scene's one.
        instance = this;
    }
};

// Build 0 "Home": H (requests the load), K (kept; watches the rest of the frame), K's child KC, and a
// Counter on H. Build 1 "Level": L and its own Counter.
class SceneLoad : public ::testing::Test, protected Harness {
protected:
    void SetUp() override {
        Counter::created = 0;
        Counter::instance = nullptr;
        AddScene("Home", [this](World& w) {
            h = &MakeRec(w, "H");
            h->Object().AddComponent<Counter>();
            k = &w.CreateObject("K").AddComponent<FullRec>();
            MakeRec(w, "KC", &k->Object());
            // Attached after AddComponent, so this needs OnCreate to come later, once the build
            // function has moved on. KC is not marked itself; it survives as K's child.
            k->At(Rec::kAnyFrame, "OnCreate", [&w](Rec& self) { w.KeepAcrossLoads(self.Object()); });
        });
        AddScene("Level", [this](World& w) {
            l = &MakeRec(w, "L");
            l->Object().AddComponent<Counter>();
        });
        world.LoadSceneNow(0);
        h->StartRoutine(h->Every("tick"));
        k->StartRoutine(k->Every("tick"));
        // These handles are taken while the objects live. After a load the raw pointer h may
        // dangle, so the tests ask hRef whether H is gone.
        kRef = k->Object();
        kcRef = k->Object().FindChild("KC");
        kRec = k;
        hRef = h->Object();
        // Gets the first-frame hooks out of the way, so later ticks show only the steady lines.
        Tick();
    }
    Rec *h = nullptr, *l = nullptr;
    FullRec* k = nullptr;
    Ref<SceneObject> kRef, kcRef, hRef;
    Ref<FullRec> kRec;
};

TEST_F(SceneLoad, HappensAtTheEndOfTheFrameAndTheNewSceneStartsInTheNextFrame) {
    const int64_t frame = world.Frame() + 1;
    h->At(frame, "OnFrame", [this](Rec&) { world.LoadScene(1); });
    bool oldSceneStillThere = false;
    // OnAfterFrame comes after H's OnFrame has asked for the load, so this looks at the world
    // while the request is still waiting.
    k->At(frame, "OnAfterFrame", [&](Rec&) {
        oldSceneStillThere = world.SceneIndex() == 0 && world.Find("H") != nullptr && world.Find("L") == nullptr;
    });
    Lines lines = Tick();
    EXPECT_TRUE(oldSceneStillThere);
    // K and KC have no OnDisable or OnDestroy here: keeping an object means it gets no hooks from
    // the load.
    EXPECT_EQ(lines, (Lines{"H.OnFrame", "K.OnFrame", "KC.OnFrame", "H.tick", "K.tick", "K.OnAfterFrame",
                            "K.OnGui", "H.OnDisable", "H.OnDestroy", "L.OnCreate", "L.OnEnable"}));
    EXPECT_EQ(world.SceneIndex(), 1);
    EXPECT_EQ(world.SceneName(), "Level");
    EXPECT_FALSE(hRef);
    // The kept objects run before the newcomer in the frame pass, and there is no "H.tick"
    // although that routine never ended by itself.
    EXPECT_EQ(Tick(), (Lines{"L.OnFirstFrame", "K.OnFrame", "KC.OnFrame", "L.OnFrame", "K.tick", "K.OnAfterFrame",
                             "K.OnGui"}))
        << "the old scene's routines are gone; the kept object's go on";
}

TEST_F(SceneLoad, KeptObjectsSurviveWithTheirHandlesAndChildren) {
    world.LoadScene("Level");
    Tick();
    ASSERT_TRUE(kRef);
    EXPECT_TRUE(kcRef);
    EXPECT_TRUE(kRec);
    EXPECT_EQ(kRec.Get(), k);
    EXPECT_TRUE(kRef->ActiveInHierarchy());
    EXPECT_EQ(world.Find("K"), kRef.Get());
    EXPECT_EQ(world.FindPath("K/KC"), kcRef.Get());
}

TEST_F(SceneLoad, ClassWideValuesLiveForTheProcessAndInstanceHandlesFollowTheirObjects) {
    EXPECT_EQ(Counter::created, 1);
    EXPECT_EQ(Counter::instance.Get(), h->Object().GetComponent<Counter>());
    world.LoadScene(1);
    Tick();
    EXPECT_EQ(Counter::created, 2);
    ASSERT_TRUE(Counter::instance);
    EXPECT_EQ(&Counter::instance->Object(), &l->Object());
    world.LoadScene(0);
    Tick();
    // Going back to scene 0 builds a new H with a third Counter; the first one is not brought
    // back.
    EXPECT_EQ(Counter::created, 3);
    EXPECT_EQ(&Counter::instance->Object(), world.Find("H"));
}

TEST_F(SceneLoad, AKeptChildIsLiftedToTheRootAndItsOldParentGoes) {
    Rec& child = MakeRec(world, "Child", &h->Object());
    Ref<SceneObject> childRef = child.Object();
    // The child hangs under H, which is not kept. Lifting it to the root is what saves it from
    // going with its parent.
    world.KeepAcrossLoads(child.Object());
    EXPECT_EQ(child.Object().Parent(), nullptr);
    world.LoadScene(1);
    Tick();
    EXPECT_FALSE(hRef);
    EXPECT_TRUE(childRef);
}

TEST_F(SceneLoad, AKeptObjectsDelayedDestroyIsNotHurriedByTheLoad) {
    world.Destroy(k->Object(), 1.0f);
    world.Destroy(h->Object(), 1.0f);
    world.LoadScene(1);
    Tick(0.125f);
    EXPECT_FALSE(hRef) << "the old scene goes with the load whatever its pending delays";
    EXPECT_TRUE(kRef) << "a kept object goes only when its own delay is over";
    // The loading tick has used 0.125 of the 1.0 delay, so seven more reach it and the eighth is
    // spare. The loop stops as soon as the handle is empty.
    for (int i = 0; i < 8 && kRef; ++i) Tick(0.125f);
    EXPECT_FALSE(kRef);
}

TEST_F(SceneLoad, UnknownScenesAreErrorsAndLoadNothing) {
    EXPECT_THROW(world.LoadScene("level"), std::out_of_range) << "names are exact";
    EXPECT_THROW(world.LoadScene(2), std::out_of_range);
    EXPECT_THROW(world.LoadScene(-1), std::out_of_range);
    // A tick would carry out a waiting load, so the old index afterwards shows that the refused
    // calls left no request behind.
    Tick();
    EXPECT_EQ(world.SceneIndex(), 0);
    EXPECT_TRUE(hRef);
}

}  // namespace
}  // namespace bd::test
