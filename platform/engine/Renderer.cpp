/*
 * Keeps a process-wide table from material name to colour, works out the colour a renderer is
 * drawn with, and turns mesh names into shapes. DrawColor looks the material up at each call, so a
 * material defined again or cleared shows the next time it runs.
 */
#include "platform/engine/Renderer.h"

#include <map>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

namespace {
// Built on first use, so materials can be defined even before main() starts, whatever order the
// files are initialised in.
std::map<std::string, Color>& Materials() {
    static std::map<std::string, Color> materials;
    return materials;
}
}  // namespace

void DefineMaterial(const std::string& name, Color color) { Materials()[name] = color; }

std::optional<Color> MaterialColor(const std::string& name) {
    auto it = Materials().find(name);
    if (it == Materials().end()) return std::nullopt;
    return it->second;
}

void ClearMaterials() { Materials().clear(); }

Color Renderer::DrawColor() const {
    Color c = MaterialColor(material).value_or(color);
    // `c` is a copy: fading one renderer leaves the shared material as it was.
    c.a *= fade;
    return c;
}

std::optional<MeshKind> ParseMeshKind(const std::string& name) {
    static const std::map<std::string, MeshKind> kinds{{"box", MeshKind::Box},         {"cylinder", MeshKind::Cylinder},
                                                       {"sphere", MeshKind::Sphere},   {"capsule", MeshKind::Capsule},
                                                       {"plane", MeshKind::Plane}};
    auto it = kinds.find(name);
    if (it == kinds.end()) return std::nullopt;
    return it->second;
}

void MeshRenderer::OnCreate() {
    if (!ParseMeshKind(mesh))
        GetWorld().Error("error in " + Object().Path() + " MeshRenderer: unknown mesh \"" + mesh +
                         "\" (box, cylinder, sphere, capsule or plane); drawn as a box");
}

REGISTER_COMPONENT(MeshRenderer, BD_FIELDS(mesh, material, color, castShadows), BD_METHODS());
REGISTER_COMPONENT(SkinnedMeshRenderer, BD_FIELDS(mesh, material, color, castShadows), BD_METHODS());

}  // namespace bd
