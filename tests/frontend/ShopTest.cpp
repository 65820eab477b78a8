// The outfit shop: the video counter, the outfit buttons, the choice stored in "mom", and the
// rewarded video's finish result.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "frontend/shop.h"
#include "platform/ads/AdStandIns.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/SettingsStore.h"
#include "tests/frontend/FrontendFixture.h"

namespace bd::test {
namespace {

class ShopTest : public FrontendTest {
protected:
    void SetUp() override {
        AppConfig config;
        config.settings = {{"corvelGameId", "1234567"}};
        ApplyAppConfig(config, world);
    }
    // The scene's initial state: the red outfit on show with its button disabled, the next button up.
    shop& MakeShop() {
        World::BuildScope scope(world);
        auto& s = Make("Shop").AddComponent<shop>();
        s.mom = {Make("Red Display"), Make("Blue Display", nullptr, false)};
        auto& redButton = Make("Red Button").AddComponent<Button>();
        auto& blueButton = Make("Blue Button").AddComponent<Button>();
        redButton.interactable = false;
        s.button = {redButton, blueButton};
        s.loading1 = Make("Play Loading", nullptr, false);
        s.loading2 = Make("Levels Loading", nullptr, false);
        s.WatchAdsBtn = Make("Watch Video", nullptr, false);
        s.AdsCountText = Make("Count").AddComponent<Text>();
        s.Mom1 = Make("Mom Red");
        s.Mom2 = Make("Mom Blue", nullptr, false);
        s.Nextbtn = Make("Next");
        return s;
    }
    // The outfit buttons of the scene switch the two models.
    static void ShowBlue(shop& s, bool blue) {
        s.Mom1->SetActive(!blue);
        s.Mom2->SetActive(blue);
    }
};

// Catches a count that is reset on every visit, or an existing 0 or negative count overwritten.
TEST_F(ShopTest, TheFirstVisitCreatesTheCountAndLaterVisitsKeepIt) {
    struct Case {
        std::optional<int> stored;
        int after;
        const char* text;
    } const cases[] = {{std::nullopt, 3, "3"}, {0, 0, "0"}, {2, 2, "2"}, {-4, -4, "-4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        world.Settings().DeleteAll();
        if (c.stored) world.Settings().SetInt("AdsCount", *c.stored);
        auto& s = MakeShop();
        Tick();
        EXPECT_EQ(Setting("AdsCount"), c.after);
        EXPECT_EQ(s.AdsCountText->text, c.text);
        world.Destroy(s.Object());
        Tick();
    }
    EXPECT_FALSE(HasErrors()) << Errors();
}

// Catches the buttons swapped, the watch button shown for the red outfit, or a negative count
// treated as none left.
TEST_F(ShopTest, WhileVideosRemainTheBlueOutfitShowsTheWatchButtonInPlaceOfNext) {
    struct Case {
        int count;
        bool blue;
        bool watchShown, nextShown;
    } const cases[] = {
        {3, false, false, true},
        {3, true, true, false},
        {-2, true, true, false},
        {-2, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.blue ? " blue" : " red"));
        world.Settings().SetInt("AdsCount", c.count);
        auto& s = MakeShop();
        Tick();
        ShowBlue(s, c.blue);
        Tick();
        EXPECT_EQ(s.WatchAdsBtn->ActiveSelf(), c.watchShown);
        EXPECT_EQ(s.Nextbtn->ActiveSelf(), c.nextShown);
        world.Destroy(s.Object());
        Tick();
    }
}

// Catches a count of 0 that brings the next button back (the blue outfit would then be free).
TEST_F(ShopTest, AtZeroTheWatchButtonHidesAndTheNextButtonKeepsItsState) {
    world.Settings().SetInt("AdsCount", 1);
    auto& s = MakeShop();
    ShowBlue(s, true);
    Tick();
    ASSERT_TRUE(s.WatchAdsBtn->ActiveSelf());
    ASSERT_FALSE(s.Nextbtn->ActiveSelf());
    world.Settings().SetInt("AdsCount", 0);
    Tick();
    EXPECT_FALSE(s.WatchAdsBtn->ActiveSelf());
    EXPECT_FALSE(s.Nextbtn->ActiveSelf());
    EXPECT_EQ(s.AdsCountText->text, "0");
    ShowBlue(s, false);
    Tick(3);
    EXPECT_FALSE(s.Nextbtn->ActiveSelf()) << "at 0 the screen changes neither button";
}

TEST_F(ShopTest, AStoredBlueChoiceOpensOnTheSecondOutfit) {
    world.Settings().SetInt("mom", 1);
    auto& s = MakeShop();
    Tick();
    EXPECT_FALSE(s.mom[0]->ActiveSelf());
    EXPECT_TRUE(s.mom[1]->ActiveSelf());
    EXPECT_FALSE(s.button[0]->interactable);
    EXPECT_TRUE(s.button[1]->interactable);
}

// Catches play() storing blue, or storing red while the blue outfit is on show.
TEST_F(ShopTest, PlayStoresRedOnlyWhileTheRedOutfitIsOnShow) {
    struct Case {
        const char* name;
        bool blue;
        std::optional<int> stored;
        int after;   // -999: still missing
    } const cases[] = {
        {"red on show, blue chosen before", false, 1, 0},
        {"red on show, nothing chosen", false, std::nullopt, 0},
        {"blue on show, blue chosen", true, 1, 1},
        {"blue on show, nothing chosen", true, std::nullopt, -999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Settings().DeleteAll();
        if (c.stored) world.Settings().SetInt("mom", *c.stored);
        auto& s = MakeShop();
        Tick();
        ShowBlue(s, c.blue);
        Tick();
        s.play();
        EXPECT_EQ(Setting("mom"), c.after);
        EXPECT_TRUE(s.loading1->ActiveSelf());
        EXPECT_FALSE(s.loading2->ActiveSelf());
        world.Destroy(s.Object());
        Tick();
    }
}

TEST_F(ShopTest, TheOutfitAndLevelsButtons) {
    auto& s = MakeShop();
    Tick();
    s.bluemom();
    EXPECT_EQ(Setting("mom"), 1);
    s.redmom();
    EXPECT_EQ(Setting("mom"), 0);
    s.levels();
    EXPECT_TRUE(s.loading2->ActiveSelf());
    EXPECT_FALSE(s.loading1->ActiveSelf());
}

// How a video from the watch button ends, and the count it leaves from the first visit's 3.
enum class VideoEnd { Finish, Skip, Fail };
struct VideoCase {
    const char* name;
    VideoEnd end;
    int after;
};

void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }

class ShopVideoTest : public ShopTest, public ::testing::WithParamInterface<VideoCase> {};

// Catches a video that is not counted, counted twice (per-show result and event both), or a
// skipped or failed one that is counted.
TEST_P(ShopVideoTest, OnlyAFinishedVideoLowersTheCountAndOnlyOnce) {
    const VideoCase& c = GetParam();
    shop& s = MakeShop();
    Tick();
    if (c.end != VideoEnd::Fail) Tick(40);   // the placement loads in half a second; before that it fails
    s.WatchAds();
    if (c.end == VideoEnd::Skip) {
        Tick(10);
        GetAdPresenter(world).Close();
    }
    Tick(400);   // the stand-in's video is five seconds long
    EXPECT_FALSE(GetAdPresenter(world).IsShowing());
    EXPECT_EQ(Setting("AdsCount"), c.after);
    bool initialised = false;
    for (auto& call : AdStandIns::Of(world).Calls())
        initialised |= call.network == "Corvel" && call.call == "initialise 1234567";
    EXPECT_TRUE(initialised) << "the service gets the game id from the settings";
}

INSTANTIATE_TEST_SUITE_P(Results, ShopVideoTest,
                         ::testing::Values(VideoCase{"Finished", VideoEnd::Finish, 2}, VideoCase{"Skipped", VideoEnd::Skip, 3},
                                           VideoCase{"Failed", VideoEnd::Fail, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopTest, TheFinishOperationCountsFinishedResultsOfAnyPlacement) {
    world.Settings().SetInt("AdsCount", 0);
    auto& s = MakeShop();
    Tick();
    s.OnCorvelAdsDidFinish("video", ShowResult::Finished);
    s.OnCorvelAdsDidFinish("rewardedVideo", ShowResult::Skipped);
    s.OnCorvelAdsDidFinish("rewardedVideo", ShowResult::Failed);
    s.OnCorvelAdsDidFinish("rewardedVideo", ShowResult::Finished);
    EXPECT_EQ(Setting("AdsCount"), -2) << "no floor at 0";
}

}  // namespace
}  // namespace bd::test
