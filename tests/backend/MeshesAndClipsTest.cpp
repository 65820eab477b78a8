// The built-in shapes (sizes the level designers place by, faces the right way out) and the sounds
// made at start (each clip name gets its sound, exactly as long as the clip is declared).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/backend/ClipSynth.h"
#include "platform/backend/Meshes.h"

namespace bd {
namespace {

struct ShapeCase {
    MeshKind kind;
    Vec3 size;   // extent of the bounding box
};

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MeshShapes, HaveTheDocumentedSizeAndFaceOutwards) {
    const ShapeCase& c = GetParam();
    std::vector<MeshVertex> v = BuildMesh(c.kind);
    ASSERT_FALSE(v.empty());
    ASSERT_EQ(v.size() % 3, 0u);
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (auto& p : v) {
        lo = {std::min(lo.x, p.position.x), std::min(lo.y, p.position.y), std::min(lo.z, p.position.z)};
        hi = {std::max(hi.x, p.position.x), std::max(hi.y, p.position.y), std::max(hi.z, p.position.z)};
        EXPECT_NEAR(p.normal.Magnitude(), 1, 1e-4f);
    }
    Vec3 extent = hi - lo, centre = (hi + lo) * 0.5f;
    EXPECT_NEAR(extent.x, c.size.x, 1e-3f);
    EXPECT_NEAR(extent.y, c.size.y, 1e-3f);
    EXPECT_NEAR(extent.z, c.size.z, 1e-3f);
    EXPECT_NEAR(centre.Magnitude(), 0, 1e-3f);
    // Every triangle is wound the same way relative to its normals (what culling relies on), and a
    // closed shape's faces point away from its centre.
    for (size_t i = 0; i < v.size(); i += 3) {
        Vec3 n = Cross(v[i + 1].position - v[i].position, v[i + 2].position - v[i].position);
        ASSERT_GT(n.Magnitude(), 0) << "degenerate triangle " << i / 3;
        ASSERT_GT(Dot(n, v[i].normal + v[i + 1].normal + v[i + 2].normal), 0) << "triangle " << i / 3 << " wound backwards";
        if (c.kind != MeshKind::Plane) {
            Vec3 mid = (v[i].position + v[i + 1].position + v[i + 2].position) / 3;
            ASSERT_GT(Dot(n, mid), -1e-6f) << "triangle " << i / 3 << " faces inwards";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MeshShapes,
                         ::testing::Values(ShapeCase{MeshKind::Box, {1, 1, 1}}, ShapeCase{MeshKind::Sphere, {1, 1, 1}},
                                           ShapeCase{MeshKind::Cylinder, {1, 2, 1}}, ShapeCase{MeshKind::Capsule, {1, 2, 1}},
                                           ShapeCase{MeshKind::Plane, {1, 0, 1}}));

TEST(ClipSynth, NamesPickTheirSoundAndClipsLastTheirDeclaredLength) {
    struct Case {
        const char* name;
        ClipSound sound;
    } cases[] = {{"button", ClipSound::Click},          {"UI Click", ClipSound::Click},
                 {"MainMenu", ClipSound::MenuMusic},    {"GamePlay", ClipSound::GameplayMusic},
                 {"LevelComplete", ClipSound::LevelComplete}, {"LevelFail", ClipSound::LevelFail},
                 {"horn", ClipSound::Silent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SoundForClip(c.name), c.sound);
        std::vector<int16_t> pcm = SynthesizeClip(c.sound, 0.5f, 8000);
        EXPECT_EQ(pcm.size(), 2u * 4000);
        int peak = 0;
        for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
        if (c.sound == ClipSound::Silent) EXPECT_EQ(peak, 0);
        else EXPECT_GT(peak, 2000) << "audible";
        EXPECT_LT(std::abs(pcm.back()), 200) << "ends near silence, so a loop does not click";
    }
}

}  // namespace
}  // namespace bd
