#pragma once
// Shared by the mode tests: a world whose class-wide game values start as at launch, scenes built
// by code under a chosen name, and helpers to place objects and step fixed physics frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "level/GameConstant.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "support/CodeScenes.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace bd::test {

inline void ResetGameConstant() {
    GameConstant::sceneToLoad = "GamePlayForest";
    GameConstant::isTruckButtonClicked = false;
    GameConstant::totalPoliceMen = 0;
    GameConstant::policeCountOnPoint = 0;
    GameConstant::IsFreeMode = false;
    GameConstant::currentPlayer = 1;
    GameConstant::currentBike = 1;
}

class ModesTest : public ::testing::Test {
protected:
    World world;

    void SetUp() override { ResetGameConstant(); }
    void TearDown() override { ResetGameConstant(); }

    SceneObject& Make(const std::string& name, Vec3 position = {}, const std::string& tag = "Untagged") {
        SceneObject& o = world.CreateObject(name);
        o.SetPosition(position);
        o.SetTag(tag);
        return o;
    }
    // A solid box that reports to triggers: kinematic, so it goes only where the test puts it.
    SceneObject& Mover(const std::string& name, Vec3 position, const std::string& tag) {
        SceneObject& o = Make(name, position, tag);
        o.AddComponent<BoxCollider>();
        o.AddComponent<RigidBody>().isKinematic = true;
        return o;
    }
    SceneObject& Zone(const std::string& name, Vec3 position, Vec3 size = {2, 2, 2}) {
        SceneObject& o = Make(name, position);
        auto& box = o.AddComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = true;
        return o;
    }
    // Frames of exactly one fixed physics step each.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Tick(world.FixedDeltaTime());
    }
    // Frames until `seconds` of game time have passed.
    void Run(float seconds) { Step(static_cast<int>(seconds / world.FixedDeltaTime() + 0.5f)); }
};

}  // namespace bd::test
