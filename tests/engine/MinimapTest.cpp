// The minimap's model: footprints of the town's meshes in world X/Z (turned and scaled with their
// objects, roofs left out, lowest first), map offsets round the player, north up, and icons that
// stay inside the square at its edge.
#include <gtest/gtest.h>

#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/minimap/Minimap.h"

namespace bd {
namespace {

SceneObject& Mesh(World& w, SceneObject& parent, const char* name, const char* mesh, Vec3 at, Vec3 euler, Vec3 scale) {
    SceneObject& o = w.CreateObject(name, &parent);
    o.SetPosition(at);
    o.SetEulerAngles(euler);
    o.SetLocalScale(scale);
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.color = Color{0.5f, 0.5f, 0.5f, 1};
    return o;
}

TEST(Minimap, FootprintsFollowTheirObjectsLeaveOutRoofsAndDrawLowestFirst) {
    World w;
    SceneObject& town = w.CreateObject("Town");
    // The tops decide the order: the road reaches 0.1 + 0.1 = 0.2 and the wall 1.5 + 1.5 = 3. The
    // roof's underside is at 3.2 - 0.15 = 3.05.
    Mesh(w, town, "Wall", "box", {10, 1.5f, 5}, {0, 90, 0}, {4, 3, 0.2f});     // tall, turned a quarter
    Mesh(w, town, "Road", "box", {0, 0.1f, 0}, {0, 0, 0}, {6, 0.2f, 50});
    Mesh(w, town, "Roof", "box", {10, 3.2f, 5}, {0, 0, 0}, {8, 0.3f, 8});        // starts above head height
    Mesh(w, town, "Tree", "cylinder", {-4, 1, 3}, {0, 0, 0}, {0.6f, 1, 0.6f});
    auto& map = w.CreateObject("Map").AddComponent<Minimap>();
    map.town = &town;
    const auto& shapes = map.Shapes();
    // An assert, since the checks below index three shapes.
    ASSERT_EQ(shapes.size(), 3u) << "the roof is left out";
    EXPECT_NEAR(shapes[0].top, 0.2f, 1e-4) << "the road first";
    EXPECT_TRUE(shapes[1].round) << "then the tree trunk";
    // The radius is half the x and z scale of 0.6.
    EXPECT_NEAR(shapes[1].radius, 0.3f, 1e-4);
    // The wall, turned 90 degrees: 4 m along Z, 0.2 m along X.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    // The corners are map points, so their y holds world Z.
    for (Vec2 c : shapes[2].corners) minX = std::min(minX, c.x), maxX = std::max(maxX, c.x), minZ = std::min(minZ, c.y), maxZ = std::max(maxZ, c.y);
    EXPECT_NEAR(maxX - minX, 0.2f, 1e-3);
    EXPECT_NEAR(maxZ - minZ, 4.0f, 1e-3);
    EXPECT_NEAR((minZ + maxZ) / 2, 5.0f, 1e-3);
}

TEST(Minimap, OffsetsAreRoundThePlayerNorthUpAndIconsStayOnTheSquare) {
    World w;
    auto& map = w.CreateObject("Map").AddComponent<Minimap>();
    SceneObject& player = w.CreateObject("Player");
    player.SetPosition({100, 0, 100});
    player.SetEulerAngles({0, 90, 0});
    map.player = &player;
    // The range is the world distance from the centre to an edge, so 10 m north reads as 10 / 20 =
    // 0.5. The player's height and heading must not affect it.
    map.range = 20;
    EXPECT_NEAR(map.Heading(), 90, 1e-3) << "facing east";
    Vec2 north = map.ToMap({100, 5, 110});
    EXPECT_NEAR(north.x, 0, 1e-5);
    EXPECT_NEAR(north.y, 0.5f, 1e-5);
    struct Case {
        Vec3 at;
        bool edge;
        Vec2 icon;
    };
    // In units of half the map's side, the furthest an icon's centre may go, leaving 1.3 icon
    // radii to the edge.
    const float inside = 1 - map.iconRadius * 1.3f / (map.size / 2);
    // The point (40, 40) is at -3 on both axes. Each axis is clamped by itself, so the icon sits
    // in the corner.
    for (const Case& c : {Case{{110, 0, 90}, false, {0.5f, -0.5f}}, Case{{160, 0, 100}, true, {inside, 0}},
                          Case{{40, 0, 40}, true, {-inside, -inside}}, Case{{100, 0, 130}, true, {0, inside}}}) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.z));
        // Starts as the wrong answer, so the check fails if IconOffset doesn't write it.
        bool atEdge = !c.edge;
        Vec2 icon = map.IconOffset(c.at, map.iconRadius, &atEdge);
        EXPECT_EQ(atEdge, c.edge);
        EXPECT_NEAR(icon.x, c.icon.x, 1e-4);
        EXPECT_NEAR(icon.y, c.icon.y, 1e-4);
    }
    Rect r = map.MapRect({1280, 720});
    // The map's far corner keeps the same margin from the screen on both axes.
    EXPECT_FLOAT_EQ(r.x + r.width, 1280 - map.margin);
    EXPECT_FLOAT_EQ(r.y + r.height, 720 - map.margin);
}

}  // namespace
}  // namespace bd
