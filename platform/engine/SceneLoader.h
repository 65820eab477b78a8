#pragma once
// Scene files: JSON, written by hand. The content folder holds
//   build.json              {"scenes": [{"name": "MainMenu", "file": "scenes/MainMenu.json"}, ...]}
//   scenes/*.json           {"skybox": "Day", "objects": [ <object>, ... ]}
//   templates/<name>.json   one <object>, copied into scenes with {"template": "<name>", ...overrides}
// An <object>:
//   {"name": "Door", "tag": "Player", "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//    "components": [{"component": "Animator", "enabled": true, "states": ["Idle", "Open"]}, ...],
//    "children": [ <object>, ... ]}
// Component entries hold the registered fields by name. References are paths: "Root/Child" from the
// scene's roots, "./Child" and "../Sibling" from the object holding the field; null for none.
// A component reference names the object; its first component of the field's type is used.
// Button wiring: "Path/To/Object/Component.Method(arg)" or "Path/To/Object.SetActive(true)".
// Template overrides merge: children by name, components by type (in order), fields replace.
// Every problem names the file, the JSON path of the value and what was expected.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/World.h"

namespace bd {

class ContentError : public std::runtime_error {
public:
    explicit ContentError(std::vector<std::string> problems);
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    std::vector<std::string> problems_;
};

class JsonContent : public SceneSource {
public:
    // Reads build.json of `dir`; throws ContentError when it is missing or malformed.
    static std::shared_ptr<JsonContent> Open(const std::string& dir);
    ~JsonContent() override;

    const std::string& Dir() const;
    int SceneCount() const override;
    std::string SceneName(int index) const override;
    int SceneIndex(const std::string& name) const override;
    std::vector<std::string> Problems(World& world, int index) override;
    void Build(World& world, int index) override;
    SceneObject* Instantiate(World& world, const std::string& templateName, SceneObject* parent) override;

    // Every scene of the build and every template: the problems found, empty when all is well.
    std::vector<std::string> ValidateAll();

private:
    struct Impl;
    explicit JsonContent(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Field values as JSON text, for the driver. Setting resolves paths from `context`'s object.
std::string FieldToJson(const FieldInfo& field, void* address);
void FieldFromJson(World& world, const FieldInfo& field, void* address, const std::string& json, SceneObject* context);

// Parses "Path/Object/Component.Method(arg)" against the live world (driver, tools).
bool ParseCallText(World& world, const std::string& text, SceneObject* context, Call* out, std::string* why);

}  // namespace bd
