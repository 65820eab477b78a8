#pragma once
// Draws the 3D scene of a world from its main camera: the sky gradient, then every active mesh
// renderer in its material's colour under one directional light and a sky-tinted ambient light.
// Needs a current OpenGL context for its whole life.
#include <memory>
#include <string>

#include "platform/engine/Math.h"

namespace bd {

class World;

// The sky of a skybox name: "Day" (the default, also for unknown names), "Evening", "Night",
// "Overcast"; a declared material of that name tints a day sky with its colour instead.
struct SkyGradient {
    Color zenith, horizon, ground;
};
SkyGradient SkyFor(const std::string& skybox);

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    bool Init(std::string* why);
    // Fills the viewport of `width` x `height` pixels; returns how many renderers it drew.
    int Draw(World& world, int width, int height);
    int DrawCalls() const;   // GL draw calls of the last Draw

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bd
