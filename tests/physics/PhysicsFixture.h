#pragma once
// A world with a ground slab whose top is at y = 0, helpers to place colliders, and a component
// that writes every physics callback it receives into a shared list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/physics/RigidBody.h"

namespace bd::test {

// Lines like "Zone enter Mother": the receiving object, the event, the other collider's object.
class Recorder : public Component {
public:
    std::vector<std::string>* sink = nullptr;
    std::string Line(const char* what, Collider& other) { return Object().Name() + " " + what + " " + other.Object().Name(); }
    void OnTriggerEnter(Collider& other) override { sink->push_back(Line("enter", other)); }
    void OnTriggerStay(Collider& other) override { sink->push_back(Line("stay", other)); }
    void OnTriggerExit(Collider& other) override { sink->push_back(Line("exit", other)); }
    void OnCollisionEnter(Collision& c) override {
        sink->push_back(Line("hit", *c.collider));
        lastCollision = c;
    }
    Collision lastCollision;
};

class PhysicsFixture : public testing::Test {
protected:
    World world;
    std::vector<std::string> events;

    void SetUp() override { Box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }

    SceneObject& Box(const std::string& name, Vec3 position, Vec3 size, bool trigger = false) {
        SceneObject& o = world.CreateObject(name);
        o.SetPosition(position);
        auto& b = o.AddComponent<BoxCollider>();
        b.size = size;
        b.isTrigger = trigger;
        return o;
    }
    SceneObject& Zone(const std::string& name, Vec3 position, Vec3 size = {2, 2, 2}) {
        SceneObject& o = Box(name, position, size, true);
        Record(o);
        return o;
    }
    // A controller standing on the ground at (x, z): its capsule's centre is 1 up.
    CharacterController& Walker(const std::string& name, Vec3 feet) {
        SceneObject& o = world.CreateObject(name);
        o.SetPosition(feet);
        auto& cc = o.AddComponent<CharacterController>();
        cc.center = {0, 1, 0};
        return cc;
    }
    Recorder& Record(SceneObject& o) {
        auto& r = o.AddComponent<Recorder>();
        r.sink = &events;
        return r;
    }
    // One frame of exactly one fixed step.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) world.Tick(world.FixedDeltaTime());
    }
    int Count(const std::string& line) const { return int(std::count(events.begin(), events.end(), line)); }
};

inline void ExpectNear(Vec3 actual, Vec3 expected, float tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

}  // namespace bd::test
