// Screenshots of the real content at the narrowest and the widest window the HUD must fit (4:3 at
// 800 x 600, 21:9 at 2560 x 1080), kept in the build's screenshots folder for a person to look at:
// the main menu, a level's HUD and its pause panel, and the vehicle and rider selections. The layout rules themselves are checked from the
// UI layout (tests/layout); here the window must draw the screen it is given, edge to edge.
#include "WindowFixture.h"

#include "platform/engine/AppConfig.h"
#include "platform/engine/Button.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SettingsStore.h"

namespace bd::test {
namespace {

class LayoutScreenshots : public WindowTest {};

TEST_F(LayoutScreenshots, MainMenuLevelHudAndPausePanelAtFourThreeAndTwentyOneNine) {
    const std::string contentDir = std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content";
    struct Size {
        int w, h;
    } sizes[] = {{800, 600}, {2560, 1080}};
    for (const Size& s : sizes) {
        const std::string tag = std::to_string(s.w) + "x" + std::to_string(s.h);
        SCOPED_TRACE(tag);
        World w;
        WindowOptions options;
        options.vsync = false;
        options.sound = false;
        options.width = s.w;
        options.height = s.h;
        std::string why;
        auto window = WindowBackend::Open(w, options, &why);
        ASSERT_TRUE(window) << why;
        w.SetBackend(std::move(window));
        auto content = JsonContent::Open(contentDir);
        w.SetSceneSource(content);
        LoadAppConfig(w, contentDir);
        struct Picture {
            const char* name;
            const char* scene;
            const char* press;   // a button pressed before the picture, or none
        } shots[] = {{"main-menu", "MainMenu", nullptr}, {"level-hud", "GamePlay", "Canvas/Objectives/OK"},
                     {"pause-panel", "GamePlay", "Canvas/PauseButton"}, {"vehicle-selection", "TruckSelection", nullptr},
                     {"rider-selection", "PlayerSelection", nullptr}};
        for (const Picture& shot : shots) {
            SCOPED_TRACE(shot.name);
            w.LoadSceneNow(content->SceneIndex(shot.scene));
            Frames(w, 10);
            if (shot.press) {
                if (std::string(shot.press) == "Canvas/PauseButton") {
                    w.FindPath("Canvas/Objectives/OK")->GetComponent<Button>()->Click();
                    Frames(w, 2);
                }
                w.FindPath(shot.press)->GetComponent<Button>()->Click();
                Frames(w, 10);
            }
            PixelImage img = Shot(w, std::string("layout-") + shot.name + "-" + tag);
            EXPECT_EQ(img.width, s.w);
            EXPECT_EQ(img.height, s.h);
            // Drawn edge to edge: the four corners' strips are not the clear colour of an empty window.
            EXPECT_GT(DistinctColours(img), 50u);
            Vec3 left = Mean(img, 0, 0, 8, s.h), right = Mean(img, s.w - 8, 0, s.w, s.h);
            EXPECT_GT(left.x + left.y + left.z, 0.05f);
            EXPECT_GT(right.x + right.y + right.z, 0.05f);
        }
    }
}

}  // namespace
}  // namespace bd::test
