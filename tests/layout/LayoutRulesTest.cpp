// Every screen of the build and every level's HUD, at the window sizes from 4:3 to 21:9, checked
// against the rules a player relies on, from the UI layout itself: no two buttons a player can reach
// overlap, none leaves the screen or hides under the minimap, no text runs out of its box, every text has a solid backing with
// a contrast of at least 4.5:1 (the usual accessibility measure), and a modal panel that is up is
// drawn above everything and takes every touch outside itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "level/Manager.h"
#include "platform/backend/TextExtent.h"
#include "platform/backend/UiLayout.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Image.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/Text.h"
#include "platform/engine/World.h"
#include "platform/minimap/Minimap.h"

namespace bd {
namespace {

const std::string kContent = std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content";

struct WindowSize {
    int width, height;
};
const WindowSize kSizes[] = {{800, 600}, {1280, 720}, {1920, 1080}, {2560, 1080}};

// Relative luminance of an sRGB colour, and the contrast ratio of two.
double Luminance(const Color& c) {
    auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b);
}
double Contrast(const Color& a, const Color& b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool Overlap(const Rect& a, const Rect& b) {
    float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0.5f && h > 0.5f;
}
bool Inside(const Rect& inner, const Rect& outer, float slack = 0.5f) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}
bool Below(const SceneObject& o, const SceneObject& ancestor) {
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (p == &ancestor) return true;
    return false;
}
std::string Str(const Rect& r) {
    std::ostringstream s;
    s << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
    return s.str();
}

class LayoutRules : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        text_ = TextExtent::Open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &why);
        ASSERT_TRUE(text_) << why;
        content_ = JsonContent::Open(kContent);
        world_.SetSceneSource(content_);
        LoadAppConfig(world_, kContent);
    }
    void Load(const std::string& scene) {
        world_.LoadSceneNow(content_->SceneIndex(scene));
        Frames(3);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world_.Tick(1 / 60.0f);
    }
    // An object by its path, active or not; the test stops when the content lacks it.
    SceneObject* At(const std::string& path) {
        SceneObject* found = nullptr;
        size_t start = 0;
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            SceneObject* next = nullptr;
            if (!found) {
                for (SceneObject* r : world_.Roots())
                    if (r->Name() == name) next = r;
            } else {
                for (SceneObject* k : found->Children())
                    if (k->Name() == name) next = k;
            }
            if (!next) throw std::runtime_error("no object " + path);
            found = next;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return found;
    }

    // Checks the current state at every window size; each broken rule is one line of `problems_`.
    void Check(const std::string& state) {
        for (const WindowSize& size : kSizes) Check(state, size);
    }
    void Check(const std::string& state, WindowSize size) {
        Vec2 canvas = ScaleCanvas(size.width, size.height).size;
        std::vector<UiNode> nodes = LayoutUi(world_, canvas);
        const std::string where = state + " at " + std::to_string(size.width) + "x" + std::to_string(size.height) + ": ";
        const Rect screen{0, 0, canvas.x, canvas.y};
        int topModal = nodes.empty() ? -1 : nodes.back().modal;
        auto reachable = [&](const UiNode& n) { return topModal < 0 ? n.modal < 0 : n.modal == topModal; };

        // Buttons a player can reach: on screen, apart from each other.
        std::vector<const UiNode*> buttons;
        for (const UiNode& n : nodes) {
            const Button* b = n.object->GetComponent<Button>();
            if (!b || !b->Enabled() || n.alpha < 0.05f || !n.touchable || !reachable(n)) continue;
            // Where a finger presses it: another button there covers it; a page over its panel hides it.
            const UiNode* atCentre = HitTest(nodes, {n.rect.x + n.rect.width / 2, n.rect.y + n.rect.height / 2});
            const Button* there = atCentre ? ControlAt<Button>(*atCentre) : nullptr;
            if (there && there != b) problems_.push_back(where + there->Object().Path() + " covers " + n.object->Path());
            if (there != b) continue;
            if (!Inside(n.rect, screen)) problems_.push_back(where + n.object->Path() + " leaves the screen " + Str(n.rect));
            for (const UiNode* other : buttons)
                if (!Below(*n.object, *other->object) && Overlap(n.rect, other->rect))
                    problems_.push_back(where + n.object->Path() + " overlaps " + other->object->Path());
            buttons.push_back(&n);
        }
        // The window draws the minimap over the UI: no button may hide under it.
        for (Minimap* map : world_.FindObjectsOfType<Minimap>()) {
            if (!map->Object().ActiveInHierarchy()) continue;
            for (const UiNode* b : buttons)
                if (Overlap(b->rect, map->MapRect(canvas)))
                    problems_.push_back(where + b->object->Path() + " lies under the minimap");
        }
        // Nor does a button lie over a text that is not its own (a bar's line under the "?" button).
        for (const UiNode& n : nodes) {
            const Text* t = n.object->GetComponent<Text>();
            if (!t || t->text.empty() || n.alpha < 0.05f || !reachable(n)) continue;
            const UiNode* atCentre = HitTest(nodes, {n.rect.x + n.rect.width / 2, n.rect.y + n.rect.height / 2});
            const Button* own = ControlAt<Button>(n);
            if (atCentre && !Below(*n.object, *atCentre->object) && !Below(*atCentre->object, *n.object)) {
                const Button* there = ControlAt<Button>(*atCentre);
                if (there && there != own) problems_.push_back(where + there->Object().Path() + " covers the text " + n.object->Path());
                continue;   // under a page or a panel: not shown
            }
            for (const UiNode* b : buttons)
                if (&b->object->GetComponent<Button>()[0] != own && Overlap(n.rect, b->rect))
                    problems_.push_back(where + b->object->Path() + " lies over the text " + n.object->Path());
        }
        // Texts: inside their box, on a solid backing with enough contrast.
        for (size_t i = 0; i < nodes.size(); ++i) {
            const UiNode& n = nodes[i];
            const Text* t = n.object->GetComponent<Text>();
            if (!t || !t->Enabled() || t->text.empty() || n.alpha < 0.05f || t->color.a < 0.05f) continue;
            if (topModal >= 0 && n.modal != topModal) continue;   // covered by the panel that is up
            Vec2 extent = text_->Measure(t->text, t->fontSize, n.rect.width);
            if (extent.x > n.rect.width + 1 || extent.y > n.rect.height + 1)
                problems_.push_back(where + n.object->Path() + " \"" + t->text + "\" needs " + std::to_string(int(extent.x)) + "x" +
                                    std::to_string(int(extent.y)) + " in " + Str(n.rect));
            if (!Inside(n.rect, screen)) problems_.push_back(where + n.object->Path() + " leaves the screen " + Str(n.rect));
            // The backing: the topmost solid picture drawn before the text that holds its centre.
            Vec2 centre{n.rect.x + n.rect.width / 2, n.rect.y + n.rect.height / 2};
            const Image* backing = nullptr;
            for (size_t j = i + 1; j-- > 0;) {   // its own picture first: drawn under its text
                const Image* img = nodes[j].object->GetComponent<Image>();
                if (img && img->Enabled() && img->color.a * nodes[j].alpha >= 0.99f && nodes[j].rect.Contains(centre)) {
                    backing = img;
                    break;
                }
            }
            if (!backing) {
                problems_.push_back(where + n.object->Path() + " \"" + t->text + "\" has no solid backing");
                continue;
            }
            double c = Contrast(t->color, backing->color);
            if (c < 4.5)
                problems_.push_back(where + n.object->Path() + " \"" + t->text + "\" has a contrast of " + std::to_string(c).substr(0, 4) +
                                    ":1 on " + backing->Object().Path());
        }
        // A modal panel that is up: above everything, and every touch outside it is its own.
        if (topModal >= 0) {
            for (size_t i = static_cast<size_t>(topModal); i < nodes.size(); ++i)
                if (nodes[i].modal != topModal && nodes[i].modal < 0)
                    problems_.push_back(where + nodes[i].object->Path() + " is drawn above the modal panel");
            const Rect& panel = nodes[static_cast<size_t>(topModal)].rect;
            for (Vec2 p : {Vec2{2, 2}, Vec2{canvas.x - 2, 2}, Vec2{2, canvas.y - 2}, Vec2{canvas.x - 2, canvas.y - 2}}) {
                if (panel.Contains(p)) continue;
                const UiNode* hit = HitTest(nodes, p);
                if (!hit || hit->modal != topModal)
                    problems_.push_back(where + "a touch beside the modal panel reaches " + (hit ? hit->object->Path() : "the 3D view"));
            }
        }
    }
    void Report() {
        std::string all;
        for (const auto& p : problems_) all += p + "\n";
        EXPECT_TRUE(problems_.empty()) << problems_.size() << " broken rule(s):\n" << all;
    }

    World world_;
    std::shared_ptr<JsonContent> content_;
    std::unique_ptr<TextExtent> text_;
    std::vector<std::string> problems_;
};

