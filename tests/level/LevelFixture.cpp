/*
 * Drives a World over the fixture content for the level tests. Loading stores the selection first
 * and then creates the scene, so its scripts find the setting on their first frame. Everything
 * after that advances by fixed ticks of kDt, which keeps frame counts repeatable.
 */
#include "LevelFixture.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneLoader.h"
#include "platform/engine/SettingsStore.h"

namespace bd::test {

LevelWorld::LevelWorld() { world.SetSceneSource(JsonContent::Open(std::string(BUSYDAY_TEST_FIXTURES) + "/level")); }

void LevelWorld::Load(int selectedLevel, int scene) {
    if (selectedLevel != kNoSelection) world.Settings().SetInt("SelectedLevel", selectedLevel);
    // Without a selection `level` falls back to 0, so Level() then builds paths under Level0.
    level = selectedLevel == kNoSelection ? 0 : selectedLevel;
    world.LoadSceneNow(scene);
}

void LevelWorld::Open(int selectedLevel, int scene) {
    Load(selectedLevel, scene);
    world.Tick(kDt);
}

void LevelWorld::Play(int lvl) {
    Open(lvl);
    manager().ObjectivesOk();
    world.Tick(kDt);   // the level's object set registers on its first frame
}

void LevelWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) world.Tick(kDt);
}

void LevelWorld::Seconds(float s) {
    // Adding a half rounds to the nearest tick: 1.05 s gives 63, where plain truncation could lose
    // one to float error.
    int n = static_cast<int>(s / kDt + 0.5f);
    Frames(n);
}

SceneObject& LevelWorld::Obj(const std::string& path) const {
    SceneObject* o = world.FindPath(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
}

std::string LevelWorld::Level(const std::string& path) const {
    return "Levels/Level" + std::to_string(level) + "/" + path;
}

Manager& LevelWorld::manager() const { return *world.FindPath("GameManager")->GetComponent<Manager>(); }

int LevelWorld::Setting(const std::string& key) { return world.Settings().GetInt(key); }

bool LevelWorld::HasSetting(const std::string& key) { return world.Settings().HasKey(key); }

void LevelWorld::Press(const std::string& trigger) {
    manager().CurrentTrigger = &Obj(trigger);
    manager().CheckTaskManager();
}

}  // namespace bd::test
