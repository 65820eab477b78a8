// The selection screens' ways to earn cash, on the shipped screens: the rewarded video pays 200 once
// for a video watched to its end and nothing otherwise (skipped, failed, or ended after the screen
// was left); the gift pays once per calendar day of the device clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ads/AdStandIns.h"
#include "platform/clock/Clock.h"
#include "platform/engine/Button.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {
namespace {

const char* const kScreens[] = {"BikeSelection", "TruckSelection", "PlayerSelection"};

// A fresh run (the video service keeps its placements for a whole run) on one selection screen,
// with 100$ to start from.
struct ScreenRun {
    ScreenRun(const std::string& scene, AdFill videoFill = {1.0, 0.1}) {
        content = JsonContent::Open(std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content");
        world.SetSceneSource(content);
        world.Settings().SetInt("Cash", 100);
        AdStandIns::Of(world).SetFill("Corvel", videoFill);
        world.LoadSceneNow(content->SceneIndex(scene));
        Seconds(1);   // the video service has its placements ready
    }
    ~ScreenRun() { EXPECT_EQ(world.ErrorLines(), std::vector<std::string>{}); }
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) world.Tick(1.0 / 60);
    }
    void Press(const std::string& path) {
        Button* b = world.FindPath(path)->GetComponent<Button>();
        ASSERT_TRUE(CanPress(*b)) << path;
        b->Click();
    }
    int Cash() { return world.Settings().GetInt("Cash", 0); }

    World world;
    std::shared_ptr<JsonContent> content;
};

TEST(SelectionRewards, AVideoWatchedToItsEndPaysOnceAndNothingElsePays) {
    enum class End { Watched, Skipped, NoFill, ScreenLeft };
    struct Case {
        const char* name;
        End end;
        int paid;
    } cases[] = {{"watched", End::Watched, 200}, {"skipped", End::Skipped, 0}, {"no fill", End::NoFill, 0},
                 {"the screen left", End::ScreenLeft, 0}};
    for (const char* scene : kScreens) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(scene) + ", " + c.name);
            ScreenRun r(scene, {c.end == End::NoFill ? 0.0 : 1.0, 0.1});
            r.world.FindPath("Canvas/Need Cash")->SetActive(true);   // as a price above the cash shows it
            r.Press("Canvas/Need Cash/Watch");
            r.Press("Canvas/Need Cash/Watch");   // a second press while it plays shows no second video
            r.Seconds(1);
            if (c.end == End::Skipped) AdStandIns::Of(r.world).Presenter().Close();
            if (c.end == End::ScreenLeft) r.world.LoadSceneNow(r.content->SceneIndex("MainMenu"));
            r.Seconds(6);
            EXPECT_FALSE(AdStandIns::Of(r.world).Presenter().IsShowing());
            EXPECT_EQ(r.Cash(), 100 + c.paid);
        }
    }
}

TEST(SelectionRewards, TheGiftPaysOncePerCalendarDay) {
    for (const char* scene : kScreens) {
        SCOPED_TRACE(scene);
        DeviceClock::Pin({2026, 12, 24, 9, 0, 0});
        ScreenRun r(scene);
        r.Press("Canvas/Gift");
        EXPECT_EQ(r.Cash(), 600);
        r.Seconds(3);   // the "added" dialogue goes
        Button* gift = r.world.FindPath("Canvas/Gift")->GetComponent<Button>();
        EXPECT_FALSE(CanPress(*gift)) << "claimed today";
        gift->Click();   // even a click that got through pays nothing more today
        EXPECT_EQ(r.Cash(), 600);
        DeviceClock::Pin({2026, 12, 25, 0, 0, 1});
        r.Seconds(0.1);
        r.Press("Canvas/Gift");
        EXPECT_EQ(r.Cash(), 1100);
    }
    DeviceClock::Unpin();
}

}  // namespace
}  // namespace bd
