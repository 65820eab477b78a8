// Holes in the gameplay content that wrote error lines: the car's light panel for every vehicle of
// the selection, and removing the mother's gift when the scene gives her none.
#include "avatar/CharacterMovement.h"
#include "avatar/LightsManager.h"
#include "tests/gameplay/GameplayWorld.h"

namespace bd::test {
namespace {

class ContentHoles : public GameplayWorld {};

TEST_F(ContentHoles, EveryVehicleOfTheSelectionHasItsLightSet) {
    for (int truck : {1, 2, 3}) {
        SCOPED_TRACE("SelectedTruck " + std::to_string(truck));
        world.Settings().SetInt("SelectedTruck", truck);
        Open(0);
        Obj("FamilyCar").SetActive(true);   // the panel picks its set on its first frame, in the car
        Frames(2);
        LightsManager& lights = Get<LightsManager>("FamilyCar/CarCanvas/CarUI");
        EXPECT_EQ(lights.headLight.Get(), &Obj("FamilyCar/Head lights"));
        EXPECT_EQ(lights.leftIndicator.Get(), &Obj("FamilyCar/Indicator L"));
        EXPECT_EQ(world.ErrorLines(), std::vector<std::string>{});
    }
}

TEST_F(ContentHoles, RemovingAGiftThatIsNotThereIsQuiet) {
    Open(0);
    CharacterMovement& mother = Get<CharacterMovement>("Mother");
    mother.gift.Reset();
    world.Guard(&mother, "DestroyGift", [&] { mother.DestroyGift(); });
    Frames(1);
    EXPECT_EQ(world.ErrorLines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace bd::test
