// The splash and the two main-menu controllers: scene changes, the back key, the cross-scene flag,
// the store and social pages.
#include <gtest/gtest.h>

#include "frontend/MainMenu.h"
#include "frontend/Splash.h"
#include "frontend/mainMenuScript.h"
#include "level/GameConstant.h"
#include "platform/engine/AppConfig.h"
#include "tests/frontend/FrontendFixture.h"

namespace bd::test {
namespace {

class MenusTest : public FrontendTest {
protected:
    void SetUp() override {
        AppConfig config;
        config.bundleIdentifier = "org.busyday.game";
        config.settings = {{"googlePlayPrefix", "https://store.example.org"},
                           {"developerName", "Busy Day Studio"},
                           {"socialPageUrl", "https://social.example.org/busyday"}};
        ApplyAppConfig(config, world);
    }

    mainMenuScript& MakeScriptMenu() {
        World::BuildScope scope(world);
        auto& menu = Make("Menu").AddComponent<mainMenuScript>();
        menu.Loading = Make("Loading");
        return menu;
    }
    MainMenu& MakeMainMenu() {
        World::BuildScope scope(world);
        auto& menu = Make("Menu").AddComponent<MainMenu>();
        menu.loading = Make("Loading Panel", nullptr, false);
        menu.ExitDialog = Make("Exit Dialog", nullptr, false);
        return menu;
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : world.LogLines()) n += l == line;
        return n;
    }
};

// Catches a splash that loads early, late, the wrong index, or runs on real instead of game time.
TEST_F(MenusTest, TheSplashLoadsTheMainMenuAfterTwoAndAHalfSecondsOfGameTime) {
    Make("Splash").AddComponent<Splash>();
    Tick();                    // first frame: the call is scheduled 2.5 s from now
    Tick(159);                 // 2.484 s later
    EXPECT_EQ(world.SceneIndex(), -1) << "still the splash";
    Tick();                    // 2.5 s
    EXPECT_EQ(world.SceneIndex(), 2);
    EXPECT_EQ(world.SceneName(), "MainMenu");
    EXPECT_FALSE(HasErrors()) << Errors();
}

TEST_F(MenusTest, TheSplashWaitsWhileTimeIsFrozen) {
    Make("Splash").AddComponent<Splash>();
    Tick();
    world.SetTimeScale(0);
    Tick(400);
    EXPECT_EQ(world.SceneIndex(), -1);
    world.SetTimeScale(1);
    Tick(160);
    EXPECT_EQ(world.SceneIndex(), 2);
}

// Catches the menu music missing, the cover left up, or a frozen time scale left by a level.
TEST_F(MenusTest, TheScriptMenuStartsTheMusicHidesTheCoverAndRestoresTime) {
    world.SetTimeScale(0);
    auto& menu = MakeScriptMenu();
    Tick();
    EXPECT_FLOAT_EQ(world.TimeScale(), 1.0f);
    EXPECT_FALSE(menu.Loading->ActiveSelf());
    EXPECT_TRUE(music->playing);
    EXPECT_EQ(music->clip, "menu-music");
    EXPECT_TRUE(music->loop);
}

// Catches the back key doing nothing, logging without quitting, or a line without its trailing space.
TEST_F(MenusTest, BackOnTheScriptMenuQuitsWithTheLogLine) {
    MakeScriptMenu();
    Tick();
    EXPECT_FALSE(world.GetDevice().quitRequested);
    Tap(Key::Escape);
    EXPECT_TRUE(world.GetDevice().quitRequested);
    EXPECT_EQ(Count("Escape button pressed and game is quit "), 1);
}

// Catches a dialog shown only once, a quit on back, or the ad request missing on a later press.
TEST_F(MenusTest, BackOnTheMainMenuShowsTheExitDialogAndRequestsPlacementOneEveryTime) {
    ToplarkSdk& ads = AddAdFacade();
    auto& menu = MakeMainMenu();
    Tick();
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        menu.ExitDialog->SetActive(false);   // the dialog's "no" button
        Tap(Key::Escape);
        EXPECT_TRUE(menu.ExitDialog->ActiveSelf());
        EXPECT_EQ(ads.SequenceCount(1), press);
        EXPECT_FALSE(world.GetDevice().quitRequested);
        Tick();
        EXPECT_TRUE(menu.ExitDialog->ActiveSelf());
        EXPECT_EQ(ads.SequenceCount(1), press) << "only a key going down counts, not a key held";
    }
    EXPECT_EQ(ads.SequenceCount(0) + ads.SequenceCount(2), 0);
    EXPECT_EQ(Count("Escape button pressed and game is quit "), 0);
    menu.exit();
    EXPECT_TRUE(world.GetDevice().quitRequested);
}

