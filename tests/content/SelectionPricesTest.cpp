// The selection screens of the build that share their unlock keys ("Player" + n for the riders,
// "Bike" + n for the bikes and the trucks) ask the same price for each key, so buying an item on one
// screen never opens a dearer one on another for nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "frontend/truckSelection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/World.h"

namespace bd {
namespace {

TEST(SelectionPrices, EveryUnlockKeyCostsTheSameOnEveryScreenThatSellsIt) {
    World world;
    auto content = JsonContent::Open(std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content");
    world.SetSceneSource(content);
    std::map<std::string, std::vector<int>> priceOfKey;   // "Bike2" -> the prices asked for it
    std::map<std::string, int> screensOfPrefix;
    for (int i = 0; i < content->SceneCount(); ++i) {
        world.LoadSceneNow(i);
        for (truckSelection* screen : world.FindObjectsOfType<truckSelection>()) {
            std::string prefix = screen->IsPlayerSelection ? "Player" : "Bike";
            ++screensOfPrefix[prefix];
            ASSERT_EQ(screen->cost.size(), screen->trucks.size()) << content->SceneName(i);
            for (size_t n = 0; n < screen->cost.size(); ++n)
                priceOfKey[prefix + std::to_string(n + 1)].push_back(screen->cost[n]);
        }
    }
    EXPECT_EQ(screensOfPrefix["Bike"], 2) << "the bike and the truck screens";
    for (const auto& [key, prices] : priceOfKey) {
        SCOPED_TRACE(key);
        for (int p : prices) EXPECT_EQ(p, prices.front());
    }
}

}  // namespace
}  // namespace bd
