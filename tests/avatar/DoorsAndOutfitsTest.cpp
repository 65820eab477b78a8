// Doors that open for the mother, the changing spot and the shop's outfit on a character model.
#include <gtest/gtest.h>

#include <optional>

#include "avatar/OpenDoor.h"
#include "avatar/change_clothes.h"
#include "avatar/changeclothes.h"
#include "avatar/dorropn.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SettingsStore.h"
#include "tests/avatar/AvatarFixture.h"

namespace bd::test {
namespace {

// Walks characters in and out of trigger zones in a small world and checks what door and outfit
// components leave behind. Each test hangs a component on a zone or a model, lets the world run a
// frame or more, and then reads animator states, materials, active flags and log lines. The "mom"
// setting decides which top is worn, so it is stored before the components that read it are built.
// The last two tests follow a timed show-and-hide sequence on the model instead of a walk.
class DoorTest : public AvatarFixture {
protected:
    // One leaf carries the state names of both door kinds, so the dorropn and the OpenDoor tests
    // can share it.
    Animator& Leaf(const std::string& name) {
        Animator& a = world.CreateObject(name).AddComponent<Animator>();
        a.states = {"Closed", "dooropnl", "dooropenr", "doorclosel", "doorcloser", "OpenfromInside", "OpenfromOutside"};
        return a;
    }
};

TEST_F(DoorTest, ASelfClosingDoorOpensAndClosesEachTimeSheComesAndGoes) {
    Animator& left = Leaf("Left");
    Animator& right = Leaf("Right");
    Zone<dorropn>("Door Front", {0, 0, 0}, [&](dorropn& d) {
        d.left = &left;
        d.right = &right;
    });
    CharacterController& mother = Walker("Mother", {0, 0, -6});
    CharacterController& car = Walker("Car", {0, 0, 6}, "Vehicles");
    Frames(2);
    // The car goes in and out before the mother does, while the log is still empty and nothing has
    // been played, so any reaction to its "Vehicles" tag would show.
    WalkTo(car, {0, 0, 0});
    WalkTo(car, {0, 0, 6});
    EXPECT_EQ(left.playCount, 0);
    EXPECT_TRUE(world.LogLines().empty());

    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        WalkTo(mother, {0, 0, 0});
        EXPECT_EQ(world.LogLines().back(), "enter");
        EXPECT_EQ(left.state, "dooropnl");
        EXPECT_EQ(right.state, "dooropenr");
        WalkTo(mother, {0, 0, -6});   // before any open animation could end
        EXPECT_EQ(left.state, "doorclosel");
        EXPECT_EQ(right.state, "doorcloser");
        // One opening and one closing per visit: 2 plays after the first visit and 4 after the
        // second. A clip restarted while she stands in the zone would raise the count.
        EXPECT_EQ(left.playCount, 2 * visit);
    }
}

TEST_F(DoorTest, AOneTimeDoorOpensFromEitherSideWithThatSidesAnimationAndNeverAgain) {
    struct Case {
        bool enterInside;   // the mother comes at the door from the inside volume
        const char* state;
    } cases[] = {{true, "OpenfromInside"}, {false, "OpenfromOutside"}};
    // Doors and walkers of the first case stay in the world, so the second case is built 10 units
    // further along x, out of their reach.
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Animator& one = Leaf("Door1");
        Animator& two = Leaf("Door2");
        SceneObject* sides[2];
        for (int i = 0; i < 2; ++i) {
            bool inside = i == 0;
            sides[i] = &Zone<OpenDoor>(inside ? "Inside" : "Outside", {x, 0, inside ? -1.5f : 1.5f}, [&](OpenDoor& d) {
                d.Door1_Anim = &one;
                d.Door2_Anim = &two;
                d.openFromInside = inside;
            }).Object();
        }
        // Each side needs the other's object, so the links can be set only once the loop has built
        // both.
        sides[0]->GetComponent<OpenDoor>()->other_door = sides[1];
        sides[1]->GetComponent<OpenDoor>()->other_door = sides[0];
        CharacterController& mother = Walker("Mother", {x, 0, c.enterInside ? -6.0f : 6.0f});
        Frames(2);
        WalkTo(mother, {x, 0, c.enterInside ? -1.5f : 1.5f});
        EXPECT_EQ(one.state, c.state);
        EXPECT_EQ(two.state, c.state);
        // Entering one side switches off both volumes. That is why her walk through to the far
        // side cannot start the opposite animation, and the play count below stays at 1.
        EXPECT_FALSE(sides[0]->ActiveSelf());
        EXPECT_FALSE(sides[1]->ActiveSelf());
        WalkTo(mother, {x, 0, c.enterInside ? 1.5f : -1.5f});   // through to the other side
        EXPECT_EQ(one.playCount, 1);
        x += 10;
    }
}

