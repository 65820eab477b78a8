// The ad SDK stand-ins: seeded fill, offline loads, the headless presenter, the driver's `ads` command.
#include <nlohmann/json.hpp>

#include "AdsFixture.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/VideoAds.h"

namespace bd::test {
namespace {

// Takes its world from AdsWorld; the tests that compare whole logs or fill patterns make a World
// of their own for each run, so nothing from one case can show up in the next.
class StandInsTest : public AdsWorld {};

// Which of 20 interstitial loads filled, at a fill rate of one half.
std::string FillPattern(unsigned seed) {
    // Seeded before the world and its loads exist, so all twenty draws follow from this seed
    // alone.
    SetAdSeed(seed);
    World w;
    // The pair is the fill rate and the delay in seconds: half the loads fill, and with no delay
    // the single tick below is enough for all of them to report.
    AdStandIns::Of(w).SetFill("AdMob", {0.5, 0});
    std::vector<std::shared_ptr<InterstitialAd>> ads;
    for (int i = 0; i < 20; ++i) {
        ads.push_back(std::make_shared<InterstitialAd>("u"));
        ads.back()->LoadAd({});
    }
    w.Tick(1.0f / 60);
    std::string pattern;
    for (auto& a : ads) pattern += a->IsLoaded() ? '1' : '0';
    return pattern;
}

TEST_F(StandInsTest, TheSameSeedGivesTheSameFills) {
    std::string a = FillPattern(7), b = FillPattern(7), c = FillPattern(8);
    // SetAdSeed takes no world, so the 8 set by the last pattern would otherwise stay in force
    // after this test.
    SetAdSeed(1);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // A pattern of all 1s or all 0s would also repeat for a seed; finding both shows that the rate
    // of one half is really drawn for each load.
    EXPECT_NE(a.find('1'), std::string::npos);
    EXPECT_NE(a.find('0'), std::string::npos);
}

TEST_F(StandInsTest, LoadsReportAfterTheirDelayAndFailOffline) {
    struct Case {
        const char* name;
        AdFill fill;
        bool online;
        const char* line;
    } cases[] = {
        {"filled", {1, 0.5}, true, "HandleRewardBasedVideoLoaded event received"},
        {"no fill", {0, 0.5}, true, "HandleRewardBasedVideoFailedToLoad event received with message: No fill"},
        {"offline", {1, 0.5}, false, "HandleRewardBasedVideoFailedToLoad event received with message: Network Error"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // Set before the request. The offline case keeps a fill rate of 1, so its Network Error
        // shows that being offline outweighs the fill.
        w.GetDevice().internetReachable = c.online;
        AdStandIns::Of(w).SetFill("AdMob", c.fill);
        AdMob admob;
        admob.RequestRewardBasedVideo("u");
        for (int i = 0; i < 29; ++i) w.Tick(1.0f / 60);   // just short of half a second
        EXPECT_TRUE(w.LogLines().empty());
        // 29 ticks are 0.483 s and 31 are 0.517 s. The step over tick 30 keeps float rounding at
        // exactly 0.5 s from deciding the result.
        for (int i = 0; i < 2; ++i) w.Tick(1.0f / 60);
        EXPECT_EQ(w.LogLines(), std::vector<std::string>{c.line});
    }
}

TEST_F(StandInsTest, TheHeadlessPresenterEndsAdsAsAPlayerWould) {
    struct Case {
        const char* name;
        AdFormat format;
        float closeAfter, skipRate;
        bool closeEarly;
        AdResult result;
    } cases[] = {
        {"interstitial closes itself", AdFormat::Interstitial, 1, 0, false, AdResult::Closed},
        {"video runs to the end", AdFormat::RewardedVideo, 1, 0, false, AdResult::Completed},
        {"video closed early is skipped", AdFormat::RewardedVideo, 1, 0, true, AdResult::Skipped},
        {"a player who always skips", AdFormat::RewardedVideo, 1, 1, false, AdResult::Skipped},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessAdPresenter p(3, c.closeAfter, c.skipRate);
        // A list and not a single value, so a callback that ran twice would fail the comparison.
        std::vector<AdResult> results;
        p.Show({"AdMob", c.format, "u", "h", 2.0f}, [&](AdResult r) { results.push_back(r); });
        p.Update(0.5f);
        EXPECT_TRUE(p.IsShowing());
        if (c.closeEarly) p.Close();
        // Ten more steps bring the total to 5.5 s, well past closeAfter. In the early-close case
        // they also show that an ad already closed does not report again.
        for (int i = 0; i < 10; ++i) p.Update(0.5f);
        EXPECT_FALSE(p.IsShowing());
        EXPECT_EQ(results, std::vector<AdResult>{c.result});
    }
}

TEST_F(StandInsTest, CorvelPlacementsBecomeReadyAndReportTheirResult) {
    CorvelAds::Initialize("3021457");
    EXPECT_FALSE(CorvelAds::IsReady("video"));
    ASSERT_TRUE(FramesUntil([] { return CorvelAds::IsReady("video"); }));
    std::vector<ShowResult> results;
    CorvelAds::Show("video", [&](ShowResult r) { results.push_back(r); });
    // No placement has this name. Its Failed is expected after the Skipped of the ad closed below,
    // so it must not be reported from inside Show.
    CorvelAds::Show("nothing", [&](ShowResult r) { results.push_back(r); });
    GetAdPresenter(world_).Close();   // closed at once: skipped
    Frames(1);
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Skipped, ShowResult::Failed}));
}

TEST_F(StandInsTest, TheDriverCommandListsClosesAndSetsFill) {
    using json = nlohmann::json;
    // Parses the text of the answer. A refused command throws before there is anything to parse,
    // which is why the bad ones below call AdsDriverCommand directly.
    auto ads = [&](std::vector<std::string> args) { return json::parse(AdsDriverCommand(world_, args)); };
    EXPECT_EQ(ads({})["value"]["showing"], nullptr);
    // Rate 1 and delay 0 make the load below certain to be filled after one frame.
    EXPECT_EQ(ads({"fill", "AdMob", "1", "0"})["ok"], true);
    auto interstitial = std::make_shared<InterstitialAd>("unit-a");
    interstitial->LoadAd({});
    Frames(1);
    interstitial->Show();
    json state = ads({})["value"];
    EXPECT_EQ(state["showing"]["network"], "AdMob");
    EXPECT_EQ(state["showing"]["format"], "interstitial");
    EXPECT_EQ(state["asked"]["AdMob"], json::array({"interstitial load unit-a", "interstitial show unit-a"}));
    EXPECT_EQ(ads({"close"})["ok"], true);
    EXPECT_EQ(ads({})["value"]["showing"], nullptr);
    // Closing is wrong here only because the ad was closed just above. The others are an unknown
    // network, a rate above 1, a rate that is no number, a missing delay and an unknown command.
    const std::vector<std::vector<std::string>> bad = {
        {"close"}, {"fill", "Nobody", "1", "0"}, {"fill", "AdMob", "2", "0"}, {"fill", "AdMob", "x", "0"}, {"fill", "AdMob", "1"}, {"dance"}};
    for (auto& b : bad) {
        SCOPED_TRACE(b[0] + (b.size() > 1 ? " " + b[1] : ""));
        EXPECT_THROW(AdsDriverCommand(world_, b), std::invalid_argument);
    }
}

}  // namespace
}  // namespace bd::test
