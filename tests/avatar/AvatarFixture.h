#pragma once
// A small level built in code: a ground slab with its top at y = 0, a level controller with the
// references its creation needs, the main camera looking along +Z, and helpers to place trigger
// zones and walkers. Frames are 1/60 s; each helper says what it leaves switched on.
#include <gtest/gtest.h>

#include <string>

#include "level/Manager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"

namespace bd::test {

inline constexpr float kFrame = 1.0f / 60.0f;

class AvatarFixture : public testing::Test {
protected:
    World world;
    Manager* manager = nullptr;
    SceneObject* camera = nullptr;

    void SetUp() override {
        Box("Ground", {0, -0.5f, 0}, {60, 1, 60});
        camera = &world.CreateObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->SetPosition({0, 3, -6});
        camera->AddComponent<Camera>();
        {
            World::BuildScope scope(world);
            SceneObject& env = world.CreateObject("Env");
            SceneObject& level = world.CreateObject("Level");
            SceneObject& complete = world.CreateObject("Complete", &level);
            complete.SetActive(false);
            SceneObject& drive = world.CreateObject("DriveCarbtn", &level);
            drive.SetActive(false);
            manager = &level.AddComponent<Manager>();
            manager->Env = &env;
            manager->PlayerAnim = &level.AddComponent<Animator>();
            manager->Complete = &complete;
            manager->DriveCarbtn = &drive;
        }
        ASSERT_EQ(Manager::instance.Get(), manager);
    }
    // A missing reference inside a hook only writes an error line, so every test checks for them.
    void TearDown() override {
        for (const std::string& e : world.ErrorLines()) ADD_FAILURE() << e;
    }

    SceneObject& Box(const std::string& name, Vec3 position, Vec3 size, bool trigger = false) {
        SceneObject& o = world.CreateObject(name);
        o.SetPosition(position);
        auto& b = o.AddComponent<BoxCollider>();
        b.size = size;
        b.isTrigger = trigger;
        return o;
    }
    // A hidden on-screen button for a zone to show.
    SceneObject& Hidden(const std::string& name) {
        SceneObject& o = world.CreateObject(name);
        o.SetActive(false);
        return o;
    }
    // A zone component on a 2 x 2 x 2 trigger standing on the ground at (x, z); fields are set in
    // `setup` before the zone's hooks run.
    template <class T, class F>
    T& Zone(const std::string& name, Vec3 feet, F&& setup, const std::string& tag = "Untagged") {
        World::BuildScope scope(world);
        SceneObject& o = Box(name, feet + Vec3(0, 1, 0), {2, 2, 2}, true);
        o.SetTag(tag);
        T& z = o.AddComponent<T>();
        setup(z);
        return z;
    }
    // A capsule 1.8 high standing at `feet`; it reaches trigger zones as physics steps run.
    CharacterController& Walker(const std::string& name, Vec3 feet, const std::string& tag = "Player") {
        SceneObject& o = world.CreateObject(name);
        o.SetTag(tag);
        o.SetPosition(feet);
        auto& cc = o.AddComponent<CharacterController>();
        cc.radius = 0.4f;
        cc.height = 1.8f;
        cc.center = {0, 0.9f, 0};
        return cc;
    }
    // Moves a walker through the controller (so the physics world sees it) and lets two physics
    // steps report what it entered or left.
    void WalkTo(CharacterController& cc, Vec3 feet) {
        cc.Move(feet - cc.Object().Position());
        Run(0.05f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kFrame);
    }
    // Whole frames for at least `seconds` of unscaled time.
    void Run(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.999f)); }
};

inline void ExpectNear(Vec3 actual, Vec3 expected, float tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

}  // namespace bd::test
