/*
 * Checks the engine's rotation, vector, angle, scalar and colour maths against closed-form answers
 * or a second way of computing the same thing. Rotations are compared by where they send the three
 * world axes, so the sign of a quaternion doesn't count, while the helpers' edge cases are often
 * held to exact equality. Euler angles get the closest look: a table of turns goes through
 * composition and read back, and a fixed sequence of calls checks that no answer depends on the
 * calls before it. The tests share no mutable state, so they can run in any order.
 */
#include "platform/engine/Math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace bd {
namespace {

// An absolute tolerance, sized for unit vectors. Checks that read angles back in degrees pass a
// wider one, because the inverse trigonometry magnifies rounding.
constexpr float kTol = 1e-4f;

void ExpectNear(Vec3 actual, Vec3 expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Two quaternions are the same rotation when they move every axis to the same place (q and -q too).
void ExpectSameRotation(Quat a, Quat b, float tol = kTol) {
    // A rotation is linear, so two that agree on three independent axes agree on every vector.
    for (Vec3 axis : {Vec3::Right(), Vec3::Up(), Vec3::Forward()}) ExpectNear(a * axis, b * axis, tol);
}

// Asserted before any rotated vector is compared, so a NaN stops the test at its cause and not in
// a run of component mismatches.
bool IsFinite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// ---- Euler angles ----

const Vec3 kEulerTable[] = {
    {0, 0, 0},       {30, 0, 0},     {0, 45, 0},     {0, 0, 60},     {30, 90, 0},    {10, 20, 30},
    {-30, 0, 0},     {-45, 200, -70}, {89, 10, 20},  {90, 45, 0},    {90, 30, 40},   {-90, 15, 25},
    {270, 0, 10},    {120, 30, 0},   {400, -30, 720}, {179, 359, 1}, {45, 135, 225}, {-10, -100, -170},
};

// Each table entry runs through both tests below. The pitches of 90, -90 and 270 are the straight
// up and down poles, where yaw and roll turn about the same line and only their combination can be
// recovered.
class EulerTable : public testing::TestWithParam<Vec3> {};

// Catches a decomposition in the wrong order or a wrong branch near straight up/down.
TEST_P(EulerTable, ReadBackRebuildsTheSameRotation) {
    Quat q = Quat::Euler(GetParam());
    Vec3 e = q.EulerAngles();
    for (float angle : {e.x, e.y, e.z}) {
        EXPECT_GE(angle, 0.0f);
        // The upper bound is strict, so a full turn has to read as 0. Adding 360 to a tiny
        // negative angle such as -1e-6 rounds to exactly 360.0f and would fail here.
        EXPECT_LT(angle, 360.0f);
    }
    // Rotations are compared, not angles, because the angles may rightly differ from the input:
    // pitch 120, yaw 30, roll 0 is the same turn as pitch 60, yaw 210, roll 180.
    ExpectSameRotation(Quat::Euler(e), q, 1e-3f);
}

// Catches an application order other than roll, then pitch, then yaw.
TEST_P(EulerTable, MatchesYawPitchRollComposition) {
    Vec3 d = GetParam();
    // The right-hand factor of a quaternion product acts on the vector first, so roll stands last.
    Quat composed = Quat::AngleAxis(d.y, Vec3::Up()) * Quat::AngleAxis(d.x, Vec3::Right()) *
                    Quat::AngleAxis(d.z, Vec3::Forward());
    ExpectSameRotation(Quat::Euler(d), composed);
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerTable, testing::ValuesIn(kEulerTable));

// Euler keeps its last answer for steady turns: a stale one served for angles that differ in a
// single component, or in the last bit, would turn a spinner the wrong way. Every answer must be
// the yaw/pitch/roll composition, and bit for bit the answer those angles got the first time.
TEST(Euler, RepeatedAndNeighbouringAnglesGetTheirOwnAnswers) {
    // The very next float above 1.5, about 1.2e-7 away: the smallest change a remembered answer
    // could miss.
    const float tiny = std::nextafter(1.5f, 2.0f);
    // The order is what is tested, since a remembered answer can only go wrong for the call after
    // it. The entries repeat a yaw, change it in x, in z, by one bit and in sign, and return to it
    // in between.
    const Vec3 sequence[] = {
        {0, 1.5f, 0}, {0, 1.5f, 0}, {1.5f, 1.5f, 0}, {0, 1.5f, 0}, {0, 1.5f, 1.5f}, {0, tiny, 0},
        {0, 1.5f, 0}, {0, -1.5f, 0}, {0, -1.5f, 0}, {0, 0, 0}, {0, 1.5f, 0},
    };
    std::vector<std::pair<Vec3, Quat>> first;
    for (Vec3 d : sequence) {
        SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
        const Quat q = Quat::Euler(d);
        ExpectSameRotation(q, Quat::AngleAxis(d.y, Vec3::Up()) * Quat::AngleAxis(d.x, Vec3::Right()) *
                                  Quat::AngleAxis(d.z, Vec3::Forward()), 1e-6f);
        // This lookup has to tell tiny from 1.5. If it took them for equal, the byte comparison
        // below would set two different rotations against each other.
        auto seen = std::find_if(first.begin(), first.end(), [&](auto& p) { return p.first == d; });
        if (seen == first.end()) first.emplace_back(d, q);
        else EXPECT_EQ(std::memcmp(&seen->second, &q, sizeof q), 0) << "a different answer for the same angles";
    }
    // For a pure yaw, y is the sine of half the angle. At 1.5 degrees that sine is small enough
    // for its own float spacing to show a one-bit change in the angle.
    EXPECT_NE(Quat::Euler(0, tiny, 0).y, Quat::Euler(0, 1.5f, 0).y) << "the last bit of an angle was ignored";
}

TEST(Euler, SingleAxisTurnsFollowTheWorldFrame) {
    struct Case {
        const char* name;
        Vec3 degrees, input, expected;
    };
    // The first three cases fix the sign of each axis. In the last, forward is the roll axis
    // itself, so the 45 of roll leaves it in place and only the 90 of yaw shows.
    const Case cases[] = {
        {"yaw turns forward to right", {0, 90, 0}, Vec3::Forward(), Vec3::Right()},
        {"positive pitch tips forward down", {90, 0, 0}, Vec3::Forward(), Vec3::Down()},
        {"roll turns right to up", {0, 0, 90}, Vec3::Right(), Vec3::Up()},
        {"yaw leaves up alone", {0, 73, 0}, Vec3::Up(), Vec3::Up()},
        {"roll then yaw keeps the roll axis", {0, 90, 45}, Vec3::Forward(), Vec3::Right()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(Quat::Euler(c.degrees) * c.input, c.expected);
    }
}

TEST(Euler, ReadBackWrapsInto0To360) {
    struct Case {
        Vec3 degrees, expected;
    };
    // These pitches stay well inside -90 to 90, so the angles come back one for one and can be
    // compared directly. In the last case 370 - 360 = 10 and 725 - 720 = 5.
    const Case cases[] = {
        {{-30, 0, 0}, {330, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{10, 370, 725}, {10, 10, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees.x << "," << c.degrees.y << "," << c.degrees.z);
        ExpectNear(Quat::Euler(c.degrees).EulerAngles(), c.expected, 1e-2f);
    }
}

// A pitched, yawed rotation stripped of its pitch must still face its yaw, standing upright; this
// fails if the read back picks the alternative (180 - x, y + 180, z + 180) decomposition.
TEST(Euler, DroppingPitchKeepsYawUpright) {
    Vec3 e = Quat::Euler(30, 90, 0).EulerAngles();
    // The other decomposition of this turn is (150, 270, 180). Without its pitch that would face
    // left and hang upside down, failing both checks below.
    Quat r = Quat::Euler(0, e.y, e.z);
    ExpectNear(r * Vec3::Forward(), Vec3::Right(), 1e-3f);
    ExpectNear(r * Vec3::Up(), Vec3::Up(), 1e-3f);
}

// ---- Quaternion construction ----

TEST(Quat, LookRotationFacesTheDirectionWithoutRoll) {
    // Several of these are not of unit length, so the facing has to depend on direction alone.
    const Vec3 directions[] = {Vec3::Forward(), Vec3::Right(), Vec3::Left(), Vec3::Back(),
                               {1, 1, 1},       {0, -0.5f, 2}, {-3, 0.2f, -1}};
    for (Vec3 dir : directions) {
        SCOPED_TRACE(testing::Message() << dir.x << "," << dir.y << "," << dir.z);
        Quat r = Quat::LookRotation(dir);
        ExpectNear(r * Vec3::Forward(), dir.Normalized());
        // A level right axis rules out roll except for a half turn, and the check on up rules that
        // out too.
        EXPECT_NEAR((r * Vec3::Right()).y, 0.0f, kTol);
        EXPECT_GT((r * Vec3::Up()).y, 0.0f);
    }
}

TEST(Quat, LookRotationDegenerateInputsStayFinite) {
    ExpectSameRotation(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
    // Up and down are parallel to the world up axis, so a cross product with it is zero and gives
    // no right axis. Only the facing is checked, since the roll is then a free choice.
    for (Vec3 dir : {Vec3::Up(), Vec3::Down(), Vec3{0, 1e-3f, 0}}) {
        SCOPED_TRACE(testing::Message() << "y=" << dir.y);
        Quat r = Quat::LookRotation(dir);
        ASSERT_TRUE(IsFinite(r));
        ExpectNear(r * Vec3::Forward(), dir.Normalized());
    }
}

TEST(Quat, LookRotationHonoursACustomUp) {
    // The custom up is perpendicular to the view direction, so the local up axis can land on it
    // exactly.
    Quat r = Quat::LookRotation(Vec3::Forward(), Vec3::Right());
    ExpectNear(r * Vec3::Forward(), Vec3::Forward());
    ExpectNear(r * Vec3::Up(), Vec3::Right());
}

TEST(Quat, FromToRotationMapsAToB) {
    struct Case {
        Vec3 from, to;
    };
    // Opposite pairs have a zero cross product and no unique axis: any half turn about a
    // perpendicular will do, so only the mapped vector is checked. The last pair needs no turn at
    // all.
    const Case cases[] = {
        {Vec3::Forward(), Vec3::Right()}, {Vec3::Up(), {1, 2, 3}},          {{2, 0, 0}, {0, 0, 5}},
        {Vec3::Forward(), Vec3::Back()},  {Vec3::Right(), Vec3::Left()},    {Vec3::Up(), Vec3::Down()},
        {{1, 1, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << "," << c.from.z << " -> "
                                        << c.to.x << "," << c.to.y << "," << c.to.z);
        Quat q = Quat::FromToRotation(c.from, c.to);
        ASSERT_TRUE(IsFinite(q));
        ExpectNear(q * c.from.Normalized(), c.to.Normalized());
    }
}

TEST(Quat, InverseAndAngle) {
    Quat q = Quat::Euler(20, -70, 40);
    ExpectSameRotation(q * q.Inverse(), Quat::Identity());
    // The axis (1, 2, 3) is not a unit vector, and its length must not change the angle.
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::AngleAxis(75, {1, 2, 3})), 75.0f, 1e-3f);
    // q and -q are one rotation, and a rotation is at no angle from itself.
    EXPECT_NEAR(Quat::Angle(q, Quat{-q.x, -q.y, -q.z, -q.w}), 0.0f, 1e-3f);
    // The dot product of q with itself can round to just above 1, where an unguarded acos returns
    // NaN, and a NaN fails this check.
    EXPECT_NEAR(Quat::Angle(q, q), 0.0f, 1e-3f);
}

// ---- Interpolation ----

class QuatBlend : public testing::Test {
protected:
    // The ends are the identity and a quarter yaw, so a blend at t should read as a yaw of 90 * t.
    Quat a = Quat::Euler(0, 0, 0);
    Quat b = Quat::Euler(0, 90, 0);
};

TEST_F(QuatBlend, FractionIsClamped) {
    struct Case {
        float t;
        bool expectB;
    };
    for (Case c : {Case{2.0f, true}, Case{1.0f, true}, Case{-1.0f, false}, Case{0.0f, false}}) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t);
        Quat expected = c.expectB ? b : a;
        ExpectSameRotation(Quat::Slerp(a, b, c.t), expected);
        ExpectSameRotation(Quat::Lerp(a, b, c.t), expected);
    }
    // Without the clamp, t = 2 runs on past b to 2 * 90 = 180 degrees.
    ExpectSameRotation(Quat::SlerpUnclamped(a, b, 2.0f), Quat::Euler(0, 180, 0));
}

TEST_F(QuatBlend, SlerpTakesTheShortPathAtEvenSpeed) {
    // The same rotation as b, but with a negative dot product against a. Blending without flipping
    // the sign would go the long way round and give a yaw of -135 at t = 0.5 instead of 45.
    Quat negB{-b.x, -b.y, -b.z, -b.w};
    for (float t : {0.25f, 0.5f, 0.75f}) {
        SCOPED_TRACE(testing::Message() << "t=" << t);
        ExpectSameRotation(Quat::Slerp(a, b, t), Quat::Euler(0, 90 * t, 0));
        ExpectSameRotation(Quat::Slerp(a, negB, t), Quat::Euler(0, 90 * t, 0));
        // Lerp is held only to the same path for b and -b, not to even speed.
        ExpectSameRotation(Quat::Lerp(a, negB, t), Quat::Lerp(a, b, t));
    }
}

TEST_F(QuatBlend, RotateTowardsStepsWithoutOvershoot) {
    Quat q = a;
    for (int step = 1; step <= 10; ++step) {
        q = Quat::RotateTowards(q, b, 25.0f);
        // The remaining angle goes 65, 40, 15 and then 0, since the fourth step of 25 is longer
        // than what is left. The later steps must stay there.
        float expected = step * 25.0f < 90.0f ? 90.0f - step * 25.0f : 0.0f;
        EXPECT_NEAR(Quat::Angle(q, b), expected, 1e-2f) << "step " << step;
    }
}

TEST(Vec3, LerpAndMoveTowardsClamp) {
    Vec3 a{1, 2, 3}, b{4, -2, 3};
    ExpectNear(Lerp(a, b, 2.0f), b);
    ExpectNear(Lerp(a, b, -1.0f), a);
    ExpectNear(Lerp(a, b, 0.5f), {2.5f, 0, 3});
    ExpectNear(LerpUnclamped(a, b, 2.0f), {7, -6, 3});

    // Distance a..b is 5: steps of 2 land at 2, 4 and then exactly on b.
    Vec3 p = a;
    for (float expectedDistance : {3.0f, 1.0f, 0.0f, 0.0f}) {
        p = MoveTowards(p, b, 2.0f);
        EXPECT_NEAR(Distance(p, b), expectedDistance, kTol);
    }
    // Exact equality: once the remaining distance is within a step, the target itself has to come
    // back, without rounding from a scaled direction.
    EXPECT_EQ(p, b);
}

// ---- Vector helpers ----

TEST(Vec3, CrossFollowsTheWorldFrame) {
    // Each product gives the third axis in cyclic order. Swapping the arguments would flip the
    // sign.
    EXPECT_EQ(Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
    EXPECT_EQ(Cross(Vec3::Forward(), Vec3::Right()), Vec3::Up());
    EXPECT_EQ(Cross(Vec3::Right(), Vec3::Up()), Vec3::Forward());
}

TEST(Vec3, NormalizedDropsTinyVectors) {
    ExpectNear(Vec3{3, 0, 4}.Normalized(), {0.6f, 0, 0.8f});
    EXPECT_EQ(Vec3::Zero().Normalized(), Vec3::Zero());
    // Lengths this small count as zero, yet the look rotation test needs (0, 1e-3, 0) to normalise
    // to up, so the cut has to lie between 1e-6 and 1e-3.
    EXPECT_EQ((Vec3{1e-6f, 0, 0}).Normalized(), Vec3::Zero());
}

TEST(Vec3, ProjectionAngleAndClamp) {
    // The normal need not be of unit length: the dot product is 10, the squared length 25, and 10
    // / 25 * 5 removes exactly the 2 in y.
    ExpectNear(ProjectOnPlane({1, 2, 3}, {0, 5, 0}), {1, 0, 3});
    ExpectNear(ProjectOnPlane({1, 2, 3}, Vec3::Zero()), {1, 2, 3});
    EXPECT_NEAR(Angle(Vec3::Forward(), {1, 0, 1}), 45.0f, 1e-3f);
    EXPECT_NEAR(Angle(Vec3::Up(), Vec3::Down()), 180.0f, 1e-3f);
    // A zero vector has no direction, so the angle is defined as 0 and not NaN.
    EXPECT_EQ(Angle(Vec3::Zero(), Vec3::Up()), 0.0f);
    ExpectNear(ClampMagnitude({0, 6, 8}, 5.0f), {0, 3, 4});
    ExpectNear(ClampMagnitude({0, 0.3f, 0.4f}, 5.0f), {0, 0.3f, 0.4f});
}

// ---- Scalar helpers ----

TEST(Mathf, AnglesWrapTheShortWay) {
    struct Case {
        float current, target, delta;
    };
    // 0 to 540 is a tie between the two ways round, and it must come out as +180, not -180.
    const Case cases[] = {
        {0, 90, 90}, {350, 10, 20}, {10, 350, -20}, {0, 540, 180}, {-720, 30, 30}, {170, -170, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        float delta = mathf::DeltaAngle(c.current, c.target);
        EXPECT_NEAR(delta, c.delta, 1e-3f);
        EXPECT_GE(delta, -180.0f);
        EXPECT_LE(delta, 180.0f);
        EXPECT_NEAR(mathf::LerpAngle(c.current, c.target, 0.5f), c.current + c.delta * 0.5f, 1e-3f);
        // The result is not wrapped: 350 towards 10 passes 360 and stops at 370, because t is
        // clamped to 1.
        EXPECT_NEAR(mathf::LerpAngle(c.current, c.target, 3.0f), c.current + c.delta, 1e-3f);
    }
    EXPECT_NEAR(mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-3f);
    // Unlike LerpAngle, a step that reaches the target gives the target as passed in: 10, not 370.
    EXPECT_NEAR(mathf::MoveTowardsAngle(350, 10, 50), 10.0f, 1e-3f);
}

TEST(Mathf, RepeatPingPongAndClamps) {
    struct Case {
        float t, repeat3, pingPong3;
    };
    // For t = -1, Repeat must give 2 where a plain fmod gives -1. PingPong has a period of 6, so 4
    // is on the way back at 3 - 1 = 2, and -1 mirrors to 1.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {4, 1, 2}, {-1, 2, 1}, {7.5f, 1.5f, 1.5f}, {6, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t);
        EXPECT_NEAR(mathf::Repeat(c.t, 3), c.repeat3, 1e-5f);
        EXPECT_NEAR(mathf::PingPong(c.t, 3), c.pingPong3, 1e-5f);
    }
    EXPECT_EQ(mathf::Lerp(2, 4, 1.5f), 4.0f);
    EXPECT_EQ(mathf::Lerp(2, 4, -1), 2.0f);
    EXPECT_EQ(mathf::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_EQ(mathf::InverseLerp(2, 4, 9), 1.0f);
    // Equal ends would divide by zero, and the answer is fixed at 0.
    EXPECT_EQ(mathf::InverseLerp(2, 2, 9), 0.0f);
    EXPECT_EQ(mathf::MoveTowards(1, 2, 0.25f), 1.25f);
    EXPECT_EQ(mathf::MoveTowards(1, 2, 5), 2.0f);
    EXPECT_EQ(mathf::MoveTowards(1, -2, 0.5f), 0.5f);
    EXPECT_EQ(mathf::Sign(0), 1.0f);
    EXPECT_EQ(mathf::Sign(-0.1f), -1.0f);
}

TEST(Mathf, ApproximatelyIsRelative) {
    EXPECT_TRUE(mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(mathf::Approximately(1.0f, 1.001f));
    // 0.05 passes here while 0.001 fails next to 1, because the tolerance grows with the values.
    // Near zero a small absolute floor takes over, as the last two checks show.
    EXPECT_TRUE(mathf::Approximately(100000.0f, 100000.05f));
    EXPECT_TRUE(mathf::Approximately(0.0f, 1e-7f));
    EXPECT_FALSE(mathf::Approximately(0.0f, 1e-4f));
}

// The step must follow the exact critically damped curve x(t) = (c + (v0 + w c) t) e^(-w t).
TEST(Mathf, SmoothDampFollowsTheCriticallyDampedCurve) {
    // omega is 2 / 0.5 = 4. The infinite speed limit below turns the cap off, so the pure curve is
    // left.
    const float smoothTime = 0.5f, dt = 1.0f / 60.0f, omega = 2.0f / smoothTime;
    const float inf = std::numeric_limits<float>::infinity();
    float x = 0.0f, velocity = 0.0f, previous = 0.0f;
    for (int frame = 1; frame <= 120; ++frame) {
        // velocity is both input and output. It carries the motion from frame to frame and has to
        // be the same variable on every call.
        x = mathf::SmoothDamp(x, 10.0f, velocity, smoothTime, inf, dt);
        EXPECT_GE(x, previous) << "frame " << frame;
        EXPECT_LE(x, 10.0f) << "frame " << frame;
        previous = x;
        if (frame == 60) {
            float t = 1.0f, c = -10.0f;
            // With c = -10, no starting speed and t = 1, the curve gives 10 - 50 * e^-4, about
            // 9.08.
            EXPECT_NEAR(x, 10.0f + (c + omega * c * t) * std::exp(-omega * t), 1e-2f);
        }
    }
    // After 2 seconds the curve is about 0.03 short of the target and still moving at about 0.11,
    // which sets these bounds.
    EXPECT_NEAR(x, 10.0f, 0.05f);
    EXPECT_GT(velocity, 0.0f);
    EXPECT_LT(velocity, 0.2f);
}

TEST(Mathf, SmoothDampCapsSpeedAndSkipsPausedFrames) {
    float velocity = 0.0f;
    // Far from the target the clamp caps the apparent distance at maxSpeed * smoothTime.
    float capped = mathf::SmoothDamp(0, 1000, velocity, 0.5f, 2.0f, 0.1f);
    float velocityCapped = velocity;
    // Reset because the first call has already written its speed here.
    velocity = 0.0f;
    float near = mathf::SmoothDamp(0, 1, velocity, 0.5f, 1000.0f, 0.1f);
    EXPECT_NEAR(capped, near, 1e-5f);
    EXPECT_NEAR(velocityCapped, velocity, 1e-5f);

    velocity = 3.0f;
    // With dt = 0, a speed found by dividing a distance by dt would be infinite or NaN. Position
    // and speed must both pass through unchanged.
    EXPECT_EQ(mathf::SmoothDamp(5, 10, velocity, 0.5f, 100.0f, 0.0f), 5.0f);
    EXPECT_EQ(velocity, 3.0f);
}

TEST(Color, LerpClampsIncludingAlpha) {
    EXPECT_EQ(Lerp(Color::Black(), Color::White(), 2.0f), Color::White());
    EXPECT_EQ(Lerp(Color::Red(), Color::Clear(), -1.0f), Color::Red());
    // All four channels blend alike: from (0, 0, 0, 0) to (0, 0, 1, 1), halfway is 0.5 in both
    // blue and alpha.
    EXPECT_EQ(Lerp(Color::Clear(), Color::Blue(), 0.5f), (Color{0, 0, 0.5f, 0.5f}));
}

}  // namespace
}  // namespace bd
