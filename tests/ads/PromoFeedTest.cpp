// The promotion feed and its readers: the rotating pick of the banner and the icon, the self-advert
// skip and its bound, separate counters, no network; the house-ads scan; the cross-promotion.
#include "AdsFixture.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/RawImage.h"

namespace bd::test {
namespace {

// The banner and the icon read the same feed and fetch as soon as the screen is loaded, so a test
// serves the feed first and calls Load afterwards. The static pick counters are reset by
// AdsWorld::SetUp, which makes entry 1 the first pick of each test.
class PromoFeedTest : public AdsWorld {
protected:
    // Three games numbered 1..3 with their own images; `self` marks the entries whose link is this game's.
    void ServeThreeGames(FeedServer& s, const std::string& count = "3", std::vector<int> self = {}) {
        // The count is written into the feed as given and need not agree with the three entries;
        // some tests rely on the difference.
        std::vector<FeedGame> games;
        for (int i = 1; i <= 3; ++i) {
            bool mine = std::find(self.begin(), self.end(), i) != self.end();
            std::string link = mine ? "https://store.example/details?id=org.busyday.game" : "https://store.example/game" + std::to_string(i);
            games.push_back({std::to_string(i), "Game " + std::to_string(i), s.Base() + "/g" + std::to_string(i) + ".png", link});
            s.Serve("/g" + std::to_string(i) + ".png", TinyPng(), "image/png");
        }
        s.Serve("/Int_Feat_Google.xml", FeedXml(count, games));
        // The links of the entries in self carry this same id, which is how a reader recognises an
        // advert for the game it runs in.
        world_.GetDevice().bundleIdentifier = "org.busyday.game";
        Configure(s.Base());
    }
    float Alpha(const std::string& path) { return Find<CanvasGroup>(path)->alpha; }
    PromoBanner* Banner() { return Find<PromoBanner>("Canvas/Banner"); }
    // The banner's next shown game: waits for its image, returns the link it picked.
    std::string NextShown() {
        // Full alpha is the sign that the image has arrived. The tap at the end opens the link,
        // hides the banner and starts the next fetch, so repeated calls walk through the rotation,
        // and after the last call one more fetch is already under way.
        if (!FramesUntil([&] { return Alpha("Canvas/Banner") == 1.0f; })) return "(never shown)";
        // Read before the tap, because the tap starts the next pick.
        std::string link = Banner()->PickedLink();
        Banner()->goPromoGame();
        return link;
    }
};

TEST_F(PromoFeedTest, SuccessiveFetchesPickOneTwoThreeOne) {
    FeedServer s;
    ServeThreeGames(s);
    Load("Promo Screen");
    EXPECT_EQ(NextShown(), "https://store.example/game1");
    EXPECT_EQ(Find<Text>("Canvas/Banner/Title")->text, "Game 1");
    // The width of TinyPng, so the picture shown is the one downloaded.
    EXPECT_EQ(Find<RawImage>("Canvas/Banner/Image")->textureWidth, 2);
    EXPECT_EQ(NextShown(), "https://store.example/game2");
    EXPECT_EQ(NextShown(), "https://store.example/game3");
    // The fourth pick passes the count of 3 and wraps round to entry 1.
    EXPECT_EQ(NextShown(), "https://store.example/game1");
    EXPECT_EQ(world_.GetDevice().openedUrls.size(), 4u);   // each tap opened the shown game's link
    EXPECT_TRUE(Logged("starting thumb setting : " + s.Base() + "/g2.png"));
}

TEST_F(PromoFeedTest, ATapHidesAtOnceAndTheNextGameAppearsWithItsImage) {
    FeedServer s;
    ServeThreeGames(s);
    Load("Promo Screen");
    ASSERT_TRUE(FramesUntil([&] { return Alpha("Canvas/Banner") == 1.0f; }));
    Banner()->goPromoGame();
    // No frame runs between the tap and this check, so the hiding cannot depend on the next fetch.
    // It also means that the wait below can end only with the new image.
    EXPECT_EQ(Alpha("Canvas/Banner"), 0.0f);
    ASSERT_TRUE(FramesUntil([&] { return Alpha("Canvas/Banner") == 1.0f; }));
    EXPECT_EQ(Find<Text>("Canvas/Banner/Title")->text, "Game 2");
}

TEST_F(PromoFeedTest, CountZeroAlwaysPicksTheFirstEntry) {
    FeedServer s;
    ServeThreeGames(s, "0");
    Load("Promo Screen");
    // Three entries are present, but with a count of 0 the rotation does not get past number 1.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(NextShown(), "https://store.example/game1");
}

TEST_F(PromoFeedTest, ACountLargerThanTheEntriesPicksNothingOnTheMissingNumber) {
    FeedServer s;
    ServeThreeGames(s, "4");
    Load("Promo Screen");
    // The third of these taps asks for number 4, which the count allows but the feed does not
    // contain.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(NextShown(), "https://store.example/game" + std::to_string(i));
    ASSERT_TRUE(FramesUntil([&] { return s.Hits("/Int_Feat_Google.xml") == 4; }));
    Frames(30);
    EXPECT_EQ(Alpha("Canvas/Banner"), 0.0f);   // number 4 is not in the feed: stays hidden, keeps entry 3
    EXPECT_EQ(Banner()->PickedLink(), "https://store.example/game3");
    EXPECT_EQ(LogStartingWith("starting thumb setting : ").size(), 4u);   // three of the banner, one of the icon
    Banner()->goPromoGame();   // tapped while hidden (a player cannot see it, the driver can): wraps round
    EXPECT_EQ(NextShown(), "https://store.example/game1");
}

TEST_F(PromoFeedTest, AnEntryAdvertisingThisGameIsSkippedAtOnce) {
    FeedServer s;
    ServeThreeGames(s, "3", {2});
    Load("Promo Screen");
    EXPECT_EQ(NextShown(), "https://store.example/game1");
    EXPECT_EQ(NextShown(), "https://store.example/game3");
    // Only the banner adds this line, when its second pick lands on entry 2. The icon has its own
    // wording and stays on entry 1 here.
    EXPECT_EQ(LogCount("tessik icon name matched"), 1u);
    // The skip happens before the image is requested.
    EXPECT_EQ(s.Hits("/g2.png"), 0);
}

TEST_F(PromoFeedTest, AFeedOfOnlyThisGameStopsAfterOneCycle) {
    FeedServer s;
    ServeThreeGames(s, "3", {1, 2, 3});
    Load("Promo Screen");
    // The two readers log different lines, so the bound can be checked for each: a count of 3
    // allows three skips.
    ASSERT_TRUE(FramesUntil([&] { return LogCount("tessik icon name matched") == 3 && LogCount("ICON name matched") == 3; }));
    // Another second of game time, in which a reader that failed to stop would fetch again and
    // push the counts up.
    Frames(60);
    // One fetch per entry of the count for each reader (the banner, the icon), then they wait.
    EXPECT_EQ(s.Hits("/Int_Feat_Google.xml"), 6);
    EXPECT_EQ(LogCount("tessik icon name matched"), 3u);
    EXPECT_EQ(Alpha("Canvas/Banner"), 0.0f);
}

TEST_F(PromoFeedTest, BannerAndIconKeepSeparateCountersAndTheBannerOneOutlivesItsScreen) {
    FeedServer s;
    ServeThreeGames(s);
    Load("Promo Screen");
    ASSERT_TRUE(FramesUntil([&] { return Alpha("Canvas/Banner") == 1.0f && Alpha("Canvas/Icon") == 1.0f; }));
    EXPECT_EQ(Find<Text>("Canvas/Banner/Title")->text, "Game 1");
    EXPECT_EQ(Find<Text>("Canvas/Icon/Title")->text, "Game 1");
    // Nothing is reset between the loads. The reloaded scene has new objects, but both counters
    // are static, so the icon moves on to entry 2 just as the banner does.
    Load("Promo Screen");   // the next screen with a banner continues its rotation
    ASSERT_TRUE(FramesUntil([&] { return Alpha("Canvas/Banner") == 1.0f && Alpha("Canvas/Icon") == 1.0f; }));
    EXPECT_EQ(Find<Text>("Canvas/Banner/Title")->text, "Game 2");
    EXPECT_EQ(Find<Text>("Canvas/Icon/Title")->text, "Game 2");
}

TEST_F(PromoFeedTest, WithNoNetworkTheyStayHiddenWithOneErrorLineEach) {
    // Nothing listens on the discard port.
    Load("Promo Screen");
    ASSERT_TRUE(FramesUntil([&] { return !LogStartingWith("ICON ERROR: ").empty() && !LogStartingWith("Tessik icon ERROR: ").empty(); }));
    // A retry after the failure would show up here as a second line.
    Frames(60);
    EXPECT_EQ(LogStartingWith("Tessik icon ERROR: ").size(), 1u);
    EXPECT_EQ(LogStartingWith("ICON ERROR: ").size(), 1u);
    EXPECT_EQ(Alpha("Canvas/Banner"), 0.0f);
    EXPECT_EQ(Alpha("Canvas/Icon"), 0.0f);
    // A refused connection is reported in the log and does not count as a runtime error.
    EXPECT_TRUE(world_.ErrorLines().empty());
}

// The house-ads scan over the entries in document order.
TEST_F(PromoFeedTest, HouseAdsScan) {
    using Lines = std::vector<std::string>;
    // The enabled text goes in unchanged, since the cases depend on its exact spelling: only a
    // lower-case false turns the ads off.
    auto entry = [](const std::string& id, const std::string& bundle, const std::string& enabled) {
        return "<game id=\"" + id + "\"><bundleId>" + bundle + "</bundleId><adsEnabled>" + enabled + "</adsEnabled></game>";
    };
    const std::string me = "org.busyday.game";
    // The expected lines show how the scan counts. The number after "id :" is the one being looked
    // for, not the id of the entry: it follows the position in the document and stops at the
    // count. With count 2 and the ids 1, 2, 3, 2 it looks for 1, 2, 2, 2, so the third entry is
    // passed over and the fourth matches. With the ids 2, 1 it looks for 1, then 2, and neither
    // fits. A match ends the scan.
    struct Case {
        const char* name;
        std::string count, games;
        bool enabled;
        Lines log;
    } cases[] = {
        {"this game is entry 2 with false", "3", entry("1", "org.other.a", "true") + entry("2", me, "false") + entry("3", "org.other.c", "true"), false,
         {"id : 1", "finding next game id", "game not found so enablind default ads true", "id : 2", "Bundle Identifier matched"}},
        {"False in capitals leaves ads on", "3", entry("1", me, "False"), true, {"id : 1", "Bundle Identifier matched"}},
        {"empty leaves ads on", "3", entry("1", me, ""), true, {"id : 1", "Bundle Identifier matched"}},
        {"entries in the order 2, 1 are never examined", "3", entry("2", me, "false") + entry("1", me, "false"), true, {"id : 1", "id : 2"}},
        {"count 2 with four entries: 1, 2 and a later 2", "2",
         entry("1", "org.other.a", "true") + entry("2", "org.other.b", "true") + entry("3", me, "false") + entry("2", me, "false"), false,
         {"id : 1", "finding next game id", "game not found so enablind default ads true", "id : 2", "finding next game id",
          "game not found so enablind default ads true", "id : 2", "id : 2", "Bundle Identifier matched"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scan number and the single instance are both static, so each case has to start them
        // afresh.
        OrvaneServerAds::pickGame = 0;
        OrvaneServerAds::instance = nullptr;
        World w;
        FeedServer s;
        s.Serve("/Ads_iOS.xml", "<games><count id=\"" + c.count + "\"/>" + c.games + "</games>");
        Configure(s.Base());
        w.GetDevice().bundleIdentifier = me;
        OrvaneServerAds* ads;
        {
            World::BuildScope scope(w);
            ads = &w.CreateObject("House Ads").AddComponent<OrvaneServerAds>();
        }
        // FramesUntil would tick world_, hence a loop of its own for w. It ends at the first log
        // line and the full log is compared right after, so the whole scan must take place within
        // one frame.
        for (int i = 0; i < 1200 && w.LogLines().empty(); ++i) {
            w.Tick(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        EXPECT_EQ(w.LogLines(), c.log);
        EXPECT_EQ(ads->adsEnabling, c.enabled);
    }
    OrvaneServerAds::instance = nullptr;
}

// Loading the first scene again brings a second house-ads switch and facade, which remove themselves
// on creation; the duplicate must not read the feed again: one request per run, as the server counts.
TEST_F(PromoFeedTest, TheHouseAdsFeedIsReadOncePerRunWhenTheFirstSceneIsLoadedAgain) {
    FeedServer s;
    s.Serve("/Ads_iOS.xml", "<games><count id=\"1\"/><game id=\"1\"><bundleId>org.other</bundleId></game></games>");
    // Also points the hosts at this server, which has to be done before Boot loads.
    ServeThreeGames(s);
    OrvaneServerAds::instance = nullptr;
    ToplarkSdk::instance = nullptr;
    Load("Boot");
    // Waits until the first read is complete, so that a later hit can come only from a reload.
    ASSERT_TRUE(FramesUntil([&] { return s.Hits("/Ads_iOS.xml") == 1 && WebRequestsInFlight(world_) == 0; }));
    OrvaneServerAds* first = OrvaneServerAds::instance.Get();
    for (int again = 0; again < 2; ++again) {
        Load("Boot");
        for (int i = 0; i < 30; ++i) {   // time for a second request to reach the server
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A request still on its way would otherwise escape the hit count below.
        EXPECT_TRUE(FramesUntil([&] { return WebRequestsInFlight(world_) == 0; }));
    }
    EXPECT_EQ(s.Hits("/Ads_iOS.xml"), 1);
    // The survivor must be the original object; a newer one taking its place would still leave
    // exactly one in the world.
    EXPECT_EQ(OrvaneServerAds::instance.Get(), first);
    EXPECT_EQ(world_.FindObjectsOfType<OrvaneServerAds>().size(), 1u);
    // The fixture's TearDown leaves these statics alone, so they are cleared here, before the
    // world goes away.
    OrvaneServerAds::instance = nullptr;
    ToplarkSdk::instance = nullptr;
}

class CrossPromoTest : public PromoFeedTest {
protected:
    void TearDown() override { ToplarkSdk::instance = nullptr; }
    // Usable only after Boot has been loaded, since that scene creates the SDK instance.
    CrossPromo& Promo() { return *ToplarkSdk::Instance()->CrossPromoScript(); }
    float PromoAlpha() { return Find<CanvasGroup>("ToplarkSdk/CrossPromo Canvas/Interstitial")->alpha; }
};

TEST_F(CrossPromoTest, SilentBeforeTheFeedThenNoAdsWhileTheImageLoadsThenShown) {
    FeedServer s;
    // Two separate gates hold back the feed and the image, so the state before the feed, the state
    // between the two and the state after both can each be examined.
    std::atomic<bool> feedGo{false}, imageGo{false};
    s.Stall("/Int_Feat_Google.xml", &feedGo, FeedXml("2", {{"1", "Game 1", s.Base() + "/g1.png", "https://store.example/game1"},
                                                            {"2", "Game 2", s.Base() + "/g2.png", "https://store.example/game2"}}), "text/xml");
    s.Stall("/g1.png", &imageGo, TinyPng(), "image/png");
    s.Serve("/g2.png", TinyPng(), "image/png");
    Configure(s.Base());
    Load("Boot");
    Frames(3);
    ToplarkSdk::Instance()->showAdNetwork(AdNetwork::ORVANEINTERSTITIAL);
    EXPECT_FALSE(Logged("no ads available"));   // before the first feed: nothing at all
    feedGo = true;
    ASSERT_TRUE(FramesUntil([&] { return Promo().Network(); }));
    ToplarkSdk::Instance()->showAdNetwork(AdNetwork::ORVANEINTERSTITIAL);
    // Exactly one line: this call logged it and the earlier one, before the feed, did not.
    EXPECT_EQ(LogCount("no ads available"), 1u);
    EXPECT_EQ(PromoAlpha(), 0.0f);
    imageGo = true;
    // Both conditions are needed. The hit is counted when the request arrives, before the response
    // is held back, and no request in flight could also be true before the image is asked for.
    ASSERT_TRUE(FramesUntil([&] { return s.Hits("/g1.png") == 1 && WebRequestsInFlight(world_) == 0; }));
    ToplarkSdk::Instance()->showAdNetwork(AdNetwork::ORVANEINTERSTITIAL);
    EXPECT_EQ(PromoAlpha(), 1.0f);
    EXPECT_TRUE(Find<Canvas>("ToplarkSdk/CrossPromo Canvas")->Enabled());
    EXPECT_EQ(Find<Text>("ToplarkSdk/CrossPromo Canvas/Interstitial/_t8t_title")->text, "Game 1");
    EXPECT_EQ(Find<RawImage>("ToplarkSdk/CrossPromo Canvas/Interstitial/_promo512")->textureWidth, 2);

    // Closed: hidden at once, the feed is fetched again and the next show presents entry 2.
    Find<Button>("ToplarkSdk/CrossPromo Canvas/Interstitial/Close")->Click();
    // Checked without running a frame, as the click itself has to hide the panel and switch the
    // canvas off.
    EXPECT_EQ(PromoAlpha(), 0.0f);
    EXPECT_FALSE(Find<Canvas>("ToplarkSdk/CrossPromo Canvas")->Enabled());
    // The gate of the feed is still open, so the second fetch passes without a wait and goes on to
    // the image of entry 2.
    ASSERT_TRUE(FramesUntil([&] { return s.Hits("/g2.png") == 1 && WebRequestsInFlight(world_) == 0; }));
    ToplarkSdk::Instance()->showAdNetwork(AdNetwork::ORVANEINTERSTITIAL);
    EXPECT_EQ(Find<Text>("ToplarkSdk/CrossPromo Canvas/Interstitial/_t8t_title")->text, "Game 2");
    EXPECT_EQ(PromoAlpha(), 1.0f);

    // The store button opens the game's link, then closes.
    Find<Button>("ToplarkSdk/CrossPromo Canvas/Interstitial/Play")->Click();
    // A single address in the list also shows that closing the first promotion opened nothing.
    EXPECT_EQ(world_.GetDevice().openedUrls, std::vector<std::string>{"https://store.example/game2"});
    EXPECT_EQ(PromoAlpha(), 0.0f);
}

TEST_F(CrossPromoTest, ItsCanvasGoesInFrontOfTheCanvasesLoadedAtItsFetch) {
    FeedServer s;
    ServeThreeGames(s);
    Load("Boot");
    Frames(2);
    int before = Find<Canvas>("ToplarkSdk/CrossPromo Canvas")->sortingOrder;
    auto& other = world_.CreateObject("Later Canvas").AddComponent<Canvas>();
    other.sortingOrder = before + 10;   // a later screen's canvas covers it until the next fetch
    // The order is raised when the fetch is requested, not when the feed arrives, so the check
    // below needs no frame. The other canvas sits 10 above the old value and has to be passed.
    Promo().requestTessikAds();
    EXPECT_GT(Find<Canvas>("ToplarkSdk/CrossPromo Canvas")->sortingOrder, other.sortingOrder);
}

TEST_F(CrossPromoTest, OutsideAddressesAreNeitherFetchedNorOpened) {
    FeedServer s;
    // One entry covers both paths: the image address would be fetched, the link would be opened.
    s.Serve("/Int_Feat_Google.xml", FeedXml("1", {{"1", "Bad", "file:///etc/passwd", "javascript:alert(1)"}}));
    Configure(s.Base());
    Load("Boot");
    // The feed counts as read even though its image address is going to be refused.
    ASSERT_TRUE(FramesUntil([&] { return Promo().Network(); }));
    Frames(2);
    EXPECT_TRUE(Logged("Not fetched (not an http or https address): file:///etc/passwd"));
    Promo().showTessikAds();
    // Called directly instead of through the button, so the link is tried whether or not the panel
    // is showing. The refused image leaves a log line, the refused link an error line.
    Promo().goPromoGame();
    EXPECT_TRUE(world_.GetDevice().openedUrls.empty());
    EXPECT_FALSE(world_.ErrorLines().empty());   // the refused link is an error line of the device
}

}  // namespace
}  // namespace bd::test
