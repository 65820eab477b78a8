#include "platform/nav/NavSystem.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "platform/nav/NavBakeFile.h"
#include "platform/nav/NavMeshAgent.h"

namespace bd {

namespace {
NavGeometryProvider& Provider() {
    static NavGeometryProvider provider;
    return provider;
}

[[maybe_unused]] const bool registered = [] {
    RegisterSystem([](World& w) { return std::make_unique<NavSystem>(w); });
    return true;
}();
}  // namespace

void SetNavGeometryProvider(NavGeometryProvider provider) { Provider() = std::move(provider); }

std::vector<NavBox> NavSceneGeometry(World& world) { return Provider() ? Provider()(world) : std::vector<NavBox>{}; }

namespace {
std::string& BakeFolder() {
    static std::string folder;
    return folder;
}
}  // namespace

void SetNavBakeFolder(std::string folder) { BakeFolder() = std::move(folder); }
const std::string& NavBakeFolder() { return BakeFolder(); }

NavSystem& NavSystem::Of(World& world) {
    NavSystem* s = world.GetSystem<NavSystem>();
    if (!s) throw std::logic_error("navigation is not part of this world");
    return *s;
}

void NavSystem::AfterSceneLoaded() {
    if (Provider()) SetGeometry(Provider()(world_));
    else SetMesh(mesh_);   // geometry set by hand stays, now for this scene
}

bool NavSystem::SetGeometry(const std::vector<NavBox>& boxes) {
    if (std::none_of(boxes.begin(), boxes.end(), [](const NavBox& b) { return b.walkable; })) {
        SetMesh(nullptr);   // a menu scene: nothing to walk on, and that is not an error
        return false;
    }
    NavBakeResult r;
    if (!NavBakeFolder().empty() && world_.SceneIndex() >= 0) {
        const std::string scene = world_.SceneName();
        NavLoadResult loaded = LoadOrBakeNavMesh(boxes, settings_, NavBakeFilePath(NavBakeFolder(), scene, kWalkingAgent));
        r = loaded.bake;
        // The cache keeps the fresh bake, so this is said once per scene and process.
        if (loaded.file != NavBakeFileState::Fresh)
            std::cerr << "busyday: the baked navigation mesh of scene \"" << scene << "\" is "
                      << NavBakeFileStateName(loaded.file) << "; baked it at load (run `busyday bake` to refresh "
                      << NavBakeFolder() << ")\n";
    } else {
        r = BakeNavMesh(boxes, settings_);
    }
    if (!r.mesh) world_.Error("navigation mesh: " + r.error);
    SetMesh(r.mesh);
    return mesh_ != nullptr;
}

void NavSystem::SetMesh(std::shared_ptr<const NavMesh> mesh) {
    const bool changed = mesh != mesh_;
    mesh_ = std::move(mesh);
    meshScene_ = world_.SceneIndex();
    // Agents enabled before the bake (a scene's own objects) get onto the mesh now; agents already
    // on an unchanged mesh (kept across a reload) keep their paths.
    for (NavMeshAgent* agent : world_.FindObjectsOfType<NavMeshAgent>())
        if (agent->IsActiveAndEnabled() && (changed || !agent->IsOnNavMesh())) agent->MeshChanged();
}

}  // namespace bd
