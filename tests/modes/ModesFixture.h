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
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace bd::test {

// Scenes made by code, so that scripts see the scene name they react to.
class CodeScenes : public SceneSource {
public:
    struct Scene {
        std::string name;
        std::function<void(World&)> build;
    };
    std::vector<Scene> scenes;

    int SceneCount() const override { return static_cast<int>(scenes.size()); }
    std::string SceneName(int index) const override { return scenes.at(index).name; }
    int SceneIndex(const std::string& name) const override {
        for (size_t i = 0; i < scenes.size(); ++i)
            if (scenes[i].name == name) return static_cast<int>(i);
        return -1;
    }
    void Build(World& world, int index) override { scenes.at(index).build(world); }
    SceneObject* Instantiate(World&, const std::string& name, SceneObject*) override {
        throw std::runtime_error("no template " + name);
    }
};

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
