// The ad facade: rotations with skip-first and failover, placements out of range, the networks it
// starts, the rewarded-video count, the duplicate facade, store links and test units.
#include <limits>

#include "AdsFixture.h"
#include "platform/ads/AppLovin.h"
#include "platform/analytics/Analytics.h"
#include "platform/clock/Clock.h"
#include "platform/engine/SettingsStore.h"

namespace bd::test {
namespace {

using N = AdNetwork;

// Builds facades in code and reads back what they logged and what they asked of the networks. The
// log position runs on through a test, so startup lines are dropped with NewLog before the lines
// of interest are made.
class ToplarkSdkTest : public AdsWorld {
protected:
    // A facade made in code with these placements and the fixture's cross-promotion template.
    ToplarkSdk& MakeFacade(std::vector<AdSequence> placements) {
        // Open until the function returns, so the fields below are set before the facade starts up
        // and reads them. The world owns the facade; callers get a reference that ends with its
        // object.
        World::BuildScope scope(world_);
        auto& sdk = world_.CreateObject("Facade").AddComponent<ToplarkSdk>();
        sdk.adSequences = std::move(placements);
        sdk.CrossPromo = "CrossPromo";
        return sdk;
    }
    static AdSequence Placement(std::vector<N> rotation, N failOver, bool skipFirst) {
        AdSequence s;
        s.adSequence = std::move(rotation);
        s.failOver = failOver;
        s.skipFirst = skipFirst;
        return s;
    }
    // Returns the lines written since the last call and moves the mark to the end, so each line is
    // handed out once. Calling it and ignoring the result throws away what was logged so far.
    std::vector<std::string> NewLog() {
        auto& l = world_.LogLines();
        std::vector<std::string> out(l.begin() + static_cast<long>(seen_), l.end());
        seen_ = l.size();
        return out;
    }
    std::vector<std::string> AskedOf(const std::string& network) {
        std::vector<std::string> out;
        for (auto& c : AdStandIns::Of(world_).Calls())
            if (c.network == network)
                for (int i = 0; i < c.times; ++i) out.push_back(c.call);
        return out;
    }
    // The pointer is static and outlasts the world. Left set, it would point at a facade that is
    // gone, and the next test's facade would be taken for a duplicate.
    void TearDown() override { ToplarkSdk::instance = nullptr; }
    // Number of log lines NewLog has already returned.
    size_t seen_ = 0;
};

// Corvel is never ready here (not initialised), so CORVELADS shows nothing and goes to the failover.
TEST_F(ToplarkSdkTest, RotationSkipFirstAndFailover) {
    using Lines = std::vector<std::string>;
    // The number that opens a request's log is the count after it moved on, not the entry used.
    // With two entries, the first request to show uses entry 0 and logs 1; the next uses entry 1
    // and wraps to 0. perRequest and countAfter need the same length, since one index reads both.
    struct Case {
        const char* name;
        AdSequence placement;
        std::vector<Lines> perRequest;   // the log of each request in turn
        std::vector<int> countAfter;
    } cases[] = {
        {"skip-first shows nothing and stays, then entry 0", Placement({N::EMPTY, N::CORVELADS}, N::EMPTY, true),
         {{}, {"1", "EMPTY"}, {"0", "CORVELADS", "Please use admob mediation", "Failed: CORVELADS", "fail over result True"}},
         {0, 1, 0}},
        {"no skip-first uses entry 0", Placement({N::CORVELADS, N::EMPTY}, N::EMPTY, false),
         {{"1", "CORVELADS", "Please use admob mediation", "Failed: CORVELADS", "fail over result True"}, {"0", "EMPTY"}},
         {1, 0}},
        {"a rotation of one", Placement({N::EMPTY}, N::CORVELADS, false), {{"0", "EMPTY"}, {"0", "EMPTY"}, {"0", "EMPTY"}}, {0, 0, 0}},
        {"failover equal to current stops", Placement({N::CORVELADS}, N::CORVELADS, false),
         {{"0", "CORVELADS", "Please use admob mediation", "Failed: CORVELADS"}}, {0}},
        {"a failover that fails is tried three times", Placement({N::CORVELADS}, N::APPLOVIN, false),
         {{"0", "CORVELADS", "Please use admob mediation", "Failed: CORVELADS", "fail over result False"}}, {0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the next facade would find an instance already set and destroy itself as a
        // duplicate.
        ToplarkSdk::instance = nullptr;
        // Placement 0 is only a filler, so the requests below for placement 1 also show that the
        // id picks the right entry of the list.
        ToplarkSdk& sdk = MakeFacade({Placement({N::EMPTY}, N::EMPTY, false), c.placement});
        NewLog();
        for (size_t i = 0; i < c.perRequest.size(); ++i) {
            sdk.ShowSequence(1);
            EXPECT_EQ(NewLog(), c.perRequest[i]) << "request " << i;
            EXPECT_EQ(sdk.SequenceCount(1), c.countAfter[i]) << "request " << i;
        }
        // The world is shared by all cases, so the facade is removed, and given a frame to go,
        // before the next one is made.
        world_.Destroy(sdk.Object());
        Frames(1);
    }
    // The last case started AppLovin as a failover, then tried it three times: preload, nothing
    // preloaded yet, preload again.
    std::vector<std::string> applovin{"set sdk key ", "initialise"};
    // Three tries with two preloads each make six. The world keeps calls from all cases, but
    // AppLovin stands in the last one alone, so the list is exact.
    applovin.insert(applovin.end(), 6, "preload interstitial");
    EXPECT_EQ(AskedOf("AppLovin"), applovin);
}

TEST_F(ToplarkSdkTest, PlacementsThatDoNotExistWriteNothing) {
    // With three placements the valid ids are 0 to 2: 3 is just past the end, 7 far past it and -1
    // below it. With none, even 0 is out of range.
    struct Case {
        int placements;
        int id;
    } cases[] = {{3, 3}, {3, 7}, {3, -1}, {0, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " with " + std::to_string(c.placements) + " placements");
        ToplarkSdk::instance = nullptr;
        std::vector<AdSequence> ps(static_cast<size_t>(c.placements), Placement({N::EMPTY}, N::EMPTY, false));
        ToplarkSdk& sdk = MakeFacade(ps);
        NewLog();
        sdk.ShowSequence(c.id);
        // Not even the count or the network name is logged, so the range check has to come before
        // the rotation moves.
        EXPECT_EQ(NewLog(), std::vector<std::string>{});
        EXPECT_TRUE(world_.ErrorLines().empty());
        world_.Destroy(sdk.Object());
        Frames(1);
    }
}

TEST_F(ToplarkSdkTest, RequestsWithoutAFacadeAndABannerNeverRequestedDoNothing) {
    // Static calls, made while no facade exists; they must return without a log line.
    ToplarkSdk::RequestSequence(1);
    ToplarkSdk::RequestHideBanner();
    EXPECT_TRUE(world_.LogLines().empty());
    ToplarkSdk& sdk = MakeFacade({});
    sdk.adMob->bannerView.reset();   // as before any request
    // Called on the facade itself, so it is the missing banner view that has to be coped with
    // here, not a missing instance.
    sdk.HideBanner();
    sdk.ShowBanner();
    EXPECT_TRUE(world_.ErrorLines().empty());
}

TEST_F(ToplarkSdkTest, FailoverToTheCrossPromotionAsksItTwiceAndCountsAsShown) {
    FeedServer server;
    std::atomic<bool> release{false};
    server.Serve("/Int_Feat_Google.xml", FeedXml("1", {{"1", "Game One", server.Base() + "/one.png", "https://store.example/one"}}));
    server.Stall("/one.png", &release, TinyPng(), "image/png");   // the image is still on its way
    // The video never fills, however long the feed takes to arrive in real time.
    Configure(server.Base(), {{"adFillRate.Corvel", "0"}});
    ToplarkSdk& sdk = MakeFacade({Placement({N::EMPTY}, N::EMPTY, false), Placement({N::CORVELADS}, N::ORVANEINTERSTITIAL, false)});
    CrossPromo* promo = sdk.CrossPromoScript().Get();
    ASSERT_NE(promo, nullptr);
    // Waits for the feed only. The image is still held back, so the promotion knows its games but
    // has no picture to show.
    ASSERT_TRUE(FramesUntil([&] { return promo->Network(); }));
    NewLog();
    sdk.ShowSequence(1);
    // Each "no ads available" is one request to the cross-promotion. The result is still True
    // after the second, unlike the AppLovin failover above, which ends with False after three
    // tries.
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"0", "CORVELADS", "Please use admob mediation", "Failed: CORVELADS",
                                                  "no ads available", "no ads available", "fail over result True"}));
    // Lets the held image request finish before the server goes away at the end of the test.
    release = true;
}

TEST_F(ToplarkSdkTest, RewardedVideoLowersAdsCountBelowZero) {
    ToplarkSdk& sdk = MakeFacade({Placement({N::EMPTY}, N::EMPTY, false), Placement({N::ADMOBREWARDEDVIDEO}, N::EMPTY, false)});
    for (int shown = 1; shown <= 2; ++shown) {
        // Needed in the second round too: a shown video is used up, and another has to load before
        // the next request can show one.
        ASSERT_TRUE(FramesUntil([&] { return sdk.adMob->rewardBasedVideo->IsLoaded(); }));
        sdk.ShowSequence(1);
        // The default 99 would come back if the setting had never been written, so it cannot be
        // mistaken for a count. The first video gives -1, the second -2.
        EXPECT_EQ(world_.Settings().GetInt("AdsCount", 99), -shown);
    }
    // Not loaded: nothing shown, the count stays, the failover line says so.
    sdk.ShowSequence(1);
    EXPECT_EQ(world_.Settings().GetInt("AdsCount", 99), -2);
    EXPECT_TRUE(Logged("Failed: ADMOBREWARDEDVIDEO"));
    // At the bound it stays there, as the shop's count does, instead of wrapping to the maximum.
    for (int below : {std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::min()}) {
        world_.Settings().SetInt("AdsCount", below);
        ASSERT_TRUE(FramesUntil([&] { return sdk.adMob->rewardBasedVideo->IsLoaded(); }));
        sdk.ShowSequence(1);
        EXPECT_EQ(world_.Settings().GetInt("AdsCount", 99), std::numeric_limits<int>::min());
    }
}

TEST_F(ToplarkSdkTest, ApplovinInTwoPlacementsInitialisesTwiceAndTheOthersOnce) {
    // AppLovin stands in two placements and is initialised for each. The AdMob interstitial also
    // stands in two, and the rewarded video is the failover of two, yet each is loaded once.
    // Corvel is named twice within one placement and gets one call.
    MakeFacade({Placement({N::APPLOVIN, N::ADMOBINTERSTITIAL}, N::ADMOBREWARDEDVIDEO, false),
                Placement({N::ADMOBINTERSTITIAL, N::APPLOVIN}, N::ADMOBREWARDEDVIDEO, true), Placement({N::CORVELADS, N::CORVELADS}, N::EMPTY, false)});
    EXPECT_EQ(AppLovin::Initializations(), 2);
    auto applovin = AskedOf("AppLovin");
    EXPECT_EQ(std::count(applovin.begin(), applovin.end(), "set sdk key "), 2);
    auto admob = AskedOf("AdMob");
    // rfind with position 0 is a starts-with test; the load calls carry a unit id after this text,
    // so an equal comparison would not match.
    EXPECT_EQ(std::count_if(admob.begin(), admob.end(), [](auto& c) { return c.rfind("interstitial load", 0) == 0; }), 1);
    EXPECT_EQ(std::count_if(admob.begin(), admob.end(), [](auto& c) { return c.rfind("rewarded video load", 0) == 0; }), 1);
    // No placement names the banner; the facade requests it anyway.
    EXPECT_EQ(std::count_if(admob.begin(), admob.end(), [](auto& c) { return c.rfind("banner load", 0) == 0; }), 1);
    EXPECT_EQ(AskedOf("Corvel").size(), 1u);
}

TEST_F(ToplarkSdkTest, ADuplicateInALaterSceneDestroysItselfAndTheFirstKeepsItsRotation) {
    Load("Boot");
    ToplarkSdk* first = ToplarkSdk::Instance();
    ASSERT_NE(first, nullptr);
    first->ShowSequence(1);   // placement 1 rotates ORVANEINTERSTITIAL, ADMOBINTERSTITIAL
    EXPECT_EQ(first->SequenceCount(1), 1);
    // This scene brings a facade of its own while the first one is still alive. The frame after it
    // lets the duplicate's destruction go through before the facades are counted.
    Load("Again");
    Frames(1);
    auto all = world_.FindObjectsOfType<ToplarkSdk>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(ToplarkSdk::Instance(), first);
    // A facade starting afresh would have count 0, so the 1 shows that the rotation was neither
    // reset nor replaced by the duplicate's.
    EXPECT_EQ(first->SequenceCount(1), 1);
    EXPECT_EQ(first->adSequences.size(), 3u);
    EXPECT_NE(first->CrossPromoScript().Get(), nullptr);   // its interstitial came along
}

TEST_F(ToplarkSdkTest, RateUsOpensTheStorePageOfThisGame) {
    Configure("http://127.0.0.1:9", {{"googlePlayPrefix", "https://play.example"}, {"amazonStorePrefix", "https://amazon.example"}});
    world_.GetDevice().bundleIdentifier = "org.busyday.game";
    // The value 7 is no store the facade knows, and it must open no page at all.
    struct Case {
        AndroidStore store;
        std::vector<std::string> opened;
    } cases[] = {
        {AndroidStore::Google, {"https://play.example/store/apps/details?id=org.busyday.game"}},
        {AndroidStore::Amazon, {"https://amazon.example/gp/mas/dl/android?p=org.busyday.game"}},
        {static_cast<AndroidStore>(7), {}},
    };
    ToplarkSdk& sdk = MakeFacade({});
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.store));
        // The device is shared by the cases and its list only grows, so an earlier page would
        // otherwise count for the next store.
        world_.GetDevice().openedUrls.clear();
        // Set after the facade has started, so RateUs has to read the store at the time of the
        // call.
        sdk.StoreName = c.store;
        sdk.RateUs();
        EXPECT_EQ(world_.GetDevice().openedUrls, c.opened);
    }
}

