/*
 * Keeps one virtual display for the whole test process, builds worlds that may have a window on
 * it, and turns screenshots into numbers a test can compare. SetUp asks for the display before
 * each test body, so a window is opened only once the display is in use. MakeWorld loads a scene,
 * Frames moves it on, and Shot writes a PNG and reads it back for Share, DistinctColours and Mean.
 * PointOf gives window pixels for pushed events from the UI layout at the window's scale.
 */
#include "WindowFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <set>

#include "platform/backend/UiLayout.h"
#include "platform/engine/SceneLoader.h"

// The system's GL, X and D-Bus libraries keep a few allocations until exit, some in libraries they
// unload first, where no suppression can name them; leak checking is off for this program (and the
// game it starts) under the sanitizers. Address and undefined-behaviour checks stay on.
extern "C" __attribute__((used)) const char* __asan_default_options() { return "detect_leaks=0"; }

namespace bd::test {

// The start is tried once. A failure is kept as well, so later calls return null with the same
// reason instead of trying again.
const VirtualDisplay* TestDisplay(std::string* why) {
    static std::string reason;
    static std::unique_ptr<VirtualDisplay> display = [] {
        // Sound goes to a silent device: the mixer path runs, nothing is heard.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        auto d = VirtualDisplay::Start(2560, 1440, &reason);   // room for the widest windows the layout screenshots use
        if (d) d->Use();
        return d;
    }();
    *why = reason;
    return display.get();
}

std::filesystem::path ScreenshotDir() {
    auto dir = std::filesystem::path(BUSYDAY_EXE).parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    return dir;
}

void WindowTest::SetUp() {
    std::string why;
    if (!TestDisplay(&why)) GTEST_SKIP() << "no virtual display: " << why;
}

std::unique_ptr<World> WindowTest::OpenWindowed(const std::string& contentDir, WindowOptions options) {
    auto w = std::make_unique<World>();
    std::string why;
    // Overrides the caller's choice: game time comes from the fixed step in Frames, so waiting for
    // the display would only slow the tests.
    options.vsync = false;
    auto window = WindowBackend::Open(*w, options, &why);
    if (!window) ADD_FAILURE() << why;
    else w->SetBackend(std::move(window));
    w->SetSceneSource(JsonContent::Open(contentDir));
    return w;
}

std::unique_ptr<World> WindowTest::MakeWorld(const std::string& scene, bool windowed) {
    const std::string dir = std::string(BUSYDAY_TEST_FIXTURES) + "/window";
    std::unique_ptr<World> w = windowed ? OpenWindowed(dir) : std::make_unique<World>();
    auto content = JsonContent::Open(dir);
    w->SetSceneSource(content);
    // The index is looked up in the same content object the world was just given, so the two
    // cannot disagree about scene order.
    w->LoadSceneNow(content->SceneIndex(scene));
    EXPECT_EQ(w->SceneName(), scene);
    return w;
}

Vec2 WindowTest::PointOf(World& w, const std::string& path) {
    SceneObject* o = w.FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    WindowBackend& win = Window(w);
    CanvasScaling s = ScaleCanvas(win.Width(), win.Height());
    for (const UiNode& n : LayoutUi(w, s.size))
        if (n.object == o) {
            Vec2 c{n.rect.x + n.rect.width / 2, n.rect.y + n.rect.height / 2};
            // Layout y grows upwards and window y downwards, hence the flip. In a 2560x1440 window
            // (scale 2) the canvas point (640, 460) becomes (1280, 520).
            return {c.x * s.scale, win.Height() - c.y * s.scale};
        }
    ADD_FAILURE() << path << " is not on screen";
    return {};
}

void WindowTest::Frames(World& w, int n) {
    for (int i = 0; i < n; ++i) {
        // A headless world has no window backend, so the cast gives null and only the tick runs.
        if (auto* win = dynamic_cast<WindowBackend*>(&w.GetBackend())) win->PumpEvents();
        w.Tick(1 / 60.f);
    }
}

PixelImage WindowTest::Shot(World& w, const std::string& name) {
    auto path = ScreenshotDir() / (name + ".png");
    std::string why;
    EXPECT_TRUE(w.GetBackend().Screenshot(path.string(), &why)) << why;
    PixelImage img;
    EXPECT_TRUE(ReadPng(path.string(), &img)) << path;
    return img;
}

double Share(const PixelImage& img, unsigned rgba, int x0, int y0, int x1, int y1) {
    if (x1 < 0) x1 = img.width;
    if (y1 < 0) y1 = img.height;
    size_t hits = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) hits += img.At(x, y) == rgba, ++all;
    return all ? static_cast<double>(hits) / all : 0;
}

size_t DistinctColours(const PixelImage& img) {
    std::set<unsigned> colours;
    // Samples every second pixel both ways, a quarter of the image, so the count is a lower bound.
    for (int y = 0; y < img.height; y += 2)
        for (int x = 0; x < img.width; x += 2) colours.insert(img.At(x, y));
    return colours.size();
}

Vec3 Mean(const PixelImage& img, int x0, int y0, int x1, int y1) {
    double r = 0, g = 0, b = 0;
    size_t n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            unsigned p = img.At(x, y);
            // Pixels are packed as red, green, blue, alpha from the highest byte down; alpha is
            // left out of the mean.
            r += p >> 24, g += (p >> 16) & 255, b += (p >> 8) & 255;
        }
    return n ? Vec3(static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n)) : Vec3{};
}

}  // namespace bd::test
