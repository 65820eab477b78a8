#include "platform/nav/NavMesh.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include "nav/NavTestLevel.h"
#include "platform/engine/World.h"
#include "platform/nav/NavSystem.h"

namespace bd {
namespace {

using navtest::Ground;
using navtest::Level;

std::shared_ptr<const NavMesh> BakeOrFail(const std::vector<NavBox>& boxes, const NavBakeSettings& s = {}) {
    NavBakeResult r = BakeNavMeshUncached(boxes, s);
    EXPECT_TRUE(r.mesh) << r.error;
    return r.mesh;
}

// Upward faces must come out walkable whatever way a box is turned, and the slope limit must
// hold: a winding mistake at the frame conversion turns every normal down and bakes nothing.
struct SlopeCase {
    const char* name;
    Vec3 euler;
    bool walkable;
};

class NavSlopeTest : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(NavSlopeTest, TopFaceIsWalkableOnlyUnderTheSlopeLimit) {
    const SlopeCase& c = GetParam();
    NavBox slab{{0, 0, 0}, {6, 0.25f, 6}, Quat::Euler(c.euler), true};
    NavBakeResult r = BakeNavMeshUncached({slab});
    if (!c.walkable) {
        EXPECT_FALSE(r.mesh);
        return;
    }
    ASSERT_TRUE(r.mesh) << r.error;
    Vec3 top = Quat::Euler(c.euler) * Vec3{0, 0.25f, 0};
    if (top.y < 0) top = -top;   // turned over, the other face is on top
    std::optional<Vec3> p = r.mesh->NearestPoint(top, {0.5f, 0.5f, 0.5f});
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->y, top.y, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Boxes, NavSlopeTest,
                         ::testing::Values(SlopeCase{"flat", {0, 0, 0}, true},
                                           SlopeCase{"turned about up", {0, 37, 0}, true},
                                           SlopeCase{"upside down", {0, 0, 180}, true},
                                           SlopeCase{"upside down about X", {180, 0, 0}, true},
                                           SlopeCase{"ramp of 30 degrees about X", {30, 0, 0}, true},
                                           SlopeCase{"ramp of 30 degrees about Z", {0, 0, 30}, true},
                                           SlopeCase{"ramp of 60 degrees about X", {60, 0, 0}, false},
                                           SlopeCase{"ramp of 60 degrees about Z", {0, 0, 60}, false}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Where the mesh is and is not: mirrored axes, obstacles not cut out, or no erosion all show here.
TEST(NavMeshBake, MeshCoversWalkableGroundAndKeepsClearOfObstacles) {
    // Ground only on the forward half (z 0..20), so a mirrored Z would put it at -20..0.
    auto mesh = BakeOrFail({Ground({0, 0, 10}, 20, 10), navtest::Obstacle({5, 1.5f, 10}, {2, 1.5f, 2})});
    ASSERT_TRUE(mesh);
    struct Probe {
        const char* what;
        Vec3 at;
        bool onMesh;
    } probes[] = {
        {"open ground forward", {-8, 0, 6}, true},
        {"behind, where there is no ground", {-8, 0, -6}, false},
        {"on top of the obstacle", {5, 3, 10}, false},
        {"under the obstacle", {5, 0, 10}, false},
        {"within an agent radius of the obstacle", {5, 0, 12.3f}, false},
        {"a metre and a half off the obstacle", {5, 0, 13.5f}, true},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        // The search box may catch a polygon whose nearest point lies outside it: on the mesh means
        // the nearest point is the probe itself.
        std::optional<Vec3> near = mesh->NearestPoint(p.at, {0.1f, 1.0f, 0.1f});
        EXPECT_EQ(near && std::hypot(near->x - p.at.x, near->z - p.at.z) < 0.01f, p.onMesh);
        if (near && p.onMesh) {
            EXPECT_NEAR(near->y, p.at.y, 0.01f) << "heights are the faces' own";
        }
    }
}

TEST(NavMeshBake, GeometryWithNothingWalkableFailsWithAReason) {
    NavBakeResult r = BakeNavMeshUncached({navtest::kWall});
    EXPECT_FALSE(r.mesh);
    EXPECT_EQ(r.error, "no walkable geometry");
}

TEST(NavMeshPath, StatusAndEndPointFollowReachability) {
    auto mesh = BakeOrFail(Level());
    ASSERT_TRUE(mesh);
    struct Case {
        const char* what;
        Vec3 from, to;
        NavPathStatus status;
        Vec3 end;   // where the path should finish
        float tolerance;
    } cases[] = {
        {"open ground", {-10, 0, -10}, {-10, 0, 10}, NavPathStatus::Complete, {-10, 0, 10}, 0.05f},
        {"around the wall", {0, 0, -8}, {0, 0, 8}, NavPathStatus::Complete, {0, 0, 8}, 0.05f},
        {"onto the island", {0, 0, -8}, {40, 0, 0}, NavPathStatus::Partial, {19.5f, 0, 0}, 0.25f},
        {"into the pillar", {0, 0, -8}, {10, 0, 11}, NavPathStatus::Partial, {10, 0, 12.5f}, 0.25f},
        {"from far off the mesh", {0, 0, -80}, {0, 0, 8}, NavPathStatus::Invalid, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavPath path = mesh->FindPath(c.from, c.to);
        EXPECT_EQ(path.status, c.status);
        if (c.status == NavPathStatus::Invalid) {
            EXPECT_TRUE(path.corners.empty());
            continue;
        }
        ASSERT_GE(path.corners.size(), 2u);
        EXPECT_LT(Distance(path.corners.back(), c.end), c.tolerance);
    }
}

TEST(NavMeshPath, PathAroundTheWallTurnsAtItsEnds) {
    auto mesh = BakeOrFail(Level());
    ASSERT_TRUE(mesh);
    NavPath path = mesh->FindPath({-2, 0, -8}, {-2, 0, 8});
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);   // a straight line would cross the wall
    for (size_t i = 1; i + 1 < path.corners.size(); ++i) {
        EXPECT_GT(std::fabs(path.corners[i].x), 6.0f) << "corner " << i;
        EXPECT_LT(std::fabs(path.corners[i].x), 7.5f) << "corner " << i;
    }
    // Shorter way round is the nearer end of the wall (x = -6).
    EXPECT_LT(path.corners[1].x, 0);
    EXPECT_GT(path.Length(), 16.0f);
}

// ---- the bake cache ----

class NavCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ClearNavMeshCache(); }
    void TearDown() override {
        SetNavGeometryProvider(nullptr);
        ClearNavMeshCache();
    }
};

TEST_F(NavCacheTest, SameContentBakesOnceAndChangedContentBakesAgain) {
    const int before = NavMeshBakeCount();
    NavBakeResult first = BakeNavMesh(Level());
    NavBakeResult second = BakeNavMesh(Level());
    ASSERT_TRUE(first.mesh);
    EXPECT_FALSE(first.fromCache);
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(first.mesh, second.mesh);
    EXPECT_EQ(NavMeshBakeCount(), before + 1);

    std::vector<NavBox> moved = Level();
    moved[1].center.x += 0.5f;
    NavBakeSettings wider;
    wider.agentRadius = 0.8f;
    EXPECT_NE(BakeNavMesh(moved).mesh, first.mesh);
    EXPECT_NE(BakeNavMesh(Level(), wider).mesh, first.mesh);
    EXPECT_EQ(NavMeshBakeCount(), before + 3);

    BakeNavMeshUncached(Level());
    EXPECT_EQ(NavMeshBakeCount(), before + 4);
    EXPECT_EQ(BakeNavMesh(Level()).mesh, first.mesh);   // the uncached bake left the cache alone
}

// A scene source with one empty scene, loaded again and again.
class EmptyScenes final : public SceneSource {
public:
    int SceneCount() const override { return 1; }
    std::string SceneName(int) const override { return "Street"; }
    int SceneIndex(const std::string& name) const override { return name == "Street" ? 0 : -1; }
    void Build(World&, int) override {}
    SceneObject* Instantiate(World&, const std::string&, SceneObject*) override { return nullptr; }
};

TEST_F(NavCacheTest, SceneLoadsAskTheProviderAndReloadsReuseTheBake) {
    int asked = 0;
    SetNavGeometryProvider([&](World&) {
        ++asked;
        return Level();
    });
    World w;
    w.SetSceneSource(std::make_shared<EmptyScenes>());
    const int before = NavMeshBakeCount();
    w.LoadSceneNow(0);
    const NavMesh* firstMesh = NavSystem::Of(w).Mesh();
    ASSERT_NE(firstMesh, nullptr);
    w.LoadSceneNow(0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(NavMeshBakeCount(), before + 1);
    EXPECT_EQ(NavSystem::Of(w).Mesh(), firstMesh);

    // A scene with nothing walkable (a menu) leaves no mesh and no error.
    SetNavGeometryProvider([](World&) { return std::vector<NavBox>{navtest::kWall}; });
    w.LoadSceneNow(0);
    EXPECT_EQ(NavSystem::Of(w).Mesh(), nullptr);
    EXPECT_TRUE(w.ErrorLines().empty());
}

}  // namespace
}  // namespace bd
