// Baked navigation files: a fresh file gives back the mesh it was written from, and anything else
// (other geometry, other settings, a damaged or missing file) is never used: the mesh is baked.
#include "platform/nav/NavBakeFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "nav/NavTestLevel.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

class NavBakeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearNavMeshCache();
        dir_ = fs::temp_directory_path() / ("busyday-navbake-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        path_ = (dir_ / "Level.walk.nav").string();
        NavBakeResult r = BakeNavMeshUncached(navtest::Level());
        ASSERT_TRUE(r.mesh) << r.error;
        baked_ = r.mesh;
        ASSERT_TRUE(WriteNavBakeFile(path_, *baked_, NavInputHash(navtest::Level(), {}), nullptr));
    }
    void TearDown() override {
        ClearNavMeshCache();
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::string path_;
    std::shared_ptr<const NavMesh> baked_;
};

// Catches a file that loses or reorders the tile, or a mesh rebuilt from it without its islands or
// exact surfaces: the same paths, partial ones included, corner for corner.
TEST_F(NavBakeFileTest, AFreshFileGivesTheSamePathsWithoutABake) {
    const int bakes = NavMeshBakeCount();
    NavLoadResult loaded = LoadOrBakeNavMesh(navtest::Level(), {}, path_);
    ASSERT_TRUE(loaded.bake.mesh) << loaded.bake.error;
    EXPECT_EQ(loaded.file, NavBakeFileState::Fresh);
    EXPECT_TRUE(loaded.bake.fromFile);
    EXPECT_EQ(NavMeshBakeCount(), bakes);
    EXPECT_EQ(loaded.bake.mesh->TileData(), baked_->TileData());
    const std::pair<Vec3, Vec3> trips[] = {
        {{-10, 0, -10}, {10, 0, 5}},    // round the wall
        {{-15, 0, 15}, {15, 0, -15}},   // past the pillar
        {{0, 0, -5}, {40, 0, 0}},       // to the island: partial
        {{0, 0, -5}, {10, 0, 10}},      // into the pillar: partial
    };
    for (auto [from, to] : trips) {
        SCOPED_TRACE(testing::Message() << "from " << from.x << "," << from.z << " to " << to.x << "," << to.z);
        NavPath a = baked_->FindPath(from, to), b = loaded.bake.mesh->FindPath(from, to);
        EXPECT_EQ(a.status, b.status);
        ASSERT_EQ(a.corners.size(), b.corners.size());
        for (size_t i = 0; i < a.corners.size(); ++i) EXPECT_LT(Distance(a.corners[i], b.corners[i]), 1e-5f);
    }
    // A second load of the same scene reads nothing.
    EXPECT_TRUE(LoadOrBakeNavMesh(navtest::Level(), {}, path_).bake.fromCache);
}

// Catches a stale or broken file being trusted: each case must bake, and must say why.
TEST_F(NavBakeFileTest, AStaleDamagedOrMissingFileIsBakedInstead) {
    std::vector<NavBox> moved = navtest::Level();
    moved[1].center.x += 3;   // the wall moved
    NavBakeSettings wider;
    wider.agentRadius = 1.2f;
    auto corrupt = [&](std::streamoff at) {
        std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(at);
        f.put('\x5a');
    };
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::vector<NavBox> boxes;
        NavBakeSettings settings;
        NavBakeFileState expected;
    };
    const Case cases[] = {
        {"other geometry", [] {}, moved, {}, NavBakeFileState::Stale},
        {"other settings", [] {}, navtest::Level(), wider, NavBakeFileState::Stale},
        {"a byte of the tile changed", [&] { corrupt(100); }, navtest::Level(), {}, NavBakeFileState::Damaged},
        {"not a baked file", [&] { corrupt(0); }, navtest::Level(), {}, NavBakeFileState::Damaged},
        {"cut short", [&] { fs::resize_file(path_, fs::file_size(path_) / 2); }, navtest::Level(), {},
         NavBakeFileState::Damaged},
        {"no file", [&] { fs::remove(path_); }, navtest::Level(), {}, NavBakeFileState::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearNavMeshCache();
        ASSERT_TRUE(WriteNavBakeFile(path_, *baked_, NavInputHash(navtest::Level(), {}), nullptr));
        c.spoil();
        EXPECT_EQ(CheckNavBakeFile(path_, NavInputHash(c.boxes, c.settings)), c.expected);
        const int bakes = NavMeshBakeCount();
        NavLoadResult loaded = LoadOrBakeNavMesh(c.boxes, c.settings, path_);
        EXPECT_EQ(loaded.file, c.expected);
        ASSERT_TRUE(loaded.bake.mesh) << loaded.bake.error;
        EXPECT_FALSE(loaded.bake.fromFile);
        EXPECT_EQ(NavMeshBakeCount(), bakes + 1);
        EXPECT_EQ(loaded.bake.mesh->TileData(), BakeNavMeshUncached(c.boxes, c.settings).mesh->TileData());
    }
}

// Catches a scene name that reaches outside the folder of baked files.
TEST(NavBakeFilePathTest, SceneNamesStayInsideTheFolder) {
    EXPECT_EQ(NavBakeFilePath("nav", "GamePlay", kWalkingAgent), "nav/GamePlay.walk.nav");
    EXPECT_EQ(NavBakeFilePath("nav", "Player Selection", kCarAgent), "nav/Player_Selection.car.nav");
    for (const char* scene : {"../../etc/x", "..", "/abs", "a/../../b"}) {
        fs::path p = NavBakeFilePath("nav", scene, kWalkingAgent);
        EXPECT_EQ(p.parent_path(), "nav") << scene;
        EXPECT_NE(p.filename().string().front(), '.') << scene;
    }
}

}  // namespace
}  // namespace bd
