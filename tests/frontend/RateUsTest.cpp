// The rate-us dialog: which main-menu visits open it, the three buttons, and the class-wide request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/RateUsScript.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/SettingsStore.h"
#include "tests/frontend/FrontendFixture.h"

namespace bd::test {
namespace {

class RateUsTest : public FrontendTest {
protected:
    static constexpr int kOneSecond = 64;   // frames

    void SetUp() override {
        AppConfig config;
        config.settings = {{"googlePlayPrefix", "https://store.example.org"}, {"rateAppBundleId", "org.example.other"}};
        ApplyAppConfig(config, world);
        dialog = &Make("Rate Dialog", nullptr, true);
    }
    RateUsScript& MakeRate(bool isMainMenu) {
        World::BuildScope scope(world);
        auto& r = Make("Rate Us").AddComponent<RateUsScript>();
        r.rateDialogue = *dialog;
        r.isMainMenu = isMainMenu;
        return r;
    }
    // One visit of the main menu, held for a second and a bit; whether the dialog came up.
    bool Visit(bool isMainMenu = true) {
        auto& r = MakeRate(isMainMenu);
        Tick(kOneSecond + 5);
        bool shown = dialog->ActiveSelf();
        world.Destroy(r.Object());
        Tick();
        return shown;
    }
    SceneObject* dialog = nullptr;
};

// Catches a wrong modulus, a count off by one, or a dialog that opens on other visits.
TEST_F(RateUsTest, AFreshInstallOpensTheDialogOnEveryThirdVisitOnly) {
    std::vector<int> opened;
    for (int visit = 1; visit <= 10; ++visit) {
        if (Visit()) opened.push_back(visit);
        EXPECT_EQ(Setting("RateCount"), visit);
    }
    EXPECT_EQ(opened, (std::vector<int>{3, 6, 9}));
    EXPECT_FALSE(HasErrors()) << Errors();
}

// Catches a dialog shown at once, or a delay on real time instead of game time.
TEST_F(RateUsTest, TheThirdVisitOpensTheDialogOneSecondAfterTheMenuOpens) {
    world.Settings().SetInt("RateCount", 2);
    MakeRate(true);
    EXPECT_FALSE(dialog->ActiveSelf()) << "hidden when created";
    Tick(kOneSecond - 1);
    EXPECT_FALSE(dialog->ActiveSelf());
    Tick();
    EXPECT_TRUE(dialog->ActiveSelf());
}

// Catches a status that only some buttons store, a later that ends the cycle, or a dialog that
// comes back after rate now or never.
TEST_F(RateUsTest, RateNowAndNeverEndTheCycleForGoodAndLaterDoesNot) {
    struct Case {
        const char* name;
        void (RateUsScript::*button)();
        bool ends;
        bool opensStore;
    } const cases[] = {
        {"now", &RateUsScript::RateNow, true, true},
        {"never", &RateUsScript::RateNever, true, false},
        {"later", &RateUsScript::RateLater, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Settings().DeleteAll();
        world.GetDevice().openedUrls.clear();
        world.Settings().SetInt("RateCount", 2);
        auto& r = MakeRate(true);
        Tick(kOneSecond);
        ASSERT_TRUE(dialog->ActiveSelf());
        int clicks = effects->playCount;
        (r.*c.button)();
        EXPECT_FALSE(dialog->ActiveSelf());
        EXPECT_EQ(effects->playCount, clicks + 1);
        EXPECT_EQ(Setting("RateStatus", 0), c.ends ? 1 : 0);
        std::vector<std::string> urls;
        if (c.opensStore) urls.push_back("https://store.example.org/store/apps/details?id=org.example.other&hl=en");
        EXPECT_EQ(world.GetDevice().openedUrls, urls);
        world.Destroy(r.Object());
        Tick();
        std::vector<int> opened;
        for (int visit = 4; visit <= 9; ++visit)
            if (Visit()) opened.push_back(visit);
        EXPECT_EQ(opened, (c.ends ? std::vector<int>{} : std::vector<int>{6, 9}));
        EXPECT_EQ(Setting("RateCount"), 9) << "the counter keeps counting";
    }
}

// Catches a status set during the one-second wait being ignored.
TEST_F(RateUsTest, AStatusStoredDuringTheWaitKeepsTheDialogClosed) {
    world.Settings().SetInt("RateCount", 5);
    MakeRate(true);
    Tick(10);
    world.Settings().SetInt("RateStatus", 1);
    Tick(kOneSecond);
    EXPECT_FALSE(dialog->ActiveSelf());
}

TEST_F(RateUsTest, ACopyOffTheMainMenuNeverCountsAndNeverOpensByItself) {
    for (int visit = 1; visit <= 6; ++visit) EXPECT_FALSE(Visit(false));
    EXPECT_EQ(Setting("RateCount"), -999);
}

// Catches subscribers that stay after disable or destroy, and a request that ignores the status.
TEST_F(RateUsTest, TheClassWideRequestReachesEnabledDialogsOnly) {
    SceneObject& otherDialog = Make("Other Dialog", nullptr, false);
    auto& first = MakeRate(false);
    auto& second = MakeRate(false);
    second.rateDialogue = otherDialog;
    Tick();
    ASSERT_FALSE(dialog->ActiveSelf());
    ASSERT_FALSE(otherDialog.ActiveSelf());

    second.SetEnabled(false);
    RateUsScript::ShowRateDailogue.Raise();
    EXPECT_TRUE(dialog->ActiveSelf());
    EXPECT_FALSE(otherDialog.ActiveSelf());

    dialog->SetActive(false);
    world.Destroy(first.Object());
    second.SetEnabled(true);
    Tick();
    RateUsScript::ShowRateDailogue.Raise();
    EXPECT_FALSE(dialog->ActiveSelf());
    EXPECT_TRUE(otherDialog.ActiveSelf());
    EXPECT_EQ(RateUsScript::ShowRateDailogue.Count(), 1u);

    otherDialog.SetActive(false);
    world.Settings().SetInt("RateStatus", 1);
    RateUsScript::ShowRateDailogue.Raise();
    EXPECT_FALSE(otherDialog.ActiveSelf());
    EXPECT_FALSE(HasErrors()) << Errors();
    world.Destroy(second.Object());
    Tick();
}

}  // namespace
}  // namespace bd::test