TEST_F(ToplarkSdkTest, ADevelopmentBuildRequestsTheTestUnits) {
    struct Case {
        bool development;
        std::string banner, interstitial, rewarded;
    } cases[] = {
        {true, TestUnits::kBanner, TestUnits::kInterstitial, TestUnits::kRewardedVideo},
        {false, "real-banner", "real-interstitial", "real-rewarded"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.development ? "development" : "release");
        World w;
        // Has to be set before the facade is made, since the facade requests its ads while
        // starting up. That is also why each case has its own world.
        w.GetDevice().developmentBuild = c.development;
        {
            // The inner block closes the scope, so the startup requests have been made by the time
            // the calls are read below.
            World::BuildScope scope(w);
            auto& sdk = w.CreateObject("Facade").AddComponent<ToplarkSdk>();
            sdk.gpAdmobBannerID = "real-banner";
            sdk.gpAdmobInterstitialID = "real-interstitial";
            sdk.gpAdmobRewardedID = "real-rewarded";
            sdk.adSequences = {Placement({N::ADMOBINTERSTITIAL}, N::ADMOBREWARDEDVIDEO, false)};
        }
        std::vector<std::string> admob;
        // Takes the calls of all networks, so the exact comparison also shows that no other
        // network was asked for anything.
        for (auto& call : AdStandIns::Of(w).Calls()) admob.push_back(call.call);
        EXPECT_EQ(admob, (std::vector<std::string>{"banner load " + c.banner + " SmartBanner TopRight",
                                                   "interstitial load " + c.interstitial, "rewarded video load " + c.rewarded}));
        // The world ends with this round, and its facade with it, so the static pointer must not
        // be carried into the next.
        ToplarkSdk::instance = nullptr;
    }
}

