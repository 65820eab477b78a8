// The car's light panel, the bike control hub and the bicycle models and wheels.
#include <gtest/gtest.h>

#include "avatar/CycleWheelMovement.h"
#include "avatar/LightsManager.h"
#include "avatar/controlHub.h"
#include "frontend/SoundManager.h"
#include "level/GameConstant.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SettingsStore.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/avatar/AvatarFixture.h"

namespace bd::test {
namespace {

// Two vehicles' light sets and the six panel buttons; the button sound counted on its source.
class LightsTest : public AvatarFixture {
protected:
    AudioSource* clicks = nullptr;
    LightsManager* lights = nullptr;
    SceneObject* set[2][3] = {};   // [vehicle][head, left, right]

    // Sets up the sound but no lights: a test calls Build itself, after storing whatever settings
    // the lights should start from.
    void SetUp() override {
        AvatarFixture::SetUp();
        SceneObject& sound = world.CreateObject("Sound");
        clicks = &sound.AddComponent<AudioSource>();
        auto& sm = sound.AddComponent<SoundManager>();
        sm.button = "Click";
        sm.soundSource = clicks;
    }
    // Each call makes a new panel with new light objects and points lights and set at them. Those
    // of an earlier call stay in the world but are no longer looked at.
    void Build() {
        World::BuildScope scope(world);
        SceneObject& panel = world.CreateObject("Lights Panel");
        lights = &panel.AddComponent<LightsManager>();
        const char* kinds[] = {"Head", "Left", "Right"};
        for (int v = 0; v < 2; ++v)
            for (int k = 0; k < 3; ++k) set[v][k] = &world.CreateObject(std::string(kinds[k]) + std::to_string(v));
        for (int v = 0; v < 2; ++v) {
            // Both vehicles go in by ascending index, so set[v] and entry v of each list are the
            // same object. The tests rely on this when they expect a certain set to be chosen.
            lights->headLights.push_back(set[v][0]);
            lights->leftIndicators.push_back(set[v][1]);
            lights->rightIndicators.push_back(set[v][2]);
        }
        // Pointers to the component's own fields, so that the loop below fills the fields
        // themselves and not copies.
        Ref<SceneObject>* buttons[] = {&lights->headLightOnUI, &lights->headLightOffUI, &lights->leftIndicatorOnUI,
                                       &lights->leftIndicatorOffUI, &lights->rightIndicatorOnUI, &lights->rightIndicatorOffUI};
        for (Ref<SceneObject>* b : buttons) *b = &world.CreateObject("Button", &panel);
    }
};

TEST_F(LightsTest, EveryLightStartsOffWithItsOnButtonShownAndThreeClicks) {
    Build();
    Frames(1);
    // Switching off the head light and the two indicators in the first frame plays the button
    // sound once for each.
    EXPECT_EQ(clicks->playCount, 3);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(set[0][k]->ActiveSelf());
    EXPECT_TRUE(lights->headLightOnUI->ActiveSelf());
    EXPECT_FALSE(lights->headLightOffUI->ActiveSelf());
    EXPECT_TRUE(lights->leftIndicatorOnUI->ActiveSelf());
    EXPECT_FALSE(lights->rightIndicatorOffUI->ActiveSelf());
}

TEST_F(LightsTest, TheSelectedTruckPicksTheLightSetAndAMissingKeyPicksTheFirst) {
    // The stored number counts from 1 while the sets count from 0: 2 picks set 1, 1 picks set 0,
    // and a missing key also ends at set 0.
    struct Case {
        int selected;   // 0: no key stored
        int set;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        // A stored value stays for the following cases, so the case without a key has to come
        // first.
        if (c.selected) world.Settings().SetInt("SelectedTruck", c.selected);
        Build();
        Frames(1);
        // The first frame switches the chosen set off and leaves the other vehicle's lights alone.
        for (int k = 0; k < 3; ++k) {
            EXPECT_FALSE(set[c.set][k]->ActiveSelf());
            EXPECT_TRUE(set[1 - c.set][k]->ActiveSelf());
        }
        lights->headLightOnFunction();
        EXPECT_TRUE(set[c.set][0]->ActiveSelf());
        EXPECT_TRUE(lights->headLightOffUI->ActiveSelf());
        EXPECT_FALSE(lights->headLightOnUI->ActiveSelf());
    }
}

TEST_F(LightsTest, TheIndicatorsAreNeverBothOnAndEachSwitchClicksTwice) {
    Build();
    Frames(1);
    lights->rightIndicatorOnFunction();
    // The right indicator must really be on here, otherwise finding it off later would say nothing
    // about the left one switching it off.
    ASSERT_TRUE(lights->rightIndicator->ActiveSelf());
    int before = clicks->playCount;
    lights->leftIndicatorOnFunction();
    // One call gives two clicks, as turning the left on also runs the switching off of the right.
    EXPECT_EQ(clicks->playCount, before + 2);
    EXPECT_TRUE(lights->leftIndicator->ActiveSelf());
    EXPECT_FALSE(lights->rightIndicator->ActiveSelf());
    // An "On" button is the one that turns the light on, so it shows while the light is off; the
    // "Off" button shows while it is lit.
    EXPECT_TRUE(lights->rightIndicatorOnUI->ActiveSelf());
    EXPECT_FALSE(lights->rightIndicatorOffUI->ActiveSelf());
    EXPECT_TRUE(lights->leftIndicatorOffUI->ActiveSelf());
    EXPECT_FALSE(lights->leftIndicatorOnUI->ActiveSelf());

    // Repeats the change in the other direction, since each indicator has to switch off its
    // opposite.
    lights->rightIndicatorOnFunction();
    EXPECT_FALSE(lights->leftIndicator->ActiveSelf());
    EXPECT_TRUE(lights->rightIndicator->ActiveSelf());
}

TEST_F(AvatarFixture, TheHubReverseButtonLogsItsFlagAndThrottleClearsReverse) {
    SceneObject& scenario = world.CreateObject("gameScenario");
    auto& hub = scenario.AddComponent<controlHub>();
    hub.reverse = true;   // a scene value; the first frame clears it
    Frames(1);
    EXPECT_FALSE(hub.reverse);

    // Pressing twice without a release shows that the button sets its flag instead of toggling it:
    // the log says True both times and the rear brake stays on.
    for (int press = 0; press < 2; ++press) {
        hub.reverseButtonClicked();
        EXPECT_EQ(world.LogLines().back(), "Reverse ButtonTrue");
        EXPECT_TRUE(hub.rearBrakeOn);
    }
    // The release undoes both effects of the press, the reverse flag and the rear brake.
    hub.reverseButtonClickedUp();
    EXPECT_FALSE(hub.reverse);
    EXPECT_FALSE(hub.rearBrakeOn);

    // Reverse passes its value on with its sign, to the drive value and the mass shift alike, and
    // raises the flag. Accelerate then lowers the flag again without a button release.
    hub.Reverse(-0.5f);
    EXPECT_TRUE(hub.reverse);
    EXPECT_FLOAT_EQ(hub.Vertical, -0.5f);
    EXPECT_FLOAT_EQ(hub.VerticalMassShift, -0.5f);
    hub.Accelerate(1);
    EXPECT_FALSE(hub.reverse);
    EXPECT_FLOAT_EQ(hub.Vertical, 1);
    hub.RightLeftMove(-1);
    EXPECT_FLOAT_EQ(hub.Horizontal, -1);
    EXPECT_FLOAT_EQ(hub.HorizontalMassShift, -1);
}

TEST_F(AvatarFixture, TheHubDrivesItsBikeWithTheLastValuesWritten) {
    SceneObject& bike = world.CreateObject("Bike");
    // The box is 1 high with its centre at 0.6, so the bike starts with its underside 0.1 above
    // height 0.
    bike.SetPosition({0, 0.6f, 0});
    bike.AddComponent<BoxCollider>().size = {0.6f, 1, 1.8f};
    auto& vc = bike.AddComponent<VehicleController>();
    // Keyboard reading is turned off so that the values in vc.input come from the hub.
    vc.useKeyboard = false;
    auto& hub = world.CreateObject("gameScenario").AddComponent<controlHub>();
    hub.vehicle = &vc;
    // Written before the first frame on purpose: that frame clears the reverse flag, but throttle
    // and steering must come through it.
    hub.Accelerate(0.7f);
    hub.RightLeftMove(-0.5f);
    Frames(2);
    EXPECT_FLOAT_EQ(vc.input.throttle, 0.7f);
    EXPECT_FLOAT_EQ(vc.input.steer, -0.5f);
    EXPECT_FALSE(vc.input.reverse);
    EXPECT_EQ(vc.input.brake, 0);
    hub.reverseButtonClicked();
    Frames(1);
    EXPECT_TRUE(vc.input.reverse);
    // The hub's rear brake is a flag while the vehicle takes a number, so pressed arrives as 1 and
    // released as 0.
    EXPECT_EQ(vc.input.brake, 1);
    EXPECT_FLOAT_EQ(vc.input.throttle, 0.7f);   // held until a control writes again
}

class CycleTest : public AvatarFixture {
protected:
    // currentBike is static and outlives the world, so it is put back to 1 to keep a test's choice
    // from reaching the next one.
    void TearDown() override {
        GameConstant::currentBike = 1;
        AvatarFixture::TearDown();
    }
    // A bicycle model: frame, steer, handle and a wheel below the frame, each with a mesh renderer.
    SceneObject& Model(const std::string& name) {
        SceneObject& m = world.CreateObject(name);
        m.AddComponent<MeshRenderer>();
        for (const char* part : {"steer", "cycleHandle", "Frame"}) world.CreateObject(part, &m).AddComponent<MeshRenderer>();
        // Child 2 is "Frame", the third name in the list above, so the wheel sits two levels below
        // the model. Reordering the names would hang it on another part.
        SceneObject& wheel = world.CreateObject("Wheel", &m.GetChild(2));
        wheel.AddComponent<MeshRenderer>();
        wheel.SetActive(false);   // hidden parts are switched as well
        return m;
    }
    // Reads the renderer's switch, not the object's active flag, so it also works for the inactive
    // wheel. The object must have a MeshRenderer.
    static bool Shown(SceneObject& o) { return o.GetComponent<MeshRenderer>()->Enabled(); }
};

TEST_F(CycleTest, TheSelectedBikeIsTheOnlyModelShownAndItsHandleStaysHidden) {
    GameConstant::currentBike = 1;
    SceneObject* bikes[] = {&Model("Bike0"), &Model("Bike1"), &Model("Bike2")};
    // Bike 0's steer is switched off beforehand while the other two stay on, so a component that
    // touched steer in either direction would be caught.
    bikes[0]->FindChild("steer")->GetComponent<MeshRenderer>()->SetEnabled(false);
    SceneObject& cycle = world.CreateObject("Cycle");
    auto& c = cycle.AddComponent<CycleWheelMovement>();
    for (SceneObject* b : bikes) c.bikes.push_back(b);
    for (const char* w : {"WheelFront", "WheelBack", "cycleWheelFront", "cycleWheelBack"}) world.CreateObject(w);
    c.WheelFront = world.Find("WheelFront");
    c.WheelBack = world.Find("WheelBack");
    c.cycleWheelFront = world.Find("cycleWheelFront");
    c.cycleWheelBack = world.Find("cycleWheelBack");
    // Front and back get different angles, 30 and 60, so that visible wheels copying the wrong
    // source would fail.
    c.WheelFront->SetEulerAngles({30, 10, 0});
    c.WheelBack->SetEulerAngles({60, 10, 0});
    Frames(1);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        SceneObject& b = *bikes[i];
        EXPECT_EQ(Shown(b), i == 1);
        EXPECT_EQ(Shown(*b.FindChild("Frame")), i == 1);
        EXPECT_EQ(Shown(*b.FindChild("Frame/Wheel")), i == 1);
        // The handle is hidden on the selected model too, unlike its frame and wheel.
        EXPECT_FALSE(Shown(*b.FindChild("cycleHandle")));
        EXPECT_EQ(Shown(*b.FindChild("steer")), i != 0);   // left as it was
    }
    // Compares the angle between the two rotations, because the same turn can be written as
    // different Euler angles.
    EXPECT_NEAR(Quat::Angle(c.cycleWheelFront->Rotation(), c.WheelFront->Rotation()), 0, 0.05f);
    EXPECT_NEAR(Quat::Angle(c.cycleWheelBack->Rotation(), c.WheelBack->Rotation()), 0, 0.05f);
}

}  // namespace
}  // namespace bd::test
