// The settings panel's volume bars in a window, on the real content: a finger (or the mouse) drags
// the bar, the value follows it and is stored; a loading bar, which only shows progress, does not move.
#include "WindowFixture.h"

#include "platform/engine/AppConfig.h"
#include "platform/engine/Audio.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/Slider.h"

namespace bd::test {
namespace {

const std::string kGameContent = std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content";

class SettingsWindow : public WindowTest {
protected:
    // The real main menu in a window, with the app's settings (the listener volume) applied.
    std::unique_ptr<World> OpenMainMenu(WindowOptions options = {}) {
        auto w = OpenWindowed(kGameContent, options);
        LoadAppConfig(*w, kGameContent);
        w->LoadSceneNow(JsonContent::Open(kGameContent)->SceneIndex("MainMenu"));
        return w;
    }
};

TEST_F(SettingsWindow, DraggingTheMusicBarSetsAndStoresTheVolume) {
    WindowOptions options;
    options.sound = false;
    auto world = OpenMainMenu(options);
    ASSERT_TRUE(Windowed(*world));
    World& w = *world;
    WindowBackend& win = Window(w);
    w.FindPath("Canvas/Settings")->SetActive(true);
    Frames(w, 3);
    using K = SyntheticEvent::Kind;
    // The bar is 240 canvas units wide at scale 1: from its centre to 30% of it.
    Vec2 centre = PointOf(w, "Canvas/Settings/Music Slider");
    win.Push({K::MouseDown, centre.x, centre.y});
    win.Push({K::MouseMove, centre.x - 0.2f * 240, centre.y});
    win.Push({K::MouseUp, centre.x - 0.2f * 240, centre.y});
    Frames(w, 3);
    EXPECT_NEAR(w.FindPath("Canvas/Settings/Music Slider")->GetComponent<Slider>()->value, 30, 1);
    EXPECT_NEAR(w.Settings().GetInt("MusicVolume"), 30, 1);

    // A loading bar under the finger stays as its loading says.
    w.FindPath("Canvas/Settings")->SetActive(false);
    w.FindPath("Canvas/Levels Loading")->SetActive(true);
    Frames(w, 1);
    Slider* bar = w.FindPath("Canvas/Levels Loading/Bar")->GetComponent<Slider>();
    float before = bar->value;
    Vec2 at = PointOf(w, "Canvas/Levels Loading/Bar");
    win.Push({K::MouseDown, at.x + 300, at.y});
    win.Push({K::MouseUp, at.x + 300, at.y});
    Frames(w, 1);
    EXPECT_LT(bar->value, before + 0.2f) << "a finger does not fill a loading bar";
}

// The levels reach the mixer itself: the music's channel volume read back from it, times the listener.
TEST_F(SettingsWindow, TheMixerPlaysTheMusicAtThePlayersLevel) {
    auto world = OpenMainMenu();
    ASSERT_TRUE(Windowed(*world));
    World& w = *world;
    WindowBackend& win = Window(w);
    const AudioSource& music = *w.FindPath("Sound Manager/Music")->GetComponent<AudioSource>();
    // The sound opens on a thread of its own: give it up to two seconds of frames.
    for (int i = 0; i < 120 && win.SoundChannelVolume(music) < 0; ++i) Frames(w, 1);
    if (win.SoundChannelVolume(music) < 0) GTEST_SKIP() << "no audio device here: " << win.Notes();
    struct Case {
        int musicVolume, muted;
        float listener;
        int mixer;
    } cases[] = {{100, 0, 1, 128}, {50, 0, 1, 64}, {50, 0, 0.5f, 32}, {50, 1, 1, 0}, {0, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.musicVolume << " muted " << c.muted << " listener " << c.listener);
        w.Settings().SetInt("MusicVolume", c.musicVolume);
        w.Settings().SetInt("Muted", c.muted);
        w.SetListenerVolume(c.listener);
        Frames(w, 2);
        EXPECT_NEAR(win.SoundChannelVolume(music), c.mixer, 1);
    }
}

}  // namespace
}  // namespace bd::test
