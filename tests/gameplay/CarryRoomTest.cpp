// Room to carry: the ways the mother takes with a box or the cart leave her room to pass, on the
// build's own content. The way is the walking mesh's path between the level's own places (what a
// player is led along); at every step of it, the nearest solids on either side of her at the
// heights of her body give the free width, and it has to take her capsule and what she carries
// turned a little off the way, with a margin each side for a player's line. Beside the way, a gap between two pieces of furniture or
// walls is either a join she cannot sink into or as wide as the way must be: a pocket in between
// is where a player steering round a table corner gets pressed in and stops.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/gameplay/GameplayWorld.h"

namespace bd {
namespace {

constexpr float kMargin = 0.15f;       // each side: nobody walks a doorway's exact middle
constexpr float kOffTheWay = 20.0f;    // degrees she may be turned off the way while passing
constexpr float kEndsSkipped = 1.2f;   // metres at each end of a leg: she stands at the place itself
constexpr float kBody = 1.025f, kHalfBody = 0.675f;   // her body above the floor: from her step (0.35) to her head

struct Narrowest {
    float width = 1e9f;
    Vec3 at;
};

// What she carries, in her own frame: half its width, and how far ahead its near and far edges are.
struct Footprint {
    float halfWidth = 0, nearEdge = 0, farEdge = 0;
};

// The width she takes up, capsule of radius r and load together, turned `degrees` off the way.
float WidthNeeded(float r, Footprint f, float degrees) {
    double a = degrees * 3.14159265358979323846 / 180;
    double c = std::cos(a), s = std::sin(a);
    double lo = -r, hi = r;
    for (float x : {-f.halfWidth, f.halfWidth})
        for (float z : {f.nearEdge, f.farEdge}) {
            double across = x * c + z * s;
            lo = std::min(lo, across), hi = std::max(hi, across);
        }
    return static_cast<float>(hi - lo);
}

class CarryRoomTest : public test::GameplayWorld {
protected:
    // The free width at `p`: from the nearest solid beside her to the nearest one on her other side,
    // at the heights of her body (above her step, up to her head). Where the way crosses a doorway
    // these are its two sides, whatever the slant. Rays would slip past a thin wall's end.
    float WidthAt(Vec3 p) {
        struct Near {
            float distance = 1e9f;
            Vec3 towards;
        };
        std::vector<Near> around;
        for (ColliderShape s : solids_) {
            if (s.kind != ShapeKind::Box) {   // a post or a tree: its bounds are near enough
                Bounds b = s.WorldBounds();
                s.center = b.center, s.halfExtents = b.extents, s.rotation = Quat::Identity();
            }
            // Her body's middle height, clamped into the box: its nearest point to her, laid flat.
            Vec3 l = s.rotation.Inverse() * (p + Vec3(0, kBody, 0) - s.center);
            if (std::fabs(l.y) > s.halfExtents.y + kHalfBody) continue;   // wholly under her step or over her head
            Vec3 c(std::clamp(l.x, -s.halfExtents.x, s.halfExtents.x), 0, std::clamp(l.z, -s.halfExtents.z, s.halfExtents.z));
            Vec3 flat = s.rotation * Vec3(c.x - l.x, 0, c.z - l.z);
            flat.y = 0;
            around.push_back({flat.Magnitude(), flat.Magnitude() > 1e-4f ? flat.Normalized() : Vec3()});
        }
        if (around.empty()) return 1e9f;
        const Near& first = *std::min_element(around.begin(), around.end(),
                                              [](const Near& a, const Near& b) { return a.distance < b.distance; });
        float other = 1e9f;
        for (const Near& n : around)
            if (Dot(n.towards, first.towards) < -0.5f) other = std::min(other, n.distance);   // within 60 degrees of opposite
        return first.distance + other;
    }

