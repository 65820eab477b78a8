#pragma once
// Scenes made by code: each one a name and a function that creates its objects (inside the build
// scope the world opens), for tests that need scene loads without a content folder.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/World.h"

namespace bd::test {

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

}  // namespace bd::test
