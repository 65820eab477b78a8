// The consent screen on first and later launches and quit; the native ad panel.
#include "AdsFixture.h"
#include "ads/AdMobNativeAdvance.h"
#include "ads/PrivacyPolicyController.h"
#include "platform/engine/Button.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/SettingsStore.h"

namespace bd::test {
namespace {

// Continue leads into the Boot scene, which creates a ToplarkSdk held in a static pointer. That
// pointer outlives the test's world, so TearDown clears it and the next test begins without one.
class ConsentTest : public AdsWorld {
protected:
    void TearDown() override { ToplarkSdk::instance = nullptr; }
    // Asks CanPress before clicking, so a button a player could not press fails with its reason
    // instead of being clicked anyway. A failed ASSERT leaves only this helper; the calling test
    // runs on.
    void Press(const std::string& path) {
        Button* b = Find<Button>(path);
        ASSERT_NE(b, nullptr) << path;
        std::string why;
        ASSERT_TRUE(CanPress(*b, &why)) << why;
        b->Click();
    }
};

TEST_F(ConsentTest, FirstLaunchWaitsAndContinueStoresConsentAndMovesOn) {
    Load("Consent");
    Frames(30);
    EXPECT_EQ(world_.SceneName(), "Consent");
    EXPECT_FALSE(world_.Settings().HasKey("PolicyAgreed"));
    Press("Consent/Policy");
    // This is policyHost from Configure with /PrivacyPolicy.html added. The whole list is
    // compared, so opening a second address would fail too.
    EXPECT_EQ(world_.GetDevice().openedUrls, std::vector<std::string>{"https://policy.example.org/PrivacyPolicy.html"});
    EXPECT_EQ(world_.SceneName(), "Consent");   // the game stays where it is
    Press("Consent/Continue");
    EXPECT_EQ(world_.Settings().GetInt("PolicyAgreed"), 1);
    Frames(1);
    EXPECT_EQ(world_.SceneName(), "Boot");
}

TEST_F(ConsentTest, LaterLaunchesPassStraightThrough) {
    world_.Settings().SetInt("PolicyAgreed", 1);
    Load("Consent");
    Frames(1);   // the first frame asks for the next scene, which comes at the end of it
    EXPECT_EQ(world_.SceneName(), "Boot");
}

TEST_F(ConsentTest, OnlyExactlyOnePassesAndQuitStoresNothing) {
    // 0 is a stored key that still does not count as consent; 2 and -1 rule out a plain non-zero
    // test. Each value gets a fresh world, which leaves the settings of world_ untouched for the
    // quit check below.
    for (int stored : {0, 2, -1}) {
        SCOPED_TRACE(stored);
        World w;
        w.SetSceneSource(content_);
        w.Settings().SetInt("PolicyAgreed", stored);
        w.LoadSceneNow(content_->SceneIndex("Consent"));
        // Two frames are one more than a stored 1 needs to reach Boot.
        w.Tick(1.0f / 60);
        w.Tick(1.0f / 60);
        EXPECT_EQ(w.SceneName(), "Consent");
    }
    Load("Consent");
    Frames(2);
    Press("Consent/Quit");
    EXPECT_TRUE(world_.GetDevice().quitRequested);
    EXPECT_FALSE(world_.Settings().HasKey("PolicyAgreed"));
}

class NativeAdTest : public AdsWorld {};

TEST_F(NativeAdTest, TheLoadedAdIsShownOnceOnTheNextFrame) {
    Load("Native");
    auto& panel = *Find<AdMobNativeAdvance>("Panel");
    Frames(1);
    EXPECT_TRUE(Logged(std::string("Ad ID : ") + TestUnits::kCustomNative));
    panel.AdClicked();   // a tap before the ad has arrived does nothing
    EXPECT_FALSE(Logged("Clicking on native MainImage"));
    ASSERT_TRUE(FramesUntil([&] { return Logged("template 2 displayed"); }));
    EXPECT_EQ(Find<RawImage>("Panel")->textureWidth, 64);
    // Ten more frames would reveal a second showing; the counts below must still be one.
    Frames(10);
    EXPECT_EQ(LogCount("temlate id : " + std::to_string(TestUnits::kNativeTemplate2)), 1u);
    EXPECT_EQ(LogCount("available assets name : Image2"), 1u);
    EXPECT_EQ(LogStartingWith("available assets name : ").size(), 3u);
    Find<Button>("Panel")->Click();
    EXPECT_TRUE(Logged("Clicking on native MainImage"));
    std::vector<std::string> asked;
    for (auto& c : AdStandIns::Of(world_).Calls()) asked.push_back(c.call);
    // Only the last two calls are compared, so those made while loading do not matter. The click
    // comes before the impression.
    EXPECT_EQ(std::vector<std::string>(asked.end() - 2, asked.end()),
              (std::vector<std::string>{"native click MainImage", "native impression"}));
}

TEST_F(NativeAdTest, TheDriverPicksTheTemplateOfTheNextAdOnce) {
    AdsDriverCommand(world_, {"native", std::to_string(TestUnits::kNativeTemplate1)});
    Load("Native");
    ASSERT_TRUE(FramesUntil([&] { return Logged("template 1 displayed"); }));
    // The log is not cleared by a scene load, so this line must be absent now for the wait after
    // the second load to prove anything.
    EXPECT_FALSE(Logged("template 2 displayed"));
    Load("Native");   // the next one is the loader's own template again
    ASSERT_TRUE(FramesUntil([&] { return Logged("template 2 displayed"); }));
}

TEST_F(NativeAdTest, AFailedLoadIsLoggedAndThePanelStaysEmpty) {
    // Set before the scene loads, so that the panel's own request meets it.
    AdStandIns::Of(world_).SetFill("AdMob", {0.0, 0.1});
    Load("Native");
    ASSERT_TRUE(FramesUntil([&] { return Logged("Ad Loader fail event received with message: No fill"); }));
    Find<AdMobNativeAdvance>("Panel")->AdClicked();
    EXPECT_EQ(Find<RawImage>("Panel")->textureWidth, 0);
    EXPECT_FALSE(Logged("Clicking on native MainImage"));
}

}  // namespace
}  // namespace bd::test