    Narrowest AlongPath(Vec3 from, Vec3 to, std::vector<Vec3>* way = nullptr) {
        const NavMesh* mesh = NavSystem::Of(world).Mesh();
        EXPECT_NE(mesh, nullptr);
        Narrowest n;
        if (!mesh) return n;
        auto a = mesh->NearestPoint(from, {2, 2, 2}), b = mesh->NearestPoint(to, {2, 2, 2});
        EXPECT_TRUE(a && b) << "a place off the walking mesh";
        if (!a || !b) return n;
        NavPath path = mesh->FindPath(*a, *b);
        EXPECT_EQ(path.status, NavPathStatus::Complete) << "no way between the places";
        float total = path.Length(), walked = 0;
        for (size_t i = 1; i < path.corners.size(); ++i) {
            Vec3 s = path.corners[i - 1], e = path.corners[i];
            Vec3 flat(e.x - s.x, 0, e.z - s.z);
            float length = flat.Magnitude();
            if (length < 1e-3f) continue;
            for (float t = 0; t < length; t += 0.1f, walked += 0.1f) {
                if (walked < kEndsSkipped || walked > total - kEndsSkipped) continue;
                Vec3 p = s + (e - s) * (t / length);
                if (way) way->push_back(p);
                float w = WidthAt(p);
                if (w < n.width) n = {w, p};
            }
        }
        return n;
    }

    Vec3 PlaceOf(const std::string& path) {
        SceneObject& o = Obj(path);
        Collider* c = o.GetComponent<Collider>();
        return c ? c->GetBounds().center : o.Position();
    }

    // Gaps between two pieces of the level's static geometry near the way, facing each other, that
    // she can be pressed into but not through: wider than a join, narrower than she needs.
    std::vector<std::string> Pockets(const std::vector<Vec3>& way, float needed, float radius) {
        struct Piece {
            Bounds b;
            std::string name;
            bool near;
        };
        std::vector<Piece> pieces;
        float floor = way.empty() ? 0 : way.front().y;
        for (const ColliderShape& s : CollectStaticShapes(world)) {
            Bounds b = s.WorldBounds();
            if (b.Max().y < floor + 0.35f || b.Min().y > floor + 1.7f) continue;   // under her step or over her head
            if (s.kind == ShapeKind::Box) {
                // Only boxes square to the axes: their bounds are their footprint.
                float area = 4 * s.halfExtents.x * s.halfExtents.z;
                Vec3 size = b.Size();
                float across = size.x * size.z;
                if (std::fabs(across - area) > 0.02f * area + 1e-3f) continue;
            }
            bool close = false;
            for (Vec3 p : way) {
                float dx = std::max({b.Min().x - p.x, 0.0f, p.x - b.Max().x});
                float dz = std::max({b.Min().z - p.z, 0.0f, p.z - b.Max().z});
                if (dx * dx + dz * dz < kNear * kNear) {
                    close = true;
                    break;
                }
            }
            pieces.push_back({b, s.collider ? s.collider->Object().Path() : std::string("?"), close});
        }
        std::vector<std::string> found;
        // A gap something else stands in (a counter between a wall and the fridge, a wall between two rooms).
        auto filled = [&](Bounds gap, size_t i, size_t j) {
            for (size_t k = 0; k < pieces.size(); ++k) {
                const Bounds& c = pieces[k].b;
                if (k == i || k == j) continue;
                float ox = std::min(gap.Max().x, c.Max().x) - std::max(gap.Min().x, c.Min().x);
                float oz = std::min(gap.Max().z, c.Max().z) - std::max(gap.Min().z, c.Min().z);
                if (ox > 0.01f && oz > 0.01f) return true;
            }
            return false;
        };
        // How far her capsule sinks into a gap narrower than she is; through one as wide, all the way.
        auto sinksIn = [&](float gap) {
            return gap >= 2 * radius ? 1e9f : radius - std::sqrt(radius * radius - gap * gap / 4);
        };
        for (size_t i = 0; i < pieces.size(); ++i)
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                if (!pieces[i].near && !pieces[j].near) continue;
                const Bounds &a = pieces[i].b, &b = pieces[j].b;
                float gapX = std::max(a.Min().x - b.Max().x, b.Min().x - a.Max().x);
                float gapZ = std::max(a.Min().z - b.Max().z, b.Min().z - a.Max().z);
                float faceZ = std::min(a.Max().z, b.Max().z) - std::max(a.Min().z, b.Min().z);
                float faceX = std::min(a.Max().x, b.Max().x) - std::max(a.Min().x, b.Min().x);
                float gap = -1;
                Bounds between;   // the gap's own footprint
                if (faceZ >= kFacing && gapX > 0) {
                    gap = gapX;
                    float x0 = std::min(a.Max().x, b.Max().x), z0 = std::max(a.Min().z, b.Min().z);
                    float x1 = std::max(a.Min().x, b.Min().x), z1 = std::min(a.Max().z, b.Max().z);
                    between = {{(x0 + x1) / 2, 0, (z0 + z1) / 2}, {gap / 2, 0, faceZ / 2}};
                } else if (faceX >= kFacing && gapZ > 0) {
                    gap = gapZ;
                    float x0 = std::max(a.Min().x, b.Min().x), z0 = std::min(a.Max().z, b.Max().z);
                    float x1 = std::min(a.Max().x, b.Max().x), z1 = std::max(a.Min().z, b.Min().z);
                    between = {{(x0 + x1) / 2, 0, (z0 + z1) / 2}, {faceX / 2, 0, gap / 2}};
                }
                if (gap > 0 && gap < needed && sinksIn(gap) > kJoin && !filled(between, i, j)) {
                    char line[200];
                    std::snprintf(line, sizeof line, " (%.2f m, she is %.2f m wide)", gap, 2 * radius);
                    found.push_back(pieces[i].name + " and " + pieces[j].name + line);
                }
            }
        return found;
    }

