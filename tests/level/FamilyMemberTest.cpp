// Family members on the fixture's open ground: the walking band, turning and vanishing, and what
// touching the mother, the "WalkEND" spot or a "Finish" volume does.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "avatar/EnemyAI.h"
#include "avatar/HusbandIntoCar.h"
#include "platform/engine/Animator.h"
#include "platform/fade/ScreenFade.h"
#include "platform/nav/NavMeshAgent.h"

namespace bd::test {
namespace {

// The constructor warps the member along x away from the car and runs one frame, so a test's own
// timing starts one tick into the scene. `Distance` and `Walk` are read live from the world on
// every call.
struct Family {
    LevelWorld lw;
    SceneObject* member = nullptr;

    // The member stands at `at`, sent to the car; the level controller plays `level`.
    Family(Vec3 at, bool vanishes, int level = 1) {
        lw.Load(level, kFamilyScene);
        member = &lw.Obj("Member");
        member->GetComponent<NavMeshAgent>()->Warp(at);
        member->SetEulerAngles(Vec3(0, 0, 0));
        // Cleared before the first frame, so the AI never runs with `off` set in the cases that
        // expect the member to stay.
        if (!vanishes) member->GetComponent<EnemyAI>()->off = nullptr;
        lw.Frames(1);
    }
    float Distance() const { return bd::Distance(member->Position(), lw.Obj("Car").Position()); }
    float Walk() const { return member->GetComponent<Animator>()->GetFloat("Walk"); }
};

// Both edges belong to the outside: 2 and 8 stand still, while 5 and 7.9 walk. 12 covers the far
// side.
struct BandCase {
    float distance;
    bool walks;
};

class BandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandTest, WalksOnlyStrictlyInsideTheBandAndOtherwiseTurnsToTheTarget) {
    const BandCase c = GetParam();
    Family f(Vec3(c.distance, 0, 0), false);
    ASSERT_FLOAT_EQ(f.Distance(), c.distance);
    f.lw.Seconds(1);
    EXPECT_EQ(f.Walk(), c.walks ? 1 : 0);
    // One second of walking has to close more than half a unit; a member outside the band must not
    // come that much nearer.
    EXPECT_EQ(f.Distance() < c.distance - 0.5f, c.walks);
    if (!c.walks) {
        EXPECT_TRUE(f.member->GetComponent<NavMeshAgent>()->isStopped);
        EXPECT_LT(f.member->Forward().x, -0.99f);   // facing the car at the origin
        EXPECT_TRUE(f.member->ActiveSelf());        // without `off` it keeps waiting
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, BandTest,
                         ::testing::Values(BandCase{2, false}, BandCase{8, false}, BandCase{12, false}, BandCase{5, true},
                                           BandCase{7.9f, true}));

TEST(FamilyMember, BeyondTheBandWithOffItVanishesAfterAFifthOfASecond) {
    Family f(Vec3(10, 0, 0), true);
    // 0.15 s is 9 ticks and the 0.1 s below is 6. With the constructor's frame the checks fall
    // after 10 and 16 ticks, about 0.17 s and 0.27 s, on either side of the 0.2 s delay.
    f.lw.Seconds(0.15f);
    EXPECT_TRUE(f.member->ActiveSelf());
    f.lw.Seconds(0.1f);
    EXPECT_FALSE(f.member->ActiveSelf());
    EXPECT_TRUE(f.lw.Active("Gone"));
    EXPECT_TRUE(f.lw.Active("Gone2"));
    EXPECT_TRUE(f.lw.world.ErrorLines().empty());
}

TEST(FamilyMember, WalksUpToTheTargetStopsAtTwoAndThenVanishes) {
    for (bool vanishes : {false, true}) {
        SCOPED_TRACE(vanishes ? "with off" : "without off");
        Family f(Vec3(6, 0, 0), vanishes);
        float closest = f.Distance();
        // The cap is five seconds of frames. With `off` the loop ends as soon as the member
        // vanishes; without it all 300 run, so a member that crept on past its stop would lower
        // `closest`.
        for (int i = 0; i < 300 && f.member->ActiveSelf(); ++i) {
            f.lw.Frames(1);
            closest = std::min(closest, f.Distance());
        }
        EXPECT_NEAR(closest, 2, 0.1f);
        EXPECT_EQ(f.member->ActiveSelf(), !vanishes);
        EXPECT_EQ(f.lw.Active("Gone"), vanishes);
        EXPECT_FALSE(f.lw.Active("CarUI"));   // it stopped short of touching the car
        if (!vanishes) {
            EXPECT_EQ(f.Walk(), 0);
        }
    }
}

// ---------------------------------------------------------------- boarding

struct BoardCase {
    const char* name;
    int level;
    const char* touches;   // the object the member is put into
    bool gone;
    bool showsCarUI;       // and fades out
    // The whole expected log, so an empty list also asserts that nothing else was logged.
    std::vector<std::string> log;
};

class BoardingTest : public ::testing::TestWithParam<BoardCase> {};

TEST_P(BoardingTest, TheMembersTriggerReactsToWhatItTouches) {
    const BoardCase c = GetParam();
    LevelWorld lw;
    lw.Load(c.level, kFamilyScene);
    SceneObject& member = lw.Obj("Member");
    member.GetComponent<EnemyAI>()->SetEnabled(false);   // put there by hand, not walking
    member.GetComponent<NavMeshAgent>()->SetEnabled(false);
    // Half a unit from the object's own position, near enough for the two to touch; with agent and
    // AI disabled, neither moves the member away again.
    member.SetPosition(lw.Obj(c.touches).Position() + Vec3(0.5f, 0, 0));
    ScreenFade& fade = *lw.Obj("Fade").GetComponent<ScreenFade>();
    fade.alpha = 1;   // dark, so that a fade out shows
    lw.Frames(3);
    EXPECT_EQ(member.ActiveSelf(), !c.gone);
    EXPECT_EQ(lw.Active("CarUI"), c.showsCarUI);
    EXPECT_EQ(lw.world.LogLines(), c.log);
    lw.Seconds(0.5f);
    // Half a second takes the alpha from 1 to about 0.5. The three frames before it may already
    // have faded 0.05 more, which the 0.06 tolerance absorbs.
    EXPECT_NEAR(fade.alpha, c.showsCarUI ? 0.5f : 1.0f, 0.06f);
}

// Each touched object appears under level 1 and level 4, so every reaction is paired with the
// level where it must not happen. The names become test names and must stay unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardingTest,
    ::testing::Values(BoardCase{"MotherInLevel1", 1, "Car", true, true, {}},
                      BoardCase{"MotherInLevel4DoesNothing", 4, "Car", false, false, {}},
                      BoardCase{"WalkEndInLevel4", 4, "Spot", true, false, {}},
                      BoardCase{"WalkEndInLevel1DoesNothing", 1, "Spot", false, false, {}},
                      BoardCase{"FinishLogsEnter", 1, "Exit", false, false, {"enter"}},
                      BoardCase{"FinishInLevel4IsIgnored", 4, "Exit", false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bd::test
