#pragma once
// A world on the build's own content with one story level opened, for the tests that play parts of
// the real gameplay scene.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/engine/Button.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd::test {

class GameplayWorld : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60;

    // Opens story level `selected` (counted from 0) as the level selection would.
    void Open(int selected) {
        world.SetSceneSource(JsonContent::Open(std::string(BUSYDAY_TEST_FIXTURES) + "/../../content"));
        world.Settings().SetInt("SelectedLevel", selected);
        world.LoadSceneNow(4);
        Frames(2);   // the level timer opens the level; its object set registers
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kDt);
    }
    void Seconds(double s) { Frames(static_cast<int>(s / kDt + 0.5)); }
    SceneObject& Obj(const std::string& path) {
        SceneObject* o = world.FindPath(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    template <class T> T& Get(const std::string& path) {
        T* t = Obj(path).GetComponent<T>();
        if (!t) throw std::runtime_error(path + " has no such component");
        return *t;
    }
    // Presses as a player would; false when a player could not.
    bool Press(const std::string& path) {
        Button& b = Get<Button>(path);
        if (!CanPress(b)) return false;
        b.Click();
        return true;
    }
    bool Pressable(const std::string& path) { return CanPress(Get<Button>(path)); }

    World world;
};

}  // namespace bd::test
