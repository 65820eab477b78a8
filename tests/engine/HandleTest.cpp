// Handles: weak references that test empty once their object or component is destroyed.
#include <gtest/gtest.h>

#include "tests/engine/RuntimeFixture.h"

namespace bd::test {
namespace {

class Manager : public Script {
public:
    static inline Ref<Manager> instance;   // the one created last; empty once it is destroyed
    // Each new Manager overwrites the reference, and nothing restores the former one.
    void OnCreate() override { instance = this; }
};

class Handles : public ::testing::Test, protected Harness {};

TEST_F(Handles, GoEmptyWhenTheirTargetIsDestroyedAndThrowOnUse) {
    Rec& r = MakeRec(world, "R");
    Ref<SceneObject> object = r.Object();
    Ref<Rec> component = r;
    Ref<Component> base = component;
    ASSERT_TRUE(object && component && base);
    EXPECT_EQ(base.Get(), &r);
    world.Destroy(r.Object());
    EXPECT_TRUE(object) << "until the end of the frame";
    Tick();
    // Checked through the common base, so handles of three different types go through the same two
    // tests.
    for (const RefBase* h : {static_cast<const RefBase*>(&object), static_cast<const RefBase*>(&component),
                             static_cast<const RefBase*>(&base)}) {
        EXPECT_FALSE(*h);
        EXPECT_FALSE(h->IsNull()) << "set once, then emptied: not the same as never set";
    }
    EXPECT_EQ(object.Get(), nullptr);
    EXPECT_THROW(object->Name(), EmptyReference);
    EXPECT_THROW(component->Poke(), EmptyReference);
    EXPECT_THROW(*base, EmptyReference);
}

TEST_F(Handles, AClassWideInstanceGoesEmptyWithItsObject) {
    // The reference is static and outlives a test, so a value left from an earlier one is cleared
    // first.
    Manager::instance = nullptr;
    auto& first = world.CreateObject("First").AddComponent<Manager>();
    EXPECT_EQ(Manager::instance.Get(), &first);
    auto& second = world.CreateObject("Second").AddComponent<Manager>();
    EXPECT_EQ(Manager::instance.Get(), &second);
    world.Destroy(second.Object());
    Tick();
    // Empty although the first Manager still lives: the reference does not fall back to it.
    EXPECT_FALSE(Manager::instance);
}

TEST_F(Handles, AReusedSlotDoesNotBringAnOldHandleBack) {
    auto& old = world.CreateObject("Old");
    Ref<SceneObject> oldRef = old;
    // Read now, because old dangles once the frame ends.
    const uint32_t slot = old.SlotIndex();
    world.Destroy(old);
    // The object goes at the end of this frame; before that its slot cannot be free.
    Tick();
    // Make objects until one lands in the freed slot.
    SceneObject* reuser = nullptr;
    for (int i = 0; i < 64 && !reuser; ++i) {
        auto& o = world.CreateObject("New" + std::to_string(i));
        if (o.SlotIndex() == slot) reuser = &o;
    }
    ASSERT_NE(reuser, nullptr) << "the slot was never reused, so this test proves nothing";
    // The slot is occupied again, so a handle that went by the slot alone would now reach the new
    // object.
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(oldRef.Get(), nullptr);
    Ref<SceneObject> newRef = *reuser;
    EXPECT_TRUE(newRef);
    EXPECT_FALSE(newRef == oldRef);
}

TEST_F(Handles, TypedConversionFromAnUntypedHandleChecksTheType) {
    Rec& r = MakeRec(world, "R");
    auto& other = r.Object().AddComponent<FullRec>();
    RefBase untyped(&r);
    // FromBase checks the target's actual type and gives an empty handle on a mismatch; it does
    // not throw. A handle to a derived class converts to its base, as the FullRec below shows.
    EXPECT_EQ(Ref<Rec>::FromBase(untyped).Get(), &r);
    EXPECT_FALSE(Ref<FullRec>::FromBase(untyped)) << "a Rec is not a FullRec";
    EXPECT_EQ(Ref<Rec>::FromBase(RefBase(&other)).Get(), &other) << "a FullRec is a Rec";
    EXPECT_FALSE(Ref<SceneObject>::FromBase(untyped));
}

TEST_F(Handles, DefaultHandlesAreEmptyAndNull) {
    Ref<SceneObject> none;
    Ref<Rec> alsoNone = nullptr;
    EXPECT_FALSE(none);
    // True here, but false for a handle whose target has been destroyed, though both test empty.
    EXPECT_TRUE(none.IsNull());
    EXPECT_FALSE(alsoNone);
    EXPECT_THROW(none->SetActive(true), EmptyReference);
}

}  // namespace
}  // namespace bd::test
