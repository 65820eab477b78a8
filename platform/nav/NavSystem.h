#pragma once
// The navigation mesh of one world. After each scene load it asks the geometry provider (the
// physics module hands over the scene's static walkable and obstacle shapes) for boxes and bakes,
// reusing an earlier bake of the same content. Agents find their mesh here. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/nav/NavMesh.h"

namespace bd {

using NavGeometryProvider = std::function<std::vector<NavBox>(World&)>;

// Process-wide: who supplies a loaded scene's geometry. Without one, scene loads leave the mesh
// as it is (tests and tools set geometry directly).
void SetNavGeometryProvider(NavGeometryProvider provider);
// The loaded scene's geometry as the provider hands it over (nothing without a provider).
std::vector<NavBox> NavSceneGeometry(World& world);

// Process-wide: the folder of baked navigation files (see NavBakeFile.h), or none. With one, a scene
// load takes the walking agent's mesh from its file when the file is fresh, and otherwise bakes it
// and says so once on standard error.
void SetNavBakeFolder(std::string folder);
const std::string& NavBakeFolder();

class NavSystem final : public WorldSystem {
public:
    explicit NavSystem(World& world) : world_(world) {}
    static NavSystem& Of(World& world);

    void AfterSceneLoaded() override;

    // Bakes (or takes from the cache) and installs the mesh for the scene now loaded; geometry with
    // nothing walkable clears it. A failed bake writes one error line and leaves no mesh. True when
    // a mesh is installed. Enabled agents not yet on the mesh are placed on it.
    bool SetGeometry(const std::vector<NavBox>& boxes);
    void SetMesh(std::shared_ptr<const NavMesh> mesh);
    // The loaded scene's mesh. None while a scene load is under way and its bake has not run yet,
    // so that the new scene's agents are not placed on the old scene's mesh.
    const NavMesh* Mesh() const { return meshScene_ == world_.SceneIndex() ? mesh_.get() : nullptr; }

    NavBakeSettings& BakeSettings() { return settings_; }

private:
    World& world_;
    NavBakeSettings settings_;
    std::shared_ptr<const NavMesh> mesh_;
    int meshScene_ = -1;   // the scene index mesh_ belongs to
};

}  // namespace bd