TEST_F(MenusTest, BackOnTheMainMenuWithoutAnAdFacadeStillShowsTheDialog) {
    auto& menu = MakeMainMenu();
    Tick();
    Tap(Key::Escape);
    EXPECT_TRUE(menu.ExitDialog->ActiveSelf());
    EXPECT_FALSE(HasErrors()) << Errors();
}

// Catches the splash ad asked only once, or still asked by a menu that is switched off.
TEST_F(MenusTest, TheMainMenuAsksForTheSplashAdOnEveryGuiPassWhileEnabled) {
    AddAdFacade();
    auto& menu = MakeMainMenu();
    Tick(5);
    EXPECT_EQ(AskedTimes("StartApp", "show splash"), 5);
    menu.SetEnabled(false);
    Tick(5);
    EXPECT_EQ(AskedTimes("StartApp", "show splash"), 5);
}

// Catches the flag kept from an earlier choice, the wrong scene name, or the cover not shown.
TEST_F(MenusTest, PlayAndTrucksSetTheTruckFlagAndLoadTheirScenes) {
    struct Case {
        void (mainMenuScript::*button)();
        bool flag;
        const char* scene;
    } const sequence[] = {
        {&mainMenuScript::Trucks, true, "TruckSelection"},
        {&mainMenuScript::play, false, "PlayerSelection"},
        {&mainMenuScript::play, false, "PlayerSelection"},
        {&mainMenuScript::Trucks, true, "TruckSelection"},
    };
    for (const Case& c : sequence) {
        SCOPED_TRACE(c.scene);
        GameConstant::isTruckButtonClicked = !c.flag;
        auto& menu = MakeScriptMenu();
        Tick();
        int clicks = effects->playCount;
        (menu.*c.button)();
        EXPECT_EQ(GameConstant::isTruckButtonClicked, c.flag);
        EXPECT_TRUE(menu.Loading->ActiveSelf());
        EXPECT_EQ(effects->playCount, clicks + 1) << "the button sound comes first";
        Tick();
        EXPECT_EQ(world.SceneName(), c.scene);
        AddSoundManager();   // the scene change took the old one
    }
}

// Catches a hard-coded address, a missing query key, or an unencoded developer name.
TEST_F(MenusTest, PageButtonsOpenTheAddressesBuiltFromTheSettings) {
    auto& scriptMenu = MakeScriptMenu();
    auto& mainMenu = MakeMainMenu();
    Tick();
    scriptMenu.moreApps();
    mainMenu.More();
    mainMenu.RateUS();
    mainMenu.facebook();
    std::vector<std::string> expected = {
        "https://store.example.org/store/apps/developer?id=Busy%20Day%20Studio",
        "https://store.example.org/store/apps/developer?id=Busy%20Day%20Studio&hl=en",
        "https://store.example.org/store/apps/details?id=org.busyday.game",
        "https://social.example.org/busyday",
    };
    EXPECT_EQ(world.GetDevice().openedUrls, expected);
    EXPECT_EQ(effects->playCount, 1) << "only mainMenuScript's button plays the click";
}

// Catches the level selection loaded directly instead of through the panel's bar.
TEST_F(MenusTest, ToLevelSelectionOnlyActivatesTheLoadingPanel) {
    auto& menu = MakeMainMenu();
    Tick();
    menu.ToLevelSelection();
    EXPECT_TRUE(menu.loading->ActiveSelf());
    Tick(10);
    EXPECT_EQ(world.SceneIndex(), -1);
}

}  // namespace
}  // namespace bd::test
