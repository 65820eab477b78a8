// The third-person rig (pivot and camera), the bus-route camera switch and the direction arrow.
#include <gtest/gtest.h>

#include "avatar/CameraCollision.h"
#include "avatar/CameraFollowed.h"
#include "avatar/CameraSeeThrough.h"
#include "platform/engine/Renderer.h"
#include "platform/physics/Collider.h"
#include "avatar/arrowLookat.h"
#include "avatar/switchCamera.h"
#include "tests/avatar/AvatarFixture.h"

namespace bd::test {
namespace {

class RigTest : public AvatarFixture {
protected:
    SceneObject* follow = nullptr;
    SceneObject* pivot = nullptr;
    SceneObject* cam = nullptr;
    CameraFollowed* rig = nullptr;
    CameraCollision* dolly = nullptr;

    // The follow point 1.5 up at `feet`, the pivot at `pivotAt` with `euler`, the camera 4 behind it.
    void Build(Vec3 pivotAt, Vec3 euler = {}) {
        World::BuildScope scope(world);
        follow = &world.CreateObject("Head");
        follow->SetTag("camerafollow");
        follow->SetPosition({0, 1.5f, 0});
        pivot = &world.CreateObject("TPCam");
        pivot->SetPosition(pivotAt);
        pivot->SetLocalEulerAngles(euler);
        rig = &pivot->AddComponent<CameraFollowed>();
        cam = &world.CreateObject("Camera", pivot);
        cam->SetLocalPosition({0, 0, -4});
        dolly = &cam->AddComponent<CameraCollision>();
    }
    Input& In() { return world.GetInput(); }
};

TEST_F(RigTest, TheCameraPullsInToItsNearestWhenAnythingIsInTheWayAndGoesBackOut) {
    Build({0, 1.5f, 0});
    Frames(2);
    EXPECT_FLOAT_EQ(dolly->distance, 4);
    // A wall 3.5 behind: 3.5 x 0.2 is below the nearest distance, so the camera goes right in.
    SceneObject& wall = Box("Wall", {0, 1.5f, -3.5f}, {4, 4, 0.2f});
    Frames(1);
    EXPECT_FLOAT_EQ(dolly->distance, 1);
    Run(2);
    ExpectNear(cam->LocalPosition(), {0, 0, -1}, 1e-3f);

    wall.SetActive(false);
    Frames(1);
    EXPECT_FLOAT_EQ(dolly->distance, 4);
    // Smoothly: a sixth of the way per frame at 60 frames per second.
    EXPECT_NEAR(cam->LocalPosition().z, -1 - 3 * (kFrame * 10), 1e-3f);
    Run(2);
    ExpectNear(cam->LocalPosition(), {0, 0, -4}, 1e-3f);
}

TEST_F(RigTest, PitchStopsAtTheClampBothWaysAndYawGrowsPastAFullTurn) {
    struct Case {
        float lookY;     // the look area's vertical drag; up looks up
        float pitch;
    } cases[] = {{1, -80}, {-1, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookY);
        Build({0, 1.5f, 0});
        In().SetAxis("Mouse Y", c.lookY);
        In().SetAxis("Mouse X", 1);
        Run(3);   // 150 degrees a second
        EXPECT_FLOAT_EQ(rig->rotX, c.pitch);
        EXPECT_NEAR(rig->rotY, 450, 3);
        world.Destroy(*pivot);
        world.Destroy(*follow);
        Frames(1);
    }
}

TEST_F(RigTest, AStartingPitchThatLooksUpIsReadAsLookingSteeplyDown) {
    Build({0, 1.5f, 0}, {-10, 30, 0});   // reads back as 350
    Frames(1);
    EXPECT_FLOAT_EQ(rig->rotX, 80);
    EXPECT_FLOAT_EQ(rig->rotY, 30);
    EXPECT_EQ(rig->CameraFollowObj.Get(), follow);
}

TEST_F(RigTest, ThePivotGlidesAfterTheFollowPointAtMostItsSpeed) {
    Build({0, 1.5f, -10});
    rig->CameraMoveSpeed = 6;
    Frames(1);
    EXPECT_NEAR(pivot->Position().z, -10 + 6 * kFrame, 1e-4f);
    Run(1);   // 10 units at 6 per second take 1.7 s
    EXPECT_LT(pivot->Position().z, 0);
    Run(1);
    ExpectNear(pivot->Position(), follow->Position(), 1e-4f);   // arrived, never past
}

TEST_F(RigTest, NothingMovesWhileTheGameIsPaused) {
    Build({0, 1.5f, -3});
    Frames(2);
    Box("Wall", {0, 1.5f, -3}, {4, 4, 0.2f});   // would pull the camera in
    world.SetTimeScale(0);
    In().SetAxis("Mouse X", 1);
    In().SetAxis("Mouse Y", 1);
    follow->SetPosition({5, 1.5f, 5});
    Vec3 position = pivot->Position(), euler = pivot->EulerAngles(), camera = cam->LocalPosition();
    Run(1);
    ExpectNear(pivot->Position(), position, 0);
    ExpectNear(pivot->EulerAngles(), euler, 1e-4f);
    ExpectNear(cam->LocalPosition(), camera, 0);
}

// The settings the game's content turns on. Catches a camera that lags inside a wall that came
// between (it must be in front at once), jumps back out, sees past a wall end beside its line, or sits
// 1 unit behind a wall that is nearer than that.
TEST_F(RigTest, WithPullInAtOnceAndAProbeTheCameraStaysInFrontOfWalls) {
    Build({0, 1.5f, 0});
    dolly->CollisionValue = 0.85f;
    dolly->minDistance = 0.3f;
    dolly->pullInAtOnce = true;
    dolly->probeRadius = 0.2f;
    Frames(2);
    SceneObject& wall = Box("Wall", {0, 1.5f, -2.1f}, {4, 4, 0.2f});   // its face 2 behind the pivot
    Frames(1);
    EXPECT_NEAR(cam->LocalPosition().z, -2 * 0.85f, 1e-3f);   // in front of it on the first frame
    wall.SetActive(false);
    Frames(1);
    EXPECT_GT(cam->LocalPosition().z, -2.5f);   // back out gently
    Run(2);
    ExpectNear(cam->LocalPosition(), {0, 0, -4}, 1e-3f);
    // A wall end 0.15 to the side of the centre line: only the probe's side lines meet it.
    Box("Wall end", {0.15f + 1, 1.5f, -3}, {2, 4, 0.2f});
    Frames(1);
    EXPECT_GT(cam->LocalPosition().z, -2.9f + 0.2f);
    // A wall right behind her: nearer than the old one unit, and the camera stays in front of it.
    Box("Close wall", {0, 1.5f, -0.6f}, {4, 4, 0.2f});
    Frames(1);
    EXPECT_GT(cam->LocalPosition().z, -0.5f);
}

// The pivot follows her after the every-frame pass: a frame that carries it towards a wall behind
// must not end with the camera inside or past that wall (the probe is taken again from where the
// pivot ended up).
TEST_F(RigTest, APivotThatFollowsHerTowardsAWallLeavesTheCameraInFrontOfItThatFrame) {
    Build({0, 1.5f, 0});
    rig->CameraMoveSpeed = 60;   // one unit a frame
    dolly->CollisionValue = 0.85f;
    dolly->minDistance = 0.3f;
    dolly->pullInAtOnce = true;
    Box("Wall", {0, 1.5f, -3.1f}, {4, 4, 0.2f});   // its face 3 behind the pivot
    Frames(2);
    follow->SetPosition({0, 1.5f, -1});
    Frames(1);
    EXPECT_NEAR(pivot->Position().z, -1, 1e-4f);
    EXPECT_GT(cam->Position().z, -3);
    EXPECT_NEAR(cam->LocalPosition().z, -2 * 0.85f, 1e-3f);
}

// Catches a rig that never comes back behind her, swings while the player looks around, chases
// her while she walks slowly up to something, spins when she runs straight at the camera, or glides
// across the level when she is put somewhere else.
TEST_F(RigTest, EasesBackBehindHerWhileSheRunsAndSnapsOntoHerWhenSheIsPutElsewhere) {
    Build({0, 1.5f, 0});
    rig->recentreAfter = 1;
    rig->recentreSpeed = 60;
    rig->snapDistance = 5;
    Frames(1);
    follow->SetRotation(Quat::Euler(0, 90, 0));   // she faces +x; the rig looks along +z
    auto runFor = [&](float seconds, Vec3 velocity) {
        for (int i = 0, n = int(seconds / kFrame); i < n; ++i) {
            follow->SetPosition(follow->Position() + velocity * kFrame);
            Frames(1);
        }
    };
    runFor(2, {0, 0, 0});
    EXPECT_NEAR(rig->rotY, 0, 1e-3f);           // standing: the view holds
    runFor(0.9f, {1, 0, 0});
    EXPECT_NEAR(rig->rotY, 0, 1e-3f);           // walking up to something slowly: it holds
    runFor(1, {8, 0, 0});
    EXPECT_NEAR(rig->rotY, 60, 1.5f);           // running: 60 degrees a second towards her heading
    runFor(1, {8, 0, 0});
    EXPECT_NEAR(rig->rotY, 90, 1e-3f);          // and no further
    In().SetAxis("Mouse X", 0.5f);
    follow->SetRotation(Quat::Euler(0, 0, 0));
    runFor(0.5f, {0, 0, 8});
    float looked = rig->rotY;
    EXPECT_GT(looked, 90);                      // the player's look wins
    In().SetAxis("Mouse X", 0);
    follow->SetRotation(Quat::Euler(0, looked + 180, 0));   // running straight at the camera
    runFor(2, {0, 0, -8});
    EXPECT_NEAR(rig->rotY, looked, 1e-3f);
    follow->SetPosition({40, 1.5f, 40});
    Frames(1);
    ExpectNear(pivot->Position(), follow->Position(), 1e-4f);
}

// Catches a wall between the camera and her that stays opaque, her own body taken for a wall,
// and a wall that stays faded after the view has cleared.
TEST_F(AvatarFixture, WhatStandsBetweenTheCameraAndHerFadesOutAndBackIn) {
    SceneObject& mother = world.CreateObject("Mother");
    SceneObject& head = world.CreateObject("Head", &mother);
    head.SetLocalPosition({0, 1.6f, 0});
    mother.AddComponent<CapsuleCollider>().center = {0, 1, 0};
    SceneObject& cam = world.CreateObject("Camera");
    cam.SetPosition({0, 2, -5});
    auto& see = cam.AddComponent<CameraSeeThrough>();
    see.target = head;
    see.subject = mother;
    SceneObject& wall = Box("Shelf", {0, 1.5f, -2.5f}, {3, 3, 0.4f});
    auto& paint = wall.AddComponent<MeshRenderer>();
    Run(0.5f);
    EXPECT_FLOAT_EQ(paint.fade, see.fadedAlpha);
    wall.SetPosition({10, 1.5f, -2.5f});   // out of the way
    Run(0.1f);
    EXPECT_GT(paint.fade, see.fadedAlpha);
    EXPECT_LT(paint.fade, 1);              // coming back, not popping
    Run(0.5f);
    EXPECT_FLOAT_EQ(paint.fade, 1);
}

class SwitchCameraTest : public AvatarFixture {
protected:
    SceneObject* button = nullptr;
    SceneObject* otherSide = nullptr;
    Animator* buttonAnim = nullptr;
    void SetUp() override {
        AvatarFixture::SetUp();
        button = &Hidden("Change Camera");
        buttonAnim = &button->AddComponent<Animator>();
        buttonAnim->SetEnabled(false);
        otherSide = &world.CreateObject("Other Side");
        Zone<switchCamera>("Bus Stop", {0, 0, 0}, [&](switchCamera& z) {
            z.changeCameraButton = button;
            z.otherSideCollider = otherSide;
        });
    }
};

TEST_F(SwitchCameraTest, TheBusShowsTheButtonForFiveSecondsFromEachEntry) {
    CharacterController& bus = Walker("Bus", {0, 0, -6}, "Bus");
    Frames(2);
    WalkTo(bus, {0, 0, 0});
    EXPECT_TRUE(button->ActiveSelf());
    EXPECT_TRUE(buttonAnim->Enabled());
    EXPECT_FALSE(otherSide->ActiveSelf());

    Run(2.9f);
    WalkTo(bus, {0, 0, -6});
    WalkTo(bus, {0, 0, 0});   // the second entry, 3 s after the first
    Run(1.8f);
    EXPECT_TRUE(button->ActiveSelf());
    Run(0.3f);
    EXPECT_FALSE(button->ActiveSelf());   // the first entry's five seconds are up

    button->SetActive(true);
    Run(2.7f);
    EXPECT_TRUE(button->ActiveSelf());
    Run(0.3f);
    EXPECT_FALSE(button->ActiveSelf());   // and the second's
}

TEST_F(SwitchCameraTest, OtherTrafficIsIgnored) {
    CharacterController& car = Walker("Car", {0, 0, -6}, "Vehicles");
    CharacterController& mother = Walker("Mother", {0, 0, 6});
    Frames(2);
    WalkTo(car, {0, 0, 0});
    WalkTo(mother, {0, 0, 0});
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_TRUE(otherSide->ActiveSelf());
}

TEST_F(AvatarFixture, TheArrowPointsAtItsTargetAndStaysPutWithoutOne) {
    SceneObject& target = world.CreateObject("Shop");
    target.SetPosition({10, 0, 0});
    SceneObject& arrow = world.CreateObject("Arrow");
    auto& look = arrow.AddComponent<arrowLookat>();
    Frames(1);
    ExpectNear(arrow.Forward(), {0, 0, 1}, 1e-5f);
    look.target = &target;
    Frames(1);
    ExpectNear(arrow.Forward(), {1, 0, 0}, 1e-5f);
    target.SetPosition({0, 0, -10});
    Frames(1);
    ExpectNear(arrow.Forward(), {0, 0, -1}, 1e-5f);
    ExpectNear(arrow.Up(), {0, 1, 0}, 1e-5f);
}

}  // namespace
}  // namespace bd::test
