#pragma once
// Shared by the front-end tests: a world whose build holds the scene names the screens load (each
// scene empty), a sound manager with its two sources, and small helpers for objects, keys and time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ToplarkSdk.h"
#include "frontend/SoundManager.h"
#include "platform/engine/Audio.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd::test {

// The scenes the front end names, in a fixed build order; building one creates nothing.
class EmptyScenes : public SceneSource {
public:
    std::vector<std::string> names{"Splash", "Consent", "MainMenu", "LevelSelection", "GamePlay",
                                   "PlayerSelection", "TruckSelection", "Player Selection",
                                   "Mode Selection Menu", "BikeSelection"};
    int SceneCount() const override { return static_cast<int>(names.size()); }
    std::string SceneName(int index) const override { return names.at(static_cast<size_t>(index)); }
    int SceneIndex(const std::string& name) const override;
    void Build(World&, int) override {}
    SceneObject* Instantiate(World&, const std::string& name, SceneObject*) override;
};

class FrontendTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 64.0f;   // exact in binary: N frames are exactly N / 64 seconds

    FrontendTest() { world.SetSceneSource(scenes); AddSoundManager(); }

    // A sound manager with two sources; it becomes SoundManager::Instance. A scene change destroys
    // it with everything else, so a test that changes scene makes a new one.
    void AddSoundManager();

    // An object, optionally under a parent and inactive. Inside a World::BuildScope its hooks wait
    // until the scope closes, so a test can fill fields first.
    SceneObject& Make(const std::string& name, SceneObject* parent = nullptr, bool active = true);
    void Tick(int frames = 1, float dt = kDt);
    // The key is down for one frame, as a tap of the back key.
    void Tap(Key key);
    int Setting(const std::string& key, int missing = -999) const;
    // An ad facade whose three placements rotate through ten empty networks and never skip their
    // first request, so SequenceCount(id) counts the requests for placement id.
    ToplarkSdk& AddAdFacade();
    // How often the ad stand-in `network` was asked `call`.
    int AskedTimes(const std::string& network, const std::string& call);
    bool HasErrors() const { return !world.ErrorLines().empty(); }
    std::string Errors() const;

    World world;
    std::shared_ptr<EmptyScenes> scenes = std::make_shared<EmptyScenes>();
    SoundManager* sound = nullptr;
    AudioSource* effects = nullptr;
    AudioSource* music = nullptr;
};

}  // namespace bd::test
