#pragma once
// What draws a scene object: a built-in mesh shape or a skinned model, with a material. A material
// is a name and a colour declared by the content; scripts swap materials by name.
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

// The content's materials, filled by the loader; process-wide like the assets themselves.
void DefineMaterial(const std::string& name, Color color);
std::optional<Color> MaterialColor(const std::string& name);
void ClearMaterials();

// Shared by both renderers; the enabled flag is the component's.
class Renderer : public Component {
public:
    std::string material;
    Color color = Color::White();   // used when the material is not declared
    bool castShadows = true;
    float fade = 1;                 // share of the colour's opacity drawn: camera scripts fade what hides the player

    // The colour to draw: the declared material's, else `color`, its opacity times `fade`.
    Color DrawColor() const;
};

enum class MeshKind { Box, Cylinder, Sphere, Capsule, Plane };
// "box", "cylinder", "sphere", "capsule", "plane"; anything else is not a mesh kind.
std::optional<MeshKind> ParseMeshKind(const std::string& name);

class MeshRenderer : public Renderer {
public:
    std::string mesh = "box";

    // An unknown mesh kind writes one error line when the object is created and draws as a box.
    void OnCreate() override;
    MeshKind Kind() const { return ParseMeshKind(mesh).value_or(MeshKind::Box); }
};

class SkinnedMeshRenderer : public Renderer {
public:
    std::string mesh;   // the model asset's name
};

}  // namespace bd
