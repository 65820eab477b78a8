// The trigger zones that offer the task, box, drive and wake-up buttons, and the zones that act by
// themselves. The mother is a bare controller tagged "Player"; the car is one with another tag.
#include <gtest/gtest.h>

#include "avatar/CheckpointCube.h"
#include "avatar/DriveCube.h"
#include "avatar/Intertact_time.h"
#include "avatar/destroy.h"
#include "avatar/destroyAndpoint.h"
#include "avatar/levelend.h"
#include "avatar/wakeupkidsbutton.h"
#include "tests/avatar/AvatarFixture.h"

namespace bd::test {
namespace {

// Walks controllers in and out of trigger zones and checks what this leaves on the manager's
// fields, on the buttons and on the zones' own objects. Most tests place zones wired to objects
// that start hidden, move a controller with WalkTo or let time pass with Run, then read the state
// back. The fixture supplies the world and the manager, and SetUp adds one mother who begins
// outside at z -6; tests that need another visitor make their own.
const Vec3 kOutside{0, 0, -6};

class ZoneTest : public AvatarFixture {
protected:
    CharacterController* mother = nullptr;
    void SetUp() override {
        AvatarFixture::SetUp();
        mother = &Walker("Mother", kOutside);
        Frames(2);
    }
    // The button is a scene object, and the marker keeps its address, so InteractButton stays
    // usable after this helper returns. Tests reach the button through the marker.
    CheckpointCube& Marker(const std::string& name, Vec3 feet) {
        SceneObject& button = Hidden(name + " Button");
        return Zone<CheckpointCube>(name, feet, [&](CheckpointCube& z) { z.InteractButton = &button; });
    }
};

TEST_F(ZoneTest, AMarkerIsTheCurrentTriggerWhileSheStandsInIt) {
    CheckpointCube& marker = Marker("Marker", {0, 0, 0});
    WalkTo(*mother, {0, 0, 0});
    EXPECT_EQ(manager->CurrentTrigger.Get(), &marker.Object());
    EXPECT_TRUE(marker.InteractButton->ActiveSelf());

    WalkTo(*mother, kOutside);
    EXPECT_FALSE(manager->CurrentTrigger);
    EXPECT_FALSE(marker.InteractButton->ActiveSelf());
}

// Leaving A empties the current trigger although B was the one it named, so an exit does not check
// whose trigger it clears. With A at z 0 and B at z 1.5, z 0.75 is inside both and z 1.6 only
// inside B. B's button stays shown while no trigger is current.
TEST_F(ZoneTest, LeavingEitherOfTwoOverlappingMarkersEmptiesTheCurrentTrigger) {
    CheckpointCube& a = Marker("A", {0, 0, 0});
    CheckpointCube& b = Marker("B", {0, 0, 1.5f});
    WalkTo(*mother, {0, 0, 0});
    WalkTo(*mother, {0, 0, 0.75f});   // inside both now: the one entered last wins
    EXPECT_EQ(manager->CurrentTrigger.Get(), &b.Object());

    WalkTo(*mother, {0, 0, 1.6f});    // out of A, still in B
    EXPECT_FALSE(manager->CurrentTrigger);
    EXPECT_FALSE(a.InteractButton->ActiveSelf());
    EXPECT_TRUE(b.InteractButton->ActiveSelf());
}

TEST_F(ZoneTest, AMarkerSwitchedOffUnderHerHidesItsButtonButStaysTheCurrentTrigger) {
    CheckpointCube& marker = Marker("Marker", {0, 0, 0});
    WalkTo(*mother, {0, 0, 0});
    marker.Object().SetActive(false);
    // Lets time pass with the marker off and her still in place, so what is read next is the
    // settled state.
    Run(0.1f);
    EXPECT_FALSE(marker.InteractButton->ActiveSelf());
    EXPECT_EQ(manager->CurrentTrigger.Get(), &marker.Object());
    // No exit comes from a switched-off volume, so walking away changes nothing either.
    WalkTo(*mother, kOutside);
    EXPECT_EQ(manager->CurrentTrigger.Get(), &marker.Object());
}

TEST_F(ZoneTest, BoxPlacesOfferTheirButtonByTheirTagAndWhatSheCarries) {
    struct Case {
        const char* tag;
        bool carrying;
        bool offered;
    } cases[] = {
        {"_Pick", false, true},
        {"_Pick", true, false},   // hands full: no offer, box number unchanged
        {"_Drop", false, true},   // offered even with nothing to put down
        {"_Drop", true, true},
        {"Untagged", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.carrying ? " carrying" : " empty-handed"));
        // Each case gets its own place 6 units along x, so n = 2 stands at x 12, apart from the
        // earlier ones.
        Vec3 spot{6.0f * n, 0, 0};
        SceneObject& btn = Hidden("Box Button");
        Intertact_time& place = Zone<Intertact_time>("Place", spot, [&](Intertact_time& z) {
            z.btn = &btn;
            // Runs from 7 to 11 over the five cases, so a number left by another case cannot pass
            // for this one.
            z.index = 7 + n;
        }, c.tag);
        manager->Carrying = c.carrying;
        // No place has the index -1, so reading it back proves that nothing was written.
        manager->BoxGrabCount = -1;
        WalkTo(*mother, spot);
        EXPECT_EQ(btn.ActiveSelf(), c.offered);
        EXPECT_EQ(manager->BoxGrabCount, c.offered ? place.index : -1);
        // Leaving hides the button whatever the tag; so does switching the place off.
        btn.SetActive(true);
        WalkTo(*mother, spot + Vec3(0, 0, -4));
        // The button was switched on by hand first, because in the cases without an offer it is
        // already hidden and this check would pass without the exit doing anything.
        EXPECT_FALSE(btn.ActiveSelf());
        btn.SetActive(true);
        place.Object().SetActive(false);
        // She is already outside and no frame runs in between, so the hiding happens inside
        // SetActive itself and owes nothing to an exit.
        EXPECT_FALSE(btn.ActiveSelf());
        ++n;
    }
}

TEST_F(ZoneTest, APickPlaceAndTheDropPlaceOfTheSameBoxWriteTheSameNumber) {
    SceneObject& pickBtn = Hidden("Pick");
    SceneObject& dropBtn = Hidden("Drop");
    Zone<Intertact_time>("Pick 2", {0, 0, 0}, [&](Intertact_time& z) { z.btn = &pickBtn; z.index = 2; }, "_Pick");
    Zone<Intertact_time>("Drop 2", {6, 0, 0}, [&](Intertact_time& z) { z.btn = &dropBtn; z.index = 2; }, "_Drop");
    WalkTo(*mother, {0, 0, 0});
    EXPECT_EQ(manager->BoxGrabCount, 2);
    // Cleared so that the 2 read at the end can only come from the drop place, not from the pick
    // place before it.
    manager->BoxGrabCount = 0;
    manager->Carrying = true;
    WalkTo(*mother, {6, 0, 0});
    EXPECT_EQ(manager->BoxGrabCount, 2);
}

TEST_F(ZoneTest, TheDriveZoneShowsTheDriveButtonAndLeavesItShownWhenSwitchedOff) {
    // Nothing to wire here: the button this zone shows is the manager's own DriveCarbtn.
    DriveCube& zone = Zone<DriveCube>("Drive", {0, 0, 0}, [](DriveCube&) {});
    WalkTo(*mother, {0, 0, 0});
    EXPECT_TRUE(manager->DriveCarbtn->ActiveSelf());
    WalkTo(*mother, kOutside);
    EXPECT_FALSE(manager->DriveCarbtn->ActiveSelf());

    WalkTo(*mother, {0, 0, 0});
    zone.Object().SetActive(false);
    Run(0.1f);
    WalkTo(*mother, kOutside);
    // Unlike a marker, this zone does not hide its button when switched off, and her walking away
    // afterwards no longer reaches it, so the button stays on.
    EXPECT_TRUE(manager->DriveCarbtn->ActiveSelf());
}

TEST_F(ZoneTest, TheWakeUpButtonComesBackWithinAStepWhileSheStaysAndGoesWhenSheLeaves) {
    SceneObject& button = Hidden("Wake Up");
    Zone<wakeupkidsbutton>("Bedroom", {0, 0, 0}, [&](wakeupkidsbutton& z) { z.button = &button; });
    WalkTo(*mother, {0, 0, 0});
    EXPECT_TRUE(button.ActiveSelf());
    button.SetActive(false);   // something else hides it while she stays
    // One fixed step is enough, which shows that the zone acts for as long as she stays and not
    // just when she enters.
    world.Tick(world.FixedDeltaTime());
    EXPECT_TRUE(button.ActiveSelf());
    WalkTo(*mother, kOutside);
    EXPECT_FALSE(button.ActiveSelf());
}

TEST_F(ZoneTest, TheCarDrivingThroughTheButtonZonesChangesNothing) {
    CheckpointCube& marker = Marker("Marker", {0, 0, 0});
    SceneObject& boxBtn = Hidden("Box");
    Zone<Intertact_time>("Pick", {0, 0, 0}, [&](Intertact_time& z) { z.btn = &boxBtn; z.index = 3; }, "_Pick");
    Zone<DriveCube>("Drive", {0, 0, 0}, [](DriveCube&) {});
    SceneObject& wake = Hidden("Wake");
    Zone<wakeupkidsbutton>("Bedroom", {0, 0, 0}, [&](wakeupkidsbutton& z) { z.button = &wake; });
    CharacterController& car = Walker("Car", {0, 0, 8}, "Vehicles");
    Frames(2);
    WalkTo(car, {0, 0, 0});
    // The car stands in all four zones for a while, so those that act on staying get their chance
    // as well as those that act on entering.
    Run(0.2f);
    WalkTo(car, {0, 0, -8});
    EXPECT_FALSE(manager->CurrentTrigger);
    EXPECT_FALSE(marker.InteractButton->ActiveSelf());
    EXPECT_FALSE(boxBtn.ActiveSelf());
    // A pick place that took the car for her would have written its index, 3.
    EXPECT_EQ(manager->BoxGrabCount, 0);
    EXPECT_FALSE(manager->DriveCarbtn->ActiveSelf());
    EXPECT_FALSE(wake.ActiveSelf());
}

TEST_F(ZoneTest, AnArrivalZoneShowsItsPieceForAnythingAndLogsOnlyTheFinish) {
    struct Case {
        const char* tag;
        std::vector<std::string> log;
    } cases[] = {{"Finish", {"enter"}}, {"Vehicles", {}}, {"Player", {}}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Vec3 spot{6.0f * n++, 0, 10};
        SceneObject& kidjump = Hidden("kidjump");
        Zone<levelend>("Arrival", spot, [&](levelend& z) { z.kidjump = &kidjump; });
        CharacterController& visitor = Walker("Visitor", spot + Vec3(0, 0, -4), c.tag);
        Frames(2);
        // The world's log keeps growing from case to case, so only the lines after this mark
        // belong to this visitor.
        size_t before = world.LogLines().size();
        WalkTo(visitor, spot);
        EXPECT_TRUE(kidjump.ActiveSelf());
        std::vector<std::string> logged(world.LogLines().begin() + before, world.LogLines().end());
        EXPECT_EQ(logged, c.log);
    }
}

TEST_F(ZoneTest, AWaypointWithoutACutSceneGoesAtOnceForAnyVisitor) {
    SceneObject& next = Hidden("Next");
    destroyAndpoint& point = Zone<destroyAndpoint>("Point", {0, 0, 0}, [&](destroyAndpoint& z) { z.nextCube = &next; });
    // Taken before the walk, because the waypoint destroys its object: from then on `point` must
    // not be used, while the Ref can still be asked and reads false.
    Ref<SceneObject> self = &point.Object();
    CharacterController& car = Walker("Car", {0, 0, 4}, "Vehicles");
    Frames(2);
    WalkTo(car, {0, 0, 0});
    EXPECT_TRUE(next.ActiveSelf());
    EXPECT_FALSE(self);
}

TEST_F(ZoneTest, AWaypointEnteredTwiceDuringItsCutSceneRunsItsStepsAgainAndGoesAfterTheFirstWait) {
    SceneObject& next = Hidden("Next");
    SceneObject& cutscene = Hidden("Cutscene");
    SceneObject& dog = world.CreateObject("Dog");
    SceneObject& cam = world.CreateObject("Cutscene Camera");
    destroyAndpoint& point = Zone<destroyAndpoint>("Point", {0, 0, 0}, [&](destroyAndpoint& z) {
        z.nextCube = &next;
        z.cutscene = &cutscene;
        z.Dog = &dog;
        z.camera = &cam;
    });
    Ref<SceneObject> self = &point.Object();
    WalkTo(*mother, {0, 0, 0});
    EXPECT_TRUE(next.ActiveSelf());
    EXPECT_TRUE(cutscene.ActiveSelf());
    EXPECT_FALSE(dog.ActiveSelf());

    Run(5);
    // Puts both back to the opposite of what the first entry left, so that the second entry has
    // something visible to do. The mother is still inside, so it takes another visitor to enter.
    next.SetActive(false);
    dog.SetActive(true);
    CharacterController& car = Walker("Car", {0, 0, 4}, "Vehicles");
    Frames(2);
    WalkTo(car, {0, 0, 0});
    EXPECT_TRUE(next.ActiveSelf());
    EXPECT_FALSE(dog.ActiveSelf());

    Run(14.5f);   // just before 20 s from the first entry
    EXPECT_TRUE(self);
    EXPECT_TRUE(cam.ActiveSelf());
    // Crosses 20 s from the first entry. The second came a little after 5 s, so a wait started
    // afresh would have kept the waypoint until about 25 s.
    Run(0.5f);
    EXPECT_FALSE(self);
    EXPECT_FALSE(cam.ActiveSelf());
}

TEST_F(ZoneTest, ASelfRemovingObjectGoesItsDelayAfterItsFirstFrame) {
    SceneObject& o = world.CreateObject("Smoke");
    // Set after the component is added but before any frame runs, and still honoured. The two runs
    // below bracket it: alive at 0.48 s, gone by 0.53 s.
    o.AddComponent<destroy>().DestroyAfter = 0.5f;
    Ref<SceneObject> ref = &o;
    Run(0.48f);
    EXPECT_TRUE(ref);
    Run(0.05f);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace bd::test