TEST_F(ToplarkSdkTest, ThreeRewardedRequestsGiveThreeRewardedLinesPerReward) {
    ToplarkSdk& sdk = MakeFacade({});
    AdMob& admob = *sdk.adMob;
    // Each request adds its handlers to the same video object once more. One reward is therefore
    // logged three times, and so is the close.
    for (int i = 0; i < 3; ++i) admob.RequestRewardBasedVideo("unit");
    ASSERT_TRUE(FramesUntil([&] { return admob.rewardBasedVideo->IsLoaded(); }));
    admob.rewardBasedVideo->Show();
    // Allows up to 600 frames for the headless presenter to run the video to its end.
    ASSERT_TRUE(FramesUntil([&] { return !GetAdPresenter(world_).IsShowing(); }, 60 * 10));
    EXPECT_EQ(LogStartingWith("HandleRewardBasedVideoRewarded event received for ").size(), 3u);
    // The line above counts any reward text and this one the exact text. Both being three means
    // that no reward had another amount or name.
    EXPECT_EQ(LogCount("HandleRewardBasedVideoRewarded event received for 1 coins"), 3u);
    EXPECT_EQ(LogCount("HandleRewardBasedVideoClosed event received"), 3u);
}

TEST_F(ToplarkSdkTest, AnInterstitialAskedForRightAfterItsRequestIsNotThere) {
    ToplarkSdk& sdk = MakeFacade({});
    sdk.adMob->RequestInterstitial("unit");
    EXPECT_FALSE(sdk.adMob->ShowInterstitial());
    EXPECT_FALSE(GetAdPresenter(world_).IsShowing());
    // The condition itself tries to show the ad in each frame. The first true means it is already
    // on screen, so there must be no further ShowInterstitial before the check below.
    ASSERT_TRUE(FramesUntil([&] { return sdk.adMob->ShowInterstitial(); }));
    EXPECT_TRUE(GetAdPresenter(world_).IsShowing());
}