// The mother as the outfit scripts see her: child 0 wears the top, child 1 the lower body.
class OutfitTest : public AvatarFixture {
protected:
    SceneObject* mother = nullptr;
    SkinnedMeshRenderer* topRenderer = nullptr;
    SkinnedMeshRenderer* bottomRenderer = nullptr;
    void SetUp() override {
        AvatarFixture::SetUp();
        mother = &Walker("Mother", {0, 0, -6}).Object();
        // Creation order matters: the top must be added before the lower body to get the lower
        // child index.
        topRenderer = &world.CreateObject("Top", mother).AddComponent<SkinnedMeshRenderer>();
        topRenderer->material = "Shirt";
        bottomRenderer = &world.CreateObject("Bottom", mother).AddComponent<SkinnedMeshRenderer>();
    }
    // An empty value leaves the key unwritten, which is a different case from storing 0.
    void Mom(std::optional<int> value) {
        if (value) world.Settings().SetInt("mom", *value);
    }
};

// One stored setting is read by two components with different fallbacks. With the key missing or 0
// the changing spot puts on RedTop while the model keeps its Shirt; with 1 both use BlueTop.
struct OutfitCase {
    const char* name;
    std::optional<int> mom;
    const char* spotTop;    // what the changing spot puts on
    const char* modelTop;   // what change_clothes leaves on a model wearing "Shirt"
};
// GoogleTest calls this to name the parameter in its messages; without it the struct would be
// printed as raw bytes.
void PrintTo(const OutfitCase& c, std::ostream* os) { *os << c.name; }

const OutfitCase kOutfits[] = {
    {"Missing", std::nullopt, "RedTop", "Shirt"},
    {"Red", 0, "RedTop", "Shirt"},
    {"Blue", 1, "BlueTop", "BlueTop"},
};

class OutfitByMomTest : public OutfitTest, public testing::WithParamInterface<OutfitCase> {};

TEST_P(OutfitByMomTest, TheChangingSpotDressesHerASecondAfterSheWalksIn) {
    Mom(GetParam().mom);
    SceneObject& image = Hidden("Changing Image");
    changeclothes& spot = Zone<changeclothes>("Wardrobe", {0, 0, 0}, [&](changeclothes& s) {
        s.top = "RedTop";
        s.bluetop = "BlueTop";
        s.Bottom = "Jeans";
        s.AnimatedImage = &image;
    });
    // One curtain starts hidden and the other shown, so the swap on entering is visible in both
    // flags.
    SceneObject& curtainOpen = Hidden("Curtain Drawn");
    curtainOpen.SetParent(&spot.Object());
    SceneObject& curtain = world.CreateObject("Curtain", &spot.Object());
    Frames(2);
    // The test never sets Player; the spot has to find the mother by itself within the first two
    // frames.
    EXPECT_EQ(spot.Player.Get(), mother);

    WalkTo(*mother->GetComponent<CharacterController>(), {0, 0, 0});
    EXPECT_EQ(world.LogLines().back(), "Mother");
    EXPECT_TRUE(image.ActiveSelf());
    EXPECT_TRUE(curtainOpen.ActiveSelf());
    EXPECT_FALSE(curtain.ActiveSelf());
    // Right after entering, the picture and curtains have changed but the clothes have not. The
    // new top is expected only after the further second below.
    EXPECT_EQ(topRenderer->material, "Shirt");
    Run(1);
    EXPECT_EQ(topRenderer->material, GetParam().spotTop);
    EXPECT_EQ(bottomRenderer->material, "Jeans");
}

