// The character and bike selection with cash: unlock keys, purchases, unlock-all, browsing, gifts,
// picks and the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/truckSelection.h"
#include "level/GameConstant.h"
#include "platform/engine/SettingsStore.h"
#include "tests/frontend/FrontendFixture.h"

namespace bd::test {
namespace {

class TruckSelectionTest : public FrontendTest {
protected:
    // Three items priced 0, 500 and 2000, each with its own stats.
    truckSelection& MakeScreen(bool isPlayerSelection, int start = 0) {
        World::BuildScope scope(world);
        auto& s = Make("Selection").AddComponent<truckSelection>();
        s.IsPlayerSelection = isPlayerSelection;
        for (int i = 0; i < 3; ++i) s.trucks.push_back(Make("Item " + std::to_string(i + 1), nullptr, false));
        s.selectedTruck = start;
        s.speedBar = Make("Speed").AddComponent<Image>();
        s.brakeBar = Make("Brake").AddComponent<Image>();
        s.AccelerationBar = Make("Acceleration").AddComponent<Image>();
        s.stabilityBar = Make("Stability").AddComponent<Image>();
        s.speed = {0.1f, 0.2f, 0.3f};
        s.brake = {0.4f, 0.5f, 0.6f};
        s.acceleration = {0.7f, 0.8f, 0.9f};
        s.stability = {0.15f, 0.25f, 0.35f};
        s.unlockbutton = Make("Unlock All");
        s.Loading = Make("Loading", nullptr, false);
        s.CashText = Make("Cash").AddComponent<Text>();
        s.StoreCash = Make("Store Cash").AddComponent<Text>();
        s.addedCashDialogue = Make("Cash Added", nullptr, false);
        s.BuyDialogue = Make("Price Panel", nullptr, false);
        s.BuyButton = Make("Buy", nullptr, false);
        s.PlayButton = Make("Select", nullptr, false);
        s.BuyCashDialogue = Make("Not Enough Cash", nullptr, false);
        s.CostText = Make("Cost").AddComponent<Text>();
        s.cost = {0, 500, 2000};
        return s;
    }
    static std::string Prefix(bool player) { return player ? "Player" : "Bike"; }
    // The one active display, or -1 when it is not exactly one.
    static int Shown(const truckSelection& s) {
        int shown = -1, count = 0;
        for (size_t i = 0; i < s.trucks.size(); ++i)
            if (s.trucks[i]->ActiveSelf()) shown = static_cast<int>(i), ++count;
        return count == 1 ? shown : -1;
    }
    static bool PricePanelShown(const truckSelection& s) {
        bool shown = s.BuyDialogue->ActiveSelf();
        EXPECT_EQ(s.BuyButton->ActiveSelf(), shown);
        EXPECT_EQ(s.PlayButton->ActiveSelf(), !shown);
        return shown;
    }
};

// Catches a first item that can be locked, keys of the wrong screen, and a missing balance text.
TEST_F(TruckSelectionTest, AFreshInstallHasNoCashAndOnlyTheFirstItemUnlockedOnBothScreens) {
    for (bool player : {true, false}) {
        SCOPED_TRACE(Prefix(player));
        world.Settings().DeleteAll();
        world.Settings().SetInt(Prefix(player) + "1", 0);   // even a stored 0 is overwritten
        auto& s = MakeScreen(player);
        Tick();
        EXPECT_EQ(Setting(Prefix(player) + "1"), 1);
        EXPECT_EQ(Setting(Prefix(!player) + "1"), -999) << "the other screen's keys stay untouched";
        EXPECT_EQ(s.lockStatus, (std::vector<bool>{false, true, true}));
        EXPECT_EQ(s.CashText->text, "0$");
        EXPECT_EQ(Shown(s), 0);
        EXPECT_FALSE(PricePanelShown(s));
        EXPECT_EQ(music->clip, "menu-music");
        world.Destroy(s.Object());
        Tick();
    }
    EXPECT_FALSE(HasErrors()) << Errors();
}

// Catches a strict comparison that refuses an exact balance, a balance going negative, a purchase
// that unlocks the wrong item, and a refused purchase that changes anything.
TEST_F(TruckSelectionTest, APurchaseNeedsABalanceAtLeastThePrice) {
    struct Case {
        int balance;
        int item;
        bool bought;
        int balanceAfter;
        const char* cashText;
    } const cases[] = {
        {500, 1, true, 0, "0$"},
        {499, 1, false, 499, "499$"},
        {2500, 1, true, 2000, "2000$"},
        {1999, 2, false, 1999, "1999$"},
        {2000, 2, true, 0, "0$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " for item " + std::to_string(c.item));
        world.Settings().DeleteAll();
        world.Settings().SetInt("Cash", c.balance);
        auto& s = MakeScreen(true, c.item);
        Tick();
        ASSERT_TRUE(PricePanelShown(s));
        EXPECT_EQ(s.CostText->text, std::to_string(s.cost[static_cast<size_t>(c.item)]) + "$");
        int clicks = effects->playCount;
        s.BuyButtonClicked();
        EXPECT_EQ(effects->playCount, clicks + 1);
        EXPECT_EQ(Setting("Cash"), c.balanceAfter);
        EXPECT_EQ(s.CashText->text, c.cashText);
        EXPECT_EQ(Setting("Player" + std::to_string(c.item + 1), 0), c.bought ? 1 : 0);
        EXPECT_EQ(s.lockStatus[static_cast<size_t>(c.item)], !c.bought);
        EXPECT_EQ(s.BuyCashDialogue->ActiveSelf(), !c.bought);
        EXPECT_EQ(PricePanelShown(s), !c.bought);
        world.Destroy(s.Object());
        Tick();
    }
}

TEST_F(TruckSelectionTest, UnlockAllWithoutEnoughCashOnlyOpensTheCashDialog) {
    world.Settings().SetInt("Cash", 9999);
    auto& s = MakeScreen(true);
    Tick();
    auto before = world.Settings().All();
    s.UnlockAllbutton();
    Tick(3);
    EXPECT_TRUE(s.BuyCashDialogue->ActiveSelf());
    EXPECT_EQ(world.Settings().All(), before);
    EXPECT_TRUE(s.unlockbutton->ActiveSelf());
    EXPECT_EQ(s.CashText->text, "9999$");
}

// Catches unlock-all that forgets the keys, recomputes the locks during the visit (the price panel
// would never show), or leaves a locked item's price panel up for more than one frame.
TEST_F(TruckSelectionTest, AfterUnlockAllALockedItemShowsItsPricePanelForAtMostOneFrame) {
    world.Settings().SetInt("Cash", 10250);
    auto& s = MakeScreen(false);
    Tick();
    s.UnlockAllbutton();
    EXPECT_EQ(Setting("Cash"), 250);
    EXPECT_EQ(s.CashText->text, "250$");
    EXPECT_FALSE(s.unlockbutton->ActiveSelf());
    Tick();
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(Setting("Bike" + std::to_string(n)), 1);
    EXPECT_EQ(s.lockStatus, (std::vector<bool>{false, true, true})) << "this visit keeps its lock flags";

    s.unlockbutton->SetActive(true);
    s.RightButtonClicked();
    EXPECT_TRUE(PricePanelShown(s)) << "browsing still sees the visit's lock flag";
    Tick();
    EXPECT_FALSE(PricePanelShown(s));
    EXPECT_FALSE(s.unlockbutton->ActiveSelf()) << "the per-frame pass keeps the button hidden";
}

// Catches browsing that stops at the ends, skips an item, or leaves stale stat bars.
TEST_F(TruckSelectionTest, BrowsingWrapsBothWaysAndShowsTheItemsStats) {
    struct Case {
        int from;
        bool right;
        int to;
    } const cases[] = {{0, false, 2}, {2, true, 0}, {1, true, 2}, {1, false, 0}, {2, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.right ? " right" : " left"));
        auto& s = MakeScreen(true, c.from);
        Tick();
        if (c.right) s.RightButtonClicked();
        else s.LeftButtonClicked();
        EXPECT_EQ(s.selectedTruck, c.to);
        EXPECT_EQ(Shown(s), c.to);
        size_t at = static_cast<size_t>(c.to);
        EXPECT_FLOAT_EQ(s.speedBar->fillAmount, s.speed[at]);
        EXPECT_FLOAT_EQ(s.brakeBar->fillAmount, s.brake[at]);
        EXPECT_FLOAT_EQ(s.AccelerationBar->fillAmount, s.acceleration[at]);
        EXPECT_FLOAT_EQ(s.stabilityBar->fillAmount, s.stability[at]);
        EXPECT_EQ(PricePanelShown(s), c.to != 0);
        world.Destroy(s.Object());
        Tick();
    }
}

// Catches a reward counted once, a gift that forgets the balance text, or a dialog that stays.
TEST_F(TruckSelectionTest, RewardsAndGiftsAddToTheBalance) {
    auto& s = MakeScreen(true);
    Tick();
    s.BuyCashDialogue->SetActive(true);
    s.OnWatchVideoSuccessfulFunction();
    s.OnWatchVideoSuccessfulFunction();
    EXPECT_EQ(Setting("Cash"), 400);
    EXPECT_EQ(s.CashText->text, "400$");
    EXPECT_FALSE(s.BuyCashDialogue->ActiveSelf());

    s.AddCash(150);
    EXPECT_EQ(Setting("Cash"), 550);
    EXPECT_EQ(s.CashText->text, "550$");
    EXPECT_EQ(s.StoreCash->text, "150$ added successfully!");
    EXPECT_TRUE(s.addedCashDialogue->ActiveSelf());
    Tick(127);
    EXPECT_TRUE(s.addedCashDialogue->ActiveSelf());
    Tick();
    EXPECT_FALSE(s.addedCashDialogue->ActiveSelf()) << "hidden 2 s later";
    EXPECT_EQ(effects->playCount, 0) << "rewards and gifts play no sound";
}

// Catches a gift that wraps the stored balance around.
TEST_F(TruckSelectionTest, AHugeGiftSaturatesTheBalance) {
    world.Settings().SetInt("Cash", 2000000000);
    auto& s = MakeScreen(true);
    Tick();
    s.AddCash(2000000000);
    EXPECT_EQ(Setting("Cash"), 2147483647);
}

// Catches the pick stored in the wrong cross-scene value or leading to the wrong scene.
TEST_F(TruckSelectionTest, SelectStoresTheOneBasedPickAndLeavesTheScreen) {
    for (bool player : {true, false}) {
        SCOPED_TRACE(Prefix(player));
        GameConstant::currentPlayer = GameConstant::currentBike = 1;
        auto& s = MakeScreen(player, 2);
        Tick();
        s.SelectButtonClicked();
        EXPECT_EQ(player ? GameConstant::currentPlayer : GameConstant::currentBike, 3);
        EXPECT_EQ(player ? GameConstant::currentBike : GameConstant::currentPlayer, 1);
        Tick();
        EXPECT_EQ(world.SceneName(), player ? "Mode Selection Menu" : "PlayerSelection");
        AddSoundManager();
    }
}

TEST_F(TruckSelectionTest, BackButtonsLoadTheirScenes) {
    struct Case {
        void (truckSelection::*button)();
        const char* scene;
    } const cases[] = {{&truckSelection::Back, "MainMenu"}, {&truckSelection::Back2, "BikeSelection"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        auto& s = MakeScreen(true);
        Tick();
        (s.*c.button)();
        EXPECT_EQ(effects->playCount, 1);
        Tick();
        EXPECT_EQ(world.SceneName(), c.scene);
        AddSoundManager();
    }
}

// Catches a back key that quits, skips the log line, or cuts the frame's unlock-all pass short.
TEST_F(TruckSelectionTest, TheBackKeyLogsAndLoadsTheLevelSelectionAfterTheFramesUnlockPass) {
    world.Settings().SetInt("Cash", 10000);
    auto& s = MakeScreen(true);
    Tick();
    s.UnlockAllbutton();
    Tap(Key::Escape);
    EXPECT_EQ(world.LogLines().back(), "Escape button pressed and game is quit ");
    EXPECT_FALSE(world.GetDevice().quitRequested);
    EXPECT_EQ(world.SceneName(), "LevelSelection");
    EXPECT_EQ(Setting("Player3"), 1);
}

}  // namespace
}  // namespace bd::test