TEST_F(LayoutRules, EveryScreenOfTheBuildAndItsPanels) {
    world_.Settings().SetInt("TrafficModeAllLevelsUnlocked", 1);
    world_.Settings().SetInt("TrainModeAllLevelsUnlocked", 1);
    int gameplay = content_->SceneIndex("GamePlay");
    for (int i = 0; i < content_->SceneCount(); ++i) {
        if (i == gameplay) continue;
        Load(content_->SceneName(i));
        Check(content_->SceneName(i));
    }
    Load("MainMenu");
    for (const char* panel : {"Canvas/Exit Dialog", "Canvas/Rate Dialog", "Canvas/Settings"}) {
        At(panel)->SetActive(true);
        Frames(1);
        Check(std::string("MainMenu with ") + panel);
        At(panel)->SetActive(false);
    }
    // The promotion banner and icon as they show once a promoted game has loaded.
    for (const char* promo : {"Canvas/Promo Banner", "Canvas/Promo Icon"}) {
        At(promo)->GetComponent<CanvasGroup>()->alpha = 1;
        At(std::string(promo) + "/Title")->GetComponent<Text>()->text = "Truck Builder 3D";
    }
    Check("MainMenu with the promotion shown");
    At("Canvas/Settings")->SetActive(true);
    At("Canvas/Settings/Controls")->SetActive(true);
    Frames(1);
    Check("MainMenu with the controls page");
    Report();
}

TEST_F(LayoutRules, EveryLevelsHudWalkingAndDrivingAndWithEachModalPanel) {
    for (int level = 0; level < 10; ++level) {
        world_.Settings().SetInt("SelectedLevel", level);
        Load("GamePlay");
        const std::string name = "level " + std::to_string(level + 1);
        Check(name + " objectives");
        At("Canvas/Objectives/OK")->GetComponent<Button>()->Click();
        Frames(2);
        Check(name + " walking");
        for (const char* panel : {"Canvas/Pause", "Canvas/Pause2", "Canvas/Settings", "Canvas/Complete", "Canvas/Failed",
                                  "Canvas/ConnectInternet"}) {
            At(panel)->SetActive(true);
            Frames(1);
            Check(name + " with " + panel);
            At(panel)->SetActive(false);
        }
        // In the car as boarding leaves it (boarding itself needs the car's marker).
        Manager& m = *Manager::instance;
        m.MotherControls->SetActive(false);
        m.CarControls->SetActive(true);
        m.CarUI->SetActive(true);
        Frames(2);
        Check(name + " driving");
        At("Canvas/Pause")->SetActive(true);
        Frames(1);
        Check(name + " driving, paused");
    }
    Report();
}

}  // namespace
}  // namespace bd