    std::vector<ColliderShape> solids_;   // the level's static geometry, taken once the level is open
    static constexpr float kNear = 3;       // metres from the way: what she may brush past or turn into
    static constexpr float kFacing = 0.15f; // faces overlapping this much make a gap (a wall's end is 0.2)
    static constexpr float kJoin = 0.02f;   // a gap she sinks less deep into is a join
};

struct Route {
    const char* what;
    int level;              // counted from 0
    const char* load;       // under "Mother": what she carries
    std::vector<const char*> places;   // in the order she carries it between them
    std::vector<const char*> standing; // switched on by earlier steps, there by the time she carries
};

// Catches a doorway, a table, a parked car or a shelf that leaves the mother carrying a box or
// pushing the cart too little room on the way a level leads her: she wedges there.
TEST_F(CarryRoomTest, TheWaysSheCarriesOnAreWideEnough) {
    const Route routes[] = {
        {"boxes from the garage to the bedroom", 2, "Box",
         {"Levels/Level2/Boxes/Pick0", "Levels/Level2/Boxes/Drop0", "Levels/Level2/Boxes/Pick1",
          "Levels/Level2/Boxes/Drop1", "Levels/Level2/Boxes/Pick2", "Levels/Level2/Boxes/Drop2"},
         {"Levels/Level2/GarageCar"}},
        {"the cart from the shelves to the car", 3, "Cart",
         {"Levels/Level3/Markers/M5", "Levels/Level3/Markers/M6", "Levels/Level3/Markers/M7"},
         {"Levels/Level3/MarketCar"}},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.what);
        Open(r.level);
        CharacterController& cc = Get<CharacterController>("Mother");
        // What she carries, from the objects she shows it with (they have no colliders of their own).
        SceneObject& load = Obj(std::string("Mother/") + r.load);
        Footprint f;
        if (std::string(r.load) == "Cart") {
            SceneObject& basket = Obj("Mother/Cart/Basket");
            Vec3 s = basket.LocalScale();
            float z = load.LocalPosition().z + basket.LocalPosition().z;
            f = {s.x / 2, z - s.z / 2, z + s.z / 2};
        } else {
            Vec3 s = load.LocalScale();
            float z = load.LocalPosition().z;
            f = {s.x / 2, z - s.z / 2, z + s.z / 2};
        }
        float needed = 0;
        for (float deg = 0; deg <= kOffTheWay; deg += 1) needed = std::max(needed, WidthNeeded(cc.radius, f, deg));
        needed += 2 * kMargin;
        for (const char* p : r.standing) Obj(p).SetActive(true);
        Frames(1);
        solids_ = CollectStaticShapes(world);
        // Parked cars are bodies, not scenery, but she pushes the cart past them all the same.
        for (VehicleController* v : world.FindObjectsOfType<VehicleController>())
            if (v->Object().ActiveInHierarchy())
                if (auto* body = v->Object().GetComponent<BoxCollider>(); body && body->Enabled()) solids_.push_back(body->WorldShape());
        std::vector<Vec3> way;
        for (size_t i = 1; i < r.places.size(); ++i) {
            SCOPED_TRACE(std::string(r.places[i - 1]) + " to " + r.places[i]);
            Narrowest n = AlongPath(PlaceOf(r.places[i - 1]), PlaceOf(r.places[i]), &way);
            std::printf("[ carry    ] %s, %s to %s: narrowest %.2f m at (%.1f, %.1f), needs %.2f m\n", r.what,
                        r.places[i - 1], r.places[i], n.width, n.at.x, n.at.z, needed);
            EXPECT_GE(n.width, needed) << "narrowest " << n.width << " m at (" << n.at.x << ", " << n.at.z << ")";
        }
        for (const std::string& p : Pockets(way, needed, cc.radius)) ADD_FAILURE() << "a pocket beside the way: " << p;
    }
}

