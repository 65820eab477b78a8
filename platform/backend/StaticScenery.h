#pragma once
// Which renderers of a world stand still, merged into one vertex list per cell of the ground, so
// that houses, roads, shelves and trees cost a few draw calls instead of one each.
//
// A renderer is taken as scenery when nothing on its object or above it can move or switch it: only
// renderers, static colliders (no rigid body, no character controller), lights, audio sources and
// minimap markers there. Any other component (a script, an animator, a rigid body, a nav agent, a
// vehicle) marks the subtree as moving. A scenery renderer that moves, switches on or off, changes
// its material or is destroyed all the same leaves the scenery for good (its cell is rebuilt once)
// and is drawn as a moving one from then on. Renderers that appear later (a new scene, a copy)
// are sorted the same way the first frame they are seen active.
//
// Most of what sits under a script stands still too (a house under the script that cuts its roof
// away, furniture a level switches on once): an opaque moving renderer with no animator, body, nav
// agent, vehicle or character controller on it or above it joins the scenery once it has been
// drawn unchanged for kSettleFrames frames in a row, and leaves it for good as above.
//
// Knows no GL: the renderer uploads a cell's vertices when it is marked changed. Main thread only.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/backend/Meshes.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Renderer.h"

namespace bd {

class World;
class SceneObject;

// The mesh shape a renderer draws: a skinned model as the built-in shape its mesh names (a capsule
// otherwise), so that outfits put on it show.
MeshKind DrawnKind(const Renderer& r);
// Whether nothing on the renderer's object or above it can move or switch it.
bool IsSceneryRenderer(const Renderer& r);

struct BatchVertex {
    Vec3 position;   // world space
    Vec3 normal;
    Color color;
};

class StaticScenery {
public:
    // Metres on X and Z: small enough that most of a cell's scenery is behind the camera or in view
    // together (its bounds are culled, not its pieces).
    static constexpr float kCellSize = 8;
    static constexpr float kLargePiece = 16;   // half extent in metres beyond which a piece is "large"

    static constexpr float kMidDistance = 10;   // metres from the camera to a cell with coarse small pieces
    static constexpr float kSmallPiece = 0.4f;  // half extent in metres up to which a piece is "small"
    static constexpr float kFarDistance = 70;   // metres from the camera to a cell drawn in less detail
    // Where pieces larger than kLargePiece go (the ground, long roads), whatever their position.
    static constexpr std::pair<int, int> kLargeCell{1 << 30, 1 << 30};
    // Frames a renderer under a script must stay unchanged to be merged: half a second, so that
    // what a script moves or switches every few frames never churns the cells.
    static constexpr int kSettleFrames = 30;

    struct Mesh {
        std::vector<BatchVertex> vertices;   // world space
        std::vector<uint32_t> indices;       // three per triangle
        unsigned vao = 0, vbo = 0, ibo = 0;  // the renderer's
        uint64_t revision = 0;               // the renderer's: its upload's, for the frame's draw list
    };
    struct Cell {
        // The opaque scenery of the cell: finely divided; small round pieces coarsely (a few metres
        // off, an apple is a dozen pixels across); all coarsely.
        Mesh full, mid, far;
        Vec3 min, max;           // its bounds (empty when min > max)
        bool changed = true;     // rebuilt since the renderer last uploaded
    };

    // Once per frame before drawing: drops destroyed renderers, lets go of scenery that changed,
    // takes in new renderers. `moving` gets every active, enabled renderer that is not merged.
    void Update(World& world, std::vector<const Renderer*>& moving);

    std::map<std::pair<int, int>, Cell>& Cells() { return cells_; }
    bool IsMerged(const Renderer& r) const;
    size_t MergedCount() const;

private:
    struct Item {
        RefBase ref;
        const Renderer* renderer;
        uint64_t pose;
        Color color;
    };
    struct Known {
        RefBase ref;
        bool merged = false;
        std::pair<int, int> cell;
        // Not merged yet: whether it may settle, and since when it has been drawn as it is now.
        bool settles = false;
        int still = 0;            // frames in a row unchanged
        uint64_t seen = 0;        // the last Update that saw it
        uint64_t pose = 0;
        Color color;
    };
    void Merge(const Renderer* r, Known& k, std::vector<std::pair<int, int>>& changed);
    void Rebuild(Cell& cell, const std::vector<Item>& items);

    uint64_t frame_ = 0;   // Updates so far

    std::unordered_map<const Renderer*, Known> known_;
    std::map<std::pair<int, int>, std::vector<Item>> items_;   // the merged renderers of each cell
    std::map<std::pair<int, int>, Cell> cells_;
    std::vector<IndexedMesh> meshes_, farMeshes_;               // by MeshKind, built once
};

}  // namespace bd
