// The family car of the real gameplay scene is not the mother: driven through a task marker, a box
// place, a drive zone or a wake-up zone on its own it changes nothing. The mother riding in it (her
// seat in the car, tagged as she is) is what those zones see, so with her aboard each reacts as it
// does to her on foot.
#include <functional>

#include "avatar/CheckpointCube.h"
#include "avatar/DriveCube.h"
#include "avatar/Intertact_time.h"
#include "avatar/wakeupkidsbutton.h"
#include "level/Manager.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/gameplay/GameplayWorld.h"

namespace bd::test {
namespace {

// Far from the town, so that only the zones made here are in the car's way.
const Vec3 kZoneAt{400, 30, 400};

struct ZoneCase {
    const char* name;
    const char* tag;
    // Adds the zone's script to `zone`, wired to `button`.
    std::function<void(SceneObject& zone, SceneObject& button)> make;
    // Whether the zone did what it does when the mother enters it.
    std::function<bool(Manager&, SceneObject& zone, SceneObject& button)> reacted;
};

const ZoneCase kZones[] = {
    {"task marker", "Untagged",
     [](SceneObject& z, SceneObject& b) { z.AddComponent<CheckpointCube>().InteractButton = &b; },
     [](Manager& m, SceneObject& z, SceneObject& b) { return m.CurrentTrigger.Get() == &z && b.ActiveSelf(); }},
    {"box place", "_Pick",
     [](SceneObject& z, SceneObject& b) {
         auto& place = z.AddComponent<Intertact_time>();
         place.btn = &b;
         place.index = 2;
     },
     [](Manager& m, SceneObject&, SceneObject& b) { return m.BoxGrabCount == 2 && b.ActiveSelf(); }},
    {"drive zone", "Untagged", [](SceneObject& z, SceneObject&) { z.AddComponent<DriveCube>(); },
     [](Manager& m, SceneObject&, SceneObject&) { return m.DriveCarbtn->ActiveSelf(); }},
    {"wake-up zone", "Untagged",
     [](SceneObject& z, SceneObject& b) { z.AddComponent<wakeupkidsbutton>().button = &b; },
     [](Manager&, SceneObject&, SceneObject& b) { return b.ActiveSelf(); }},
};

class CarAndMother : public GameplayWorld {};

TEST_F(CarAndMother, OnlyTheMotherInTheCarSetsOffTheZonesThatWaitForHer) {
    Open(0);
    ASSERT_TRUE(Press("Canvas/Objectives/OK"));
    Manager& manager = Get<Manager>("GameManager");
    SceneObject& car = *manager.CarControls;
    EXPECT_NE(car.Tag(), "Player");
    SceneObject& seat = Obj("FamilyCar/Driver");
    EXPECT_EQ(seat.Tag(), "Player");
    car.SetActive(true);
    car.GetComponent<VehicleController>()->SetEnabled(false);   // moved by hand here
    for (bool aboard : {false, true}) {
        for (const ZoneCase& c : kZones) {
            SCOPED_TRACE(std::string(c.name) + (aboard ? ", the mother aboard" : ", the car alone"));
            SceneObject* zone = nullptr;
            SceneObject* button = nullptr;
            {
                World::BuildScope scope(world);
                button = &world.CreateObject(std::string("Button for ") + c.name);
                button->SetActive(false);
                zone = &world.CreateObject(c.name);
                zone->SetTag(c.tag);
                zone->SetPosition(kZoneAt);
                auto& box = zone->AddComponent<BoxCollider>();
                box.size = {3, 3, 3};
                box.isTrigger = true;
                c.make(*zone, *button);
            }
            manager.CurrentTrigger.Reset();
            manager.BoxGrabCount = 0;
            manager.DriveCarbtn->SetActive(false);
            seat.SetActive(aboard);
            const size_t logBefore = world.LogLines().size();
            car.SetPosition(kZoneAt + Vec3(0, -0.5f, -12));
            Frames(3);
            car.SetPosition(kZoneAt + Vec3(0, -0.5f, 0));   // standing in it
            Frames(6);
            EXPECT_EQ(c.reacted(manager, *zone, *button), aboard);
            if (!aboard) {
                EXPECT_FALSE(manager.CurrentTrigger);
                EXPECT_FALSE(button->ActiveSelf());
                EXPECT_FALSE(manager.DriveCarbtn->ActiveSelf());
                EXPECT_EQ(manager.BoxGrabCount, 0);
                EXPECT_EQ(world.LogLines().size(), logBefore);
            }
            car.SetPosition(kZoneAt + Vec3(0, -0.5f, 12));   // and out again
            Frames(3);
            EXPECT_FALSE(button->ActiveSelf());
            world.Destroy(*zone);
            world.Destroy(*button);
            Frames(1);
        }
    }
    EXPECT_EQ(world.ErrorLines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace bd::test