// Catches a controller that sticks to the kitchen table's edges (on the content's own table and
// her own capsule): brushing along its long side she keeps most of her pace, walking at its corner
// she rounds it, and walking square into it she stops at its face, never in it.
TEST_F(CarryRoomTest, SheSlidesAlongTheKitchenTable) {
    Open(5);   // the breakfast level: she walks round the table
    CharacterController& cc = Get<CharacterController>("Mother");
    Bounds table = Get<Collider>("Env/House/Dining table").GetBounds();
    float face = table.Min().z;   // the long side towards the kitchen
    struct Case {
        const char* what;
        float x;          // where she starts along the side, from its middle
        float degrees;    // her heading off the side's direction (90: square into it)
        float onward;     // at least this share of the way she is sent: along the side, or past the corner
    } cases[] = {
        {"brushing along the side", 0, 20, 0.85f},
        {"at a slant into the side", 0, 50, 0.55f},
        {"square at the corner, in line with its end", table.extents.x, 90, 0.5f},
        {"square into the side", 0, 90, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& mother = cc.Object();
        mother.SetPosition({table.center.x + c.x, 0.25f, face - cc.radius - 0.05f});
        Frames(1);
        Vec3 start = mother.Position();
        double a = c.degrees * 3.14159265358979323846 / 180;
        Vec3 step(static_cast<float>(std::cos(a)) * 0.05f, -0.05f, static_cast<float>(std::sin(a)) * 0.05f);
        for (int i = 0; i < 60; ++i) cc.Move(step);
        Vec3 moved = mother.Position() - start;
        Vec3 p = mother.Position();
        float dx = std::max({table.Min().x - p.x, 0.0f, p.x - table.Max().x});
        float dz = std::max({table.Min().z - p.z, 0.0f, p.z - table.Max().z});
        EXPECT_GT(std::sqrt(dx * dx + dz * dz), cc.radius - 0.01f) << "in the table at (" << p.x << ", " << p.z << ")";
        if (c.onward >= 0) {
            EXPECT_GT(c.x > 0 ? moved.z : moved.x, c.onward * 60 * 0.05f) << "stuck at (" << mother.Position().x << ", " << mother.Position().z << ")";
        } else {
            EXPECT_LT(std::fabs(moved.x), 0.05f) << "slid off a face it walked square into";
        }
    }
}

}  // namespace
}  // namespace bd
