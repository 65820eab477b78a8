#pragma once
// Draws the 3D scene of a world from its main camera: every active mesh renderer in its material's
// colour under one directional light and a sky-tinted ambient light, fading with distance into the
// sky's horizon colour, soft blob shadows under people, vehicles and movable props, and the sky
// gradient wherever nothing else is.
//
// Scenery that stands still is merged per cell of the ground (StaticScenery.h); the rest is drawn
// instanced, one call per mesh shape; cells and renderers outside the camera's view are skipped.
// Needs a current OpenGL context for its whole life.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace bd {

class DrawList;
class World;

// The sky of a skybox name: "Day" (the default, also for unknown names), "Evening", "Night",
// "Overcast"; a declared material of that name tints a day sky with its colour instead.
struct SkyGradient {
    Color zenith, horizon, ground;
};
SkyGradient SkyFor(const std::string& skybox);

// What the renderer adds to the plain lit shapes (both on by default).
struct SceneLook {
    bool fog = true;
    bool blobShadows = true;
};

// Distance fog along the view depth, in metres: none before `start`, the horizon colour at `end`.
struct FogRange {
    float start, end;
};
FogRange FogFor(float cameraFar);

// Whole window pixels, from the bottom-left corner.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    bool Init(std::string* why);
    void SetLook(SceneLook look);
    // Writes into `out` the drawing that fills the viewport of `width` x `height` pixels; returns
    // how many renderers it drew. `covered`: pixels something opaque will be drawn over afterwards
    // (the UI); nothing of the scene or the sky is shaded there, so they keep the clear colour.
    int Draw(World& world, int width, int height, DrawList& out, const std::vector<PixelRect>& covered = {});
    int ShadowsDrawn() const;   // blob shadows of the last Draw

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bd
