// Keyframed clips and parameter transitions: what makes doors swing and sleepers sit up.
#include <gtest/gtest.h>

#include "platform/engine/Animator.h"
#include "platform/engine/World.h"

namespace bd {
namespace {

struct ClipRig {
    World w;
    SceneObject& door = w.CreateObject("Door");
    SceneObject& leaf = w.CreateObject("Leaf", &door);
    Animator& anim = door.AddComponent<Animator>();
    ClipRig() {
        anim.states = {"Closed", "Open"};
        anim.state = "Closed";   // made by code after creation, so the default state is set by hand
        AnimClip open;
        open.state = "Open";
        open.length = 1;
        open.tracks = {AnimTrack{"Leaf", {AnimKey{0, {0, 0, 0}, {0, 0, 0}}, AnimKey{1, {0, 0, 1}, {0, 90, 0}}}}};
        anim.clips = {open};
    }
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 50 + 0.5f); ++i) w.Tick(0.02f);
    }
};

TEST(AnimatorClip, PosesItsTargetBetweenKeysInScaledTimeAndHoldsTheLastKey) {
    struct Case {
        float seconds;
        float z;
        float yaw;
    } cases[] = {{0.5f, 0.5f, 45}, {1.0f, 1.0f, 90}, {3.0f, 1.0f, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ClipRig r;
        r.w.Tick(0.02f);   // the first frame
        r.anim.Play("Open");
        r.Seconds(c.seconds);
        EXPECT_NEAR(r.leaf.LocalPosition().z, c.z, 0.03f);
        EXPECT_NEAR(r.leaf.LocalEulerAngles().y, c.yaw, 2.0f);
    }
}

TEST(AnimatorClip, FreezesAtTimeScaleZeroAndLoopsWhenAsked) {
    ClipRig r;
    r.w.Tick(0.02f);
    r.anim.Play("Open");
    r.Seconds(0.5f);
    r.w.SetTimeScale(0);
    float z = r.leaf.LocalPosition().z;
    r.Seconds(1);
    EXPECT_FLOAT_EQ(r.leaf.LocalPosition().z, z);
    r.w.SetTimeScale(1);
    r.anim.clips[0].loop = true;
    r.Seconds(0.75f);   // 1.25 s into a 1 s loop
    EXPECT_NEAR(r.leaf.LocalPosition().z, 0.25f, 0.03f);
}

TEST(AnimatorClip, TransitionsFollowTheParametersAndAFinishedClipEntersItsNext) {
    ClipRig r;
    r.anim.clips[0].next = "Closed";
    r.anim.transitions = {AnimTransition{"Closed", "Open", "open", true, "", -1e30f, 1e30f},
                          AnimTransition{"", "Run", "", true, "speed", 0.5f, 1e30f}};
    r.w.Tick(0.02f);
    EXPECT_EQ(r.anim.state, "Closed");
    r.anim.SetBool("open", true);
    r.w.Tick(0.02f);
    EXPECT_EQ(r.anim.state, "Open");
    r.anim.SetBool("open", false);
    r.Seconds(1.1f);
    EXPECT_EQ(r.anim.state, "Closed");   // played out, then its next state
    r.anim.SetFloat("speed", 0.6f);
    r.w.Tick(0.02f);
    EXPECT_EQ(r.anim.state, "Run");
    EXPECT_EQ(r.anim.playCount, 0);   // transitions are not script plays
}

}  // namespace
}  // namespace bd
