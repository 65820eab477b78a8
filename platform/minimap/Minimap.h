#pragma once
// The minimap's model: the town seen from above, north (+Z) up, centred on the player. The shapes
// are the footprints of the town's static meshes, gathered once, the first time they are asked for
// (the level's content is switched on by then); the player, the car and the guide's target are set
// by the game every frame. Both the window's drawing and the headless driver read this.
#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

// One footprint: a quad (boxes, planes) or a disc (round meshes), in world X/Z.
struct MapShape {
    std::array<Vec2, 4> corners;   // a quad's corners in order round it
    bool round = false;
    Vec2 centre;
    float radius = 0;
    Color color;
    float top = 0;                 // drawn lowest first, so walls cover the floor they stand on
};

class Minimap final : public Component {
public:
    Ref<SceneObject> town;       // the static geometry drawn
    float range = 32;            // metres from the centre to the map's edge
    float size = 230;            // canvas units across, in the top-right corner
    float margin = 16;
    float iconRadius = 10;       // the target's icon, canvas units
    float ceiling = 2.6f;        // footprints starting higher (roofs, lamp heads) are left out
    Color background = Color{0.28f, 0.36f, 0.26f, 0.92f};
    Color markerColor = Color{0.93f, 0.16f, 0.85f, 1};   // the lit marker; no material uses it
    Ref<SceneObject> player;     // the map's centre: the mother, or the car while she drives
    Ref<SceneObject> car;
    Ref<SceneObject> target;     // where the guide points; may be empty

    // The town's footprints, lowest first; gathered on the first call.
    const std::vector<MapShape>& Shapes();
    // World X/Z relative to the centre, in map half-widths (-1..1 inside, +Y north).
    Vec2 ToMap(Vec3 world) const;
    // Where an icon for `world` is drawn, in half-widths from the centre: at the edge, along its
    // direction, when it lies outside (`atEdge`).
    Vec2 IconOffset(Vec3 world, float radius, bool* atEdge = nullptr) const;
    // The map's square on a canvas of `canvasSize`, y up.
    Rect MapRect(Vec2 canvasSize = kReferenceCanvasSize) const;
    // The player's heading in degrees clockwise from north.
    float Heading() const;

private:
    std::vector<MapShape> shapes_;
    bool gathered_ = false;
};

// Where an icon at map offset `offset` (ToMap) is drawn: at the edge, along its direction, when it
// lies outside. `inset` keeps the icon whole inside the square (in half-widths).
Vec2 ClampToMap(Vec2 offset, float inset, bool* atEdge = nullptr);

}  // namespace bd