TEST_F(ToplarkSdkTest, SplashReadsItsIdFromTheFacadeAndShowsOnceHoweverOftenAsked) {
    ToplarkSdk& sdk = MakeFacade({});
    // Set after the facade has started; the splash reads the id when it is shown, not at startup.
    sdk.gpStartAppApplicationID = "209113457";
    for (int i = 0; i < 5; ++i) sdk.ShowSplashAd();
    const AdPresentation* shown = GetAdPresenter(world_).Current();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->format, AdFormat::Splash);
    EXPECT_EQ(shown->unit, "209113457");
    EXPECT_EQ(AdStandIns::Of(world_).Calls().back().times, 5);
    GetAdPresenter(world_).Close();
    // Closing the splash does not make room for another: it is shown once, not once at a time.
    sdk.ShowSplashAd();
    EXPECT_FALSE(GetAdPresenter(world_).IsShowing());
}

TEST_F(ToplarkSdkTest, GenderAndAgeGoToAnalyticsWithTheBirthYear) {
    // The birth year is the current year less the age, 2026 - 30 = 1996, so the clock has to stand
    // still for the expected text to hold in other years.
    DeviceClock::Pin({2026, 12, 23, 8, 30, 0, 0});
    // The record is not tied to a world, so entries from earlier tests could still be in it. It is
    // cleared before the facade is made, so the exact list below also shows that startup records
    // nothing.
    Analytics::ClearRecorded();
    ToplarkSdk& sdk = MakeFacade({});
    sdk.SetGenderAge(1, 30);
    sdk.LogScreen("Main Menu");
    // The clock is shared as well and is released before the checks, so later tests do not run in
    // 2026.
    DeviceClock::Unpin();
    EXPECT_TRUE(Logged("Gender set : Female Birth year: 1996"));
    EXPECT_EQ(Analytics::Recorded(), (std::vector<std::string>{"gender Female", "birth year 1996", "event Main Menu"}));
}

}  // namespace
}  // namespace bd::test