TEST_P(OutfitByMomTest, AModelWearsTheShopsTopFromItsFirstFrame) {
    Mom(GetParam().mom);
    SceneObject& model = world.CreateObject("Husband");
    world.CreateObject("Body", &model).AddComponent<SkinnedMeshRenderer>().material = "Shirt";
    // No first object is given, so this model has no timed sequence and only the choice of top is
    // tested.
    model.AddComponent<change_clothes>().bluetop = "BlueTop";
    Frames(1);
    EXPECT_EQ(model.GetChild(0).GetComponent<SkinnedMeshRenderer>()->material, GetParam().modelTop);
}

INSTANTIATE_TEST_SUITE_P(Mom, OutfitByMomTest, testing::ValuesIn(kOutfits),
                         [](const testing::TestParamInfo<OutfitCase>& i) { return std::string(i.param.name); });

TEST_F(OutfitTest, OnlyTheMotherChangesButEveryVisitorIsNamed) {
    // With 1 stored and a blue top set, a change wrongly started by the kid would turn the
    // mother's Shirt into BlueTop.
    world.Settings().SetInt("mom", 1);
    SceneObject& image = Hidden("Changing Image");
    Zone<changeclothes>("Wardrobe", {0, 0, 0}, [&](changeclothes& s) {
        s.bluetop = "BlueTop";
        s.AnimatedImage = &image;
    });
    CharacterController& kid = Walker("Kid", {0, 0, 6}, "Untagged");
    Frames(2);
    WalkTo(kid, {0, 0, 0});
    // Half a second longer than the delay before dressing, so a change that had been started would
    // be done by now.
    Run(1.5f);
    EXPECT_EQ(world.LogLines().back(), "Kid");
    EXPECT_FALSE(image.ActiveSelf());
    EXPECT_EQ(topRenderer->material, "Shirt");
}

TEST_F(AvatarFixture, TheModelsSequenceShowsItsThreeObjectsInTurn) {
    SceneObject& model = world.CreateObject("Kid");
    world.CreateObject("Body", &model).AddComponent<SkinnedMeshRenderer>();
    SceneObject& first = Hidden("First");
    SceneObject& second = Hidden("Second");
    SceneObject& third = Hidden("Third");
    auto& c = model.AddComponent<change_clothes>();
    c.first = &first;
    c.second = &second;
    c.third = &third;
    // Seconds after the first frame -> which of the three is shown.
    struct Sample {
        float at;
        bool first, second, third;
    } samples[] = {{2.9f, 0, 0, 0}, {3.1f, 1, 0, 0}, {4.9f, 1, 0, 0}, {5.1f, 0, 0, 0}, {7.1f, 0, 1, 0},
                   {8.9f, 0, 1, 0}, {9.1f, 0, 0, 0}, {10.9f, 0, 0, 0}, {11.1f, 0, 0, 1}, {30, 0, 0, 1}};
    Frames(1);
    // Sample times count from the end of the first frame, not from the creation of the world.
    double start = world.GameTime();
    // The samples must stay in rising order, since the world only runs forward. They sit 0.1 s
    // either side of the switches: the first object shows from 3 to 5 s, the second from 7 to 9 s,
    // and the third from 11 s on, still there at 30 s.
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        while (world.GameTime() - start < s.at) Frames(1);
        EXPECT_EQ(first.ActiveSelf(), s.first);
        EXPECT_EQ(second.ActiveSelf(), s.second);
        EXPECT_EQ(third.ActiveSelf(), s.third);
    }
}

TEST_F(AvatarFixture, AModelWithoutAFirstObjectHasNoSequence) {
    SceneObject& model = world.CreateObject("Kid");
    world.CreateObject("Body", &model).AddComponent<SkinnedMeshRenderer>();
    SceneObject& second = Hidden("Second");
    model.AddComponent<change_clothes>().second = &second;
    // Twelve seconds runs past 7 s, when the second object would have appeared in a full sequence.
    // The empty error log shows that the unset first object is tolerated.
    Run(12);
    EXPECT_FALSE(second.ActiveSelf());
    EXPECT_TRUE(world.ErrorLines().empty());
}

}  // namespace
}  // namespace bd::test
