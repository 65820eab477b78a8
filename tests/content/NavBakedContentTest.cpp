// The navigation meshes baked ahead of time for the game's own content: they are fresh (a change to
// a scene's geometry needs `busyday bake`), and the gameplay scene plans the same paths from them as
// from a bake made now, for the walking agent and for the car.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "level/Manager.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/World.h"
#include "platform/nav/NavBakeFile.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"

namespace bd {
namespace {

const std::string kContent = std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content";

// Catches content whose geometry changed without a new bake: the message names the scene and the command.
TEST(NavBakedContentTest, TheBakedMeshesAreFresh) {
    std::string out;
    FILE* p = popen((std::string(BUSYDAY_EXE) + " validate '" + kContent + "' 2>&1").c_str(), "r");
    ASSERT_TRUE(p);
    std::array<char, 4096> buf;
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    EXPECT_EQ(pclose(p), 0) << out;
}

// Catches a baked file that plans differently from the bake it stands for: the bot and the family
// walk these paths, so every corner must match.
TEST(NavBakedContentTest, TheGameplaySceneFindsTheSamePathsFromTheBakedFile) {
    auto content = JsonContent::Open(kContent);
    World world;
    world.SetSceneSource(content);
    SetNavBakeFolder(kContent + "/navmesh");
    ClearNavMeshCache();
    world.LoadSceneNow(content->SceneIndex("GamePlay"));
    const std::vector<NavBox> boxes = NavSceneGeometry(world);
    // What the bot bakes for: as wide as the level's car plus a margin, as tall as its body.
    NavBakeSettings car = NavSystem::Of(world).BakeSettings();
    ASSERT_TRUE(Manager::instance);
    SceneObject* carObject = Manager::instance->CarControls.Get();
    BoxCollider* body = carObject ? carObject->GetComponent<BoxCollider>() : nullptr;
    ASSERT_TRUE(body);
    car.agentRadius = std::max(car.agentRadius, 0.5f * std::max(body->size.x, 1.0f) + 0.3f);
    car.agentHeight = std::max(1.0f, body->size.y);
    struct Trip {
        Vec3 from, to;
    };
    const Trip trips[] = {
        {{13.5f, 0.2f, -7.0f}, {64.0f, 0.2f, 20.5f}},    // garage to the market
        {{13.5f, 0.2f, -7.0f}, {25.0f, 0.2f, 68.0f}},    // garage to the school
        {{-7.5f, 0.2f, -3.8f}, {5.0f, 0.2f, -11.6f}},    // inside the house
        {{64.0f, 0.2f, 20.0f}, {76.6f, 0.2f, 44.0f}},    // through the market
        {{42.5f, 0.2f, 19.0f}, {13.5f, 0.2f, 1.0f}},     // cafe to home
        {{13.5f, 0.2f, -7.0f}, {500, 0, 500}},           // far off the mesh: partial
    };
    for (auto [agent, settings] : {std::pair{kWalkingAgent, NavSystem::Of(world).BakeSettings()}, std::pair{kCarAgent, car}}) {
        SCOPED_TRACE(agent);
        ClearNavMeshCache();
        NavLoadResult loaded = LoadOrBakeNavMesh(boxes, settings, NavBakeFilePath(kContent + "/navmesh", "GamePlay", agent));
        ASSERT_TRUE(loaded.bake.fromFile) << "the baked file is " << NavBakeFileStateName(loaded.file)
                                          << "; run `busyday bake`";
        NavBakeResult fresh = BakeNavMeshUncached(boxes, settings);
        ASSERT_TRUE(fresh.mesh) << fresh.error;
        for (const Trip& t : trips) {
            SCOPED_TRACE(testing::Message() << "to " << t.to.x << "," << t.to.z);
            NavPath a = fresh.mesh->FindPath(t.from, t.to), b = loaded.bake.mesh->FindPath(t.from, t.to);
            EXPECT_NE(a.status, NavPathStatus::Invalid);
            EXPECT_EQ(a.status, b.status);
            ASSERT_EQ(a.corners.size(), b.corners.size());
            for (size_t i = 0; i < a.corners.size(); ++i) EXPECT_LT(Distance(a.corners[i], b.corners[i]), 1e-5f);
        }
    }
    SetNavBakeFolder({});
    ClearNavMeshCache();
}

}  // namespace
}  // namespace bd
