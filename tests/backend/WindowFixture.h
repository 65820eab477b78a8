#pragma once
// Window tests run on a private virtual display started for this test program; they are skipped
// only when no such display can be started. Each test gets a world with the fixture content and,
// when it asks, a window on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/Png.h"
#include "platform/backend/VirtualDisplay.h"
#include "platform/backend/WindowBackend.h"
#include "platform/engine/World.h"

namespace bd::test {

// The display, started at the first window test and kept for the program's life.
const VirtualDisplay* TestDisplay(std::string* why);

// Screenshots are kept in the build folder (screenshots/ beside the executable) for people and CI.
std::filesystem::path ScreenshotDir();

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    // A world on the fixture content at `scene`, headless, or with a window when `windowed`.
    std::unique_ptr<World> MakeWorld(const std::string& scene, bool windowed);
    // A world with a window (no vsync, and `options` otherwise) reading scenes from `contentDir`;
    // no scene is loaded yet, so a test can store settings first. A window that cannot open fails the test.
    std::unique_ptr<World> OpenWindowed(const std::string& contentDir, WindowOptions options = {});
    WindowBackend& Window(World& w) { return static_cast<WindowBackend&>(w.GetBackend()); }
    static bool Windowed(World& w) { return dynamic_cast<WindowBackend*>(&w.GetBackend()) != nullptr; }
    // Window pixels of the centre of the UI element at `path`.
    Vec2 PointOf(World& w, const std::string& path);
    // Pumps the window's events between frames, as the play loop does, then runs n frames.
    void Frames(World& w, int n);
    PixelImage Shot(World& w, const std::string& name);
};

// Fraction of pixels of `img` in `r` (top-left origin) equal to `rgba`, and the count of distinct colours.
double Share(const PixelImage& img, unsigned rgba, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1);
size_t DistinctColours(const PixelImage& img);
// Mean colour of a region, as r, g, b.
Vec3 Mean(const PixelImage& img, int x0, int y0, int x1, int y1);

}  // namespace bd::test
