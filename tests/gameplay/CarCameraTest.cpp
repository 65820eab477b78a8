// The car's chase camera on the build's own content, in the places that push it down or in: it
// stays above the road by at least its near plane (else the road's top is cut open on screen) and
// never stands inside a solid collider, the car's own body included, on any frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "level/Manager.h"
#include "platform/engine/Camera.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/gameplay/GameplayWorld.h"

namespace bd::test {
namespace {

// How far p is from the shape (0 inside it).
float DistanceTo(const ColliderShape& s, Vec3 p) {
    switch (s.kind) {
        case ShapeKind::Box: {
            Vec3 l = s.rotation.Inverse() * (p - s.center);
            Vec3 out(std::max(std::fabs(l.x) - s.halfExtents.x, 0.0f), std::max(std::fabs(l.y) - s.halfExtents.y, 0.0f),
                     std::max(std::fabs(l.z) - s.halfExtents.z, 0.0f));
            return out.Magnitude();
        }
        case ShapeKind::Sphere: return std::max((p - s.center).Magnitude() - s.radius, 0.0f);
        case ShapeKind::Capsule: {
            Vec3 a, b;
            s.CapsuleSegment(a, b);
            Vec3 ab = b - a;
            float t = Dot(ab, ab) > 1e-8f ? std::clamp(Dot(p - a, ab) / Dot(ab, ab), 0.0f, 1.0f) : 0.0f;
            return std::max((p - (a + ab * t)).Magnitude() - s.radius, 0.0f);
        }
    }
    return 0;
}

struct Worst {
    float aboveGround = 1e9f;   // the camera's height over the walkable top under it
    float nearest = 1e9f;       // its distance to the nearest solid
    std::string nearestTo;
    int insideCar = 0;          // frames inside the car's own body
};

class CarCameraTest : public GameplayWorld {
protected:
    // Boards the family car in the garage of the first level, as a player does.
    void Board() {
        Open(0);
        ASSERT_TRUE(Press("Canvas/Objectives/OK"));
        SceneObject& zone = Obj("Levels/Level0/CarZone");
        Obj("Mother").SetPosition(zone.Position() - Vec3(0, zone.Position().y - 0.25f, 0));
        Frames(10);
        ASSERT_TRUE(Press("Canvas/DriveCar"));
        Frames(1);
        ASSERT_TRUE(Obj("FamilyCar").ActiveSelf());
    }

    // Runs `frames` frames, `each` before every one, and looks at the camera after every one.
    void Watch(int frames, Worst& w, const std::function<void()>& each = {}) {
        Camera& cam = Get<Camera>("CarCam");
        SceneObject& car = Obj("FamilyCar");
        for (int i = 0; i < frames; ++i) {
            if (each) each();
            Frames(1);
            Vec3 p = cam.Object().Position();
            for (const ColliderShape& s : CollectStaticShapes(world)) {
                float d = DistanceTo(s, p);
                if (d < w.nearest) w.nearest = d, w.nearestTo = s.collider ? s.collider->Object().Path() : "?";
                if (s.walkable && s.kind == ShapeKind::Box) {
                    // Over its top face (a road, a floor, a slope): how high over it, square to it.
                    Vec3 l = s.rotation.Inverse() * (p - s.center);
                    if (std::fabs(l.x) < s.halfExtents.x && std::fabs(l.z) < s.halfExtents.z && l.y - s.halfExtents.y < 3)
                        w.aboveGround = std::min(w.aboveGround, l.y - s.halfExtents.y);
                }
            }
            if (DistanceTo(car.GetComponent<BoxCollider>()->WorldShape(), p) <= 0) ++w.insideCar;
        }
    }

    VehicleController* car = nullptr;
    double turnAt = 0;   // game time the drive out of the garage turns onto the street
};

// Catches a chase camera pulled in so close to a wall, the road or a ceiling that its near plane
// cuts into them, one that sinks under the road when the car is tilted or nosed down, and one that
// ends up inside the car's body.
TEST_F(CarCameraTest, StaysAboveTheRoadAndOutOfEverySolid) {
    struct Case {
        const char* what;
        std::function<void()> set;    // puts the car (and what it meets) in place
        std::function<void()> each;   // before every frame
    } cases[] = {
        {"just boarded in the garage, under its roof", [] {}, {}},
        {"reversing into the garage's back wall",
         [this] {
             Obj("FamilyCar").SetEulerAngles({0, 0, 0});   // facing out of the garage
             world.GetInput().Press(Key::S);
         },
         {}},
        {"nosed down a steep drive, the slope rising behind it",
         [this] {
             World::BuildScope scope(world);
             SceneObject& slope = world.CreateObject("Steep drive");
             slope.SetPosition({40, 2.0f, 20});
             slope.SetEulerAngles({28, 0, 0});   // its top falls towards +z, the way the car faces
             auto& box = slope.AddComponent<BoxCollider>();
             box.size = {8, 0.4f, 24};
             box.walkable = true;
             car->SetEnabled(false);
             SceneObject& body = Obj("FamilyCar");
             body.SetPosition(slope.Position() + slope.Up() * 0.2f);
             body.SetRotation(slope.Rotation());
             ASSERT_LT(body.Forward().y, -0.4f) << "nose down";
             ASSERT_GT((slope.Position() - slope.Forward() * 7.5f).y, body.Position().y + 3) << "rising behind it";
         },
         {}},
        {"tilted on the kerb of Main Street",
         [this] {
             car->SetEnabled(false);
             Obj("FamilyCar").SetPosition({30, 0.2f, 12.6f});
             Obj("FamilyCar").SetEulerAngles({0, 90, 18});
         },
         {}},
        {"under a low deck over Main Street",
         [this] {
             World::BuildScope scope(world);
             SceneObject& deck = world.CreateObject("Low deck");
             deck.SetPosition({20, 2.5f, 8});
             deck.AddComponent<BoxCollider>().size = {30, 0.3f, 10};
             car->SetEnabled(false);
             Obj("FamilyCar").SetPosition({20, 0.2f, 8});
             Obj("FamilyCar").SetEulerAngles({0, 90, 0});
         },
         {}},
        {"driving out of the garage and turning onto the street",
         [this] { Obj("FamilyCar").SetEulerAngles({0, 0, 0}); },
         [this] {
             world.GetInput().Press(Key::W);
             if (world.GameTime() > turnAt) world.GetInput().Press(Key::D);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board();
        car = &Get<VehicleController>("FamilyCar");
        turnAt = world.GameTime() + 2.0;
        c.set();
        Worst w;
        Watch(240, w, c.each);
        float near = Get<Camera>("CarCam").near;
        std::printf("[ camera   ] %s: lowest %.3f m over the ground, nearest %.3f m to %s\n", c.what, w.aboveGround, w.nearest, w.nearestTo.c_str());
        EXPECT_GE(w.aboveGround, near) << "the camera sank to " << w.aboveGround << " m over the road";
        EXPECT_GE(w.nearest, near) << "the camera came " << w.nearest << " m near " << w.nearestTo;
        EXPECT_EQ(w.insideCar, 0) << "frames inside the car";
        for (Key k : {Key::W, Key::S, Key::D}) world.GetInput().Release(k);
    }
}

}  // namespace
}  // namespace bd::test
