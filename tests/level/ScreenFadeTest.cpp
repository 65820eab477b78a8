// The screen fade the level scripts call: queued fades in unscaled time, and a dark screen that
// always clears again.
#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "platform/fade/ScreenFade.h"

namespace bd {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct FadeCase {
    const char* name;
    float timeScale;
    std::vector<std::pair<bool, float>> requests;   // (fade in?, seconds), all in one frame
    std::vector<std::pair<float, float>> alphaAt;   // (seconds after the requests, alpha)
};

class ScreenFadeTest : public ::testing::TestWithParam<FadeCase> {};

TEST_P(ScreenFadeTest, AlphaFollowsTheQueuedFades) {
    const FadeCase c = GetParam();
    World w;
    ScreenFade& fade = w.CreateObject("Fade").AddComponent<ScreenFade>();
    w.SetTimeScale(c.timeScale);
    w.Tick(kDt);
    for (auto [in, s] : c.requests) in ? fade.FadeIn(s) : fade.FadeOut(s);
    const double start = w.UnscaledTime();
    for (auto [at, alpha] : c.alphaAt) {
        while (w.UnscaledTime() - start < at - 1e-4) w.Tick(kDt);
        EXPECT_NEAR(fade.alpha, alpha, 0.02f) << "at " << at << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenFadeTest,
    ::testing::Values(
        // Getting in or out of the car: a two-second dip to black.
        FadeCase{"InThenOutAtOnce", 1, {{true, 1}, {false, 1}}, {{0.5f, 0.5f}, {1, 1}, {1.5f, 0.5f}, {2, 0}, {3, 0}}},
        // Pausing or completing the level does not stop a fade halfway.
        FadeCase{"RunsWhileFrozen", 0, {{true, 1}, {false, 1}}, {{0.5f, 0.5f}, {2, 0}}},
        // A fade in with no fade out after it waits a second in the dark, then clears by itself.
        FadeCase{"DarkAloneClearsItself", 1, {{true, 4}}, {{2, 0.5f}, {4, 1}, {4.9f, 1}, {5.5f, 0.5f}, {6.1f, 0}}},
        FadeCase{"OutWhileClearStaysClear", 1, {{false, 1}}, {{0.5f, 0}, {2, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenFade, AFadeOutArrivingWhileDarkClearsFromWhereItIs) {
    World w;
    ScreenFade& fade = w.CreateObject("Fade").AddComponent<ScreenFade>();
    fade.FadeIn(4);
    for (int i = 0; i < 120; ++i) w.Tick(kDt);   // halfway dark
    fade.FadeOut(1);                              // queued after the fade in, as a member boarding asks
    for (int i = 0; i < 120; ++i) w.Tick(kDt);
    EXPECT_NEAR(fade.alpha, 1, 0.02f);
    for (int i = 0; i < 60; ++i) w.Tick(kDt);
    EXPECT_NEAR(fade.alpha, 0, 0.02f);
}

TEST(ScreenFade, HidingTheOverlayClearsItAndFindingSkipsIt) {
    World w;
    SceneObject& o = w.CreateObject("Fade");
    ScreenFade& fade = o.AddComponent<ScreenFade>();
    EXPECT_EQ(ScreenFade::Of(w), &fade);
    ScreenFade::RequestFadeIn(w, 1);
    for (int i = 0; i < 30; ++i) w.Tick(kDt);
    EXPECT_GT(fade.alpha, 0.4f);
    o.SetActive(false);
    EXPECT_EQ(fade.alpha, 0);
    EXPECT_EQ(ScreenFade::Of(w), nullptr);
    ScreenFade::RequestFadeOut(w, 1);   // a scene without an overlay skips the fade
    EXPECT_TRUE(w.ErrorLines().empty());
}

}  // namespace
}  // namespace bd
