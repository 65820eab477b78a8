#pragma once
// Draws the guide overlays of a level: the minimap (the town's footprints around the player, the
// car, the lit markers; the one the guide points at sits on the map's edge when it is farther) and,
// when that marker is off screen, a pointer at the screen's edge with its distance. Scenes without a
// Minimap component get the plain marker dots. Needs a current OpenGL context for its whole life.
#include <memory>
#include <string>

#include "platform/backend/UiLayout.h"

namespace bd {

class DrawList;
class World;
class UiRenderer;

class MinimapRenderer {
public:
    MinimapRenderer();
    ~MinimapRenderer();
    // `cacheTown`: the town's still picture is drawn once into a texture (false: every frame, shape
    // by shape, which tests compare with).
    bool Init(std::string* why, bool cacheTown = true);

    // Before the UI layer: shapes for a window of `width` x `height` pixels showing `scaling`,
    // written into `out`.
    void Draw(World& world, int width, int height, const CanvasScaling& scaling, DrawList& out);
    // Inside the UI renderer's frame: the texts that go with what Draw drew.
    void DrawLabels(UiRenderer& ui);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bd
