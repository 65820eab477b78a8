// Where UI elements land on the canvas and which one a touch reaches: the window draws and hit-tests
// from the same layout, so a fault here is a button pressed where it is not drawn.
#include <gtest/gtest.h>

#include "platform/backend/UiLayout.h"
#include "platform/engine/Button.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Image.h"
#include "platform/engine/ModalPanel.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Text.h"
#include "platform/engine/World.h"

namespace bd {
namespace {

class UiLayoutTest : public ::testing::Test {
protected:
    SceneObject& Canvas(const std::string& name, int order) {
        auto& o = w.CreateObject(name);
        o.AddComponent<bd::Canvas>().sortingOrder = order;
        return o;
    }
    // An element with a picture at anchor (0.5, 0.5), offset and size in canvas units.
    SceneObject& Element(SceneObject& parent, const std::string& name, Vec2 at, Vec2 size) {
        auto& o = w.CreateObject(name, &parent);
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchoredPosition = at;
        rt.sizeDelta = size;
        o.AddComponent<Image>();
        return o;
    }
    const UiNode* Find(const std::vector<UiNode>& nodes, const SceneObject& o) {
        for (auto& n : nodes)
            if (n.object == &o) return &n;
        return nullptr;
    }
    World w;
};

TEST_F(UiLayoutTest, PlacesElementsExactlyAsTheirRectTransformsSay) {
    auto& c = Canvas("C", 0);
    auto& panel = Element(c, "Panel", {100, -50}, {400, 300});
    auto& corner = w.CreateObject("Corner", &panel);
    auto& rt = corner.AddComponent<RectTransform>();
    rt.anchorMin = {1, 0};
    rt.anchorMax = {1, 1};   // stretched along the panel's right edge
    rt.pivot = {1, 0.5f};
    rt.sizeDelta = {40, -20};
    corner.AddComponent<Image>();
    auto nodes = LayoutUi(w, kReferenceCanvasSize);
    for (const SceneObject* o : {&panel, &corner}) {
        SCOPED_TRACE(o->Name());
        ASSERT_NE(Find(nodes, *o), nullptr);
        EXPECT_EQ(Find(nodes, *o)->rect, o->GetComponent<RectTransform>()->ScreenRect());
    }
    EXPECT_EQ(Find(nodes, corner)->rect, (Rect{900, 170, 40, 280}));
}

TEST_F(UiLayoutTest, CanvasesDrawBySortingOrderAndHiddenOnesNotAtAll) {
    auto& top = Canvas("Top", 5);
    auto& bottom = Canvas("Bottom", -1);
    auto& off = Canvas("Off", 9);
    off.GetComponent<bd::Canvas>()->SetEnabled(false);
    auto& a = Element(top, "A", {}, {10, 10});
    auto& b = Element(bottom, "B", {}, {10, 10});
    Element(off, "Hidden", {}, {10, 10});
    auto& inactive = Element(top, "Inactive", {}, {10, 10});
    inactive.SetActive(false);
    auto nodes = LayoutUi(w, kReferenceCanvasSize);
    std::vector<std::string> order;
    for (auto& n : nodes) order.push_back(n.object->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"Bottom", "B", "Top", "A"}));
    (void)a, (void)b;
}

TEST_F(UiLayoutTest, CanvasGroupsMultiplyOpacityAndCanLetTouchesThrough) {
    auto& c = Canvas("C", 0);
    auto& group = Element(c, "Group", {}, {600, 600});
    auto& g = group.AddComponent<CanvasGroup>();
    g.alpha = 0.5f;
    auto& inner = Element(group, "Inner", {}, {100, 100});
    inner.AddComponent<CanvasGroup>().alpha = 0.5f;
    auto nodes = LayoutUi(w, kReferenceCanvasSize);
    EXPECT_FLOAT_EQ(Find(nodes, inner)->alpha, 0.25f);
    EXPECT_TRUE(Find(nodes, inner)->touchable);

    g.blocksRaycasts = false;
    nodes = LayoutUi(w, kReferenceCanvasSize);
    EXPECT_FALSE(Find(nodes, inner)->touchable);
    EXPECT_EQ(HitTest(nodes, {640, 360}), nullptr) << "a touch passes through a group that lets it";
    g.SetEnabled(false);   // a disabled group says nothing
    nodes = LayoutUi(w, kReferenceCanvasSize);
    EXPECT_FLOAT_EQ(Find(nodes, inner)->alpha, 0.5f);
    EXPECT_EQ(HitTest(nodes, {640, 360})->object, &inner);
}

TEST_F(UiLayoutTest, ATouchReachesTheTopmostElementAndALabelPassesItToItsButton) {
    auto& low = Canvas("Low", 0);
    auto& high = Canvas("High", 1);
    auto& button = Element(low, "Button", {0, 0}, {200, 100});
    button.AddComponent<Button>();
    auto& label = w.CreateObject("Label", &button);
    label.AddComponent<RectTransform>().sizeDelta = {50, 20};
    label.AddComponent<Image>();
    auto& cover = Element(high, "Cover", {300, 0}, {200, 200});   // over nothing but empty space
    auto& blank = w.CreateObject("Blank", &high);                  // no picture: never takes a touch
    blank.AddComponent<RectTransform>().sizeDelta = {1280, 720};

    struct Case {
        Vec2 at;
        const SceneObject* hit;
        const SceneObject* button;
    } cases[] = {
        {{640, 360}, &label, &button},     // the label is on top of its button
        {{700, 390}, &button, &button},    // the button's own picture
        {{940, 360}, &cover, nullptr},     // the higher canvas
        {{100, 100}, nullptr, nullptr},    // empty screen: the 3D scene's
    };
    auto nodes = LayoutUi(w, kReferenceCanvasSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        const UiNode* n = HitTest(nodes, c.at);
        EXPECT_EQ(n ? n->object : nullptr, c.hit);
        EXPECT_EQ(n ? (ControlAt<Button>(*n) ? &ControlAt<Button>(*n)->Object() : nullptr) : nullptr, c.button);
    }
    // Moving the cover over the button blocks it, as an open panel does.
    cover.GetComponent<RectTransform>()->anchoredPosition = {0, 0};
    nodes = LayoutUi(w, kReferenceCanvasSize);
    EXPECT_EQ(HitTest(nodes, {640, 360})->object, &cover);
}

// Catches a HUD control drawn over a pause panel from a higher canvas (the car's steering), and a
// touch beside a dialog that still reaches the HUD under it.
TEST_F(UiLayoutTest, AModalPanelIsDrawnAboveEveryCanvasAndTakesEveryTouchOutsideItself) {
    auto& hud = Canvas("Hud", 0);
    auto& car = Canvas("Car", 3);
    auto& pauseButton = Element(hud, "Pause Button", {-500, 300}, {80, 80});
    pauseButton.AddComponent<Button>();
    auto& panel = Element(hud, "Panel", {0, 0}, {400, 300});
    panel.AddComponent<ModalPanel>();
    auto& resume = Element(panel, "Resume", {0, 0}, {200, 80});
    resume.AddComponent<Button>();
    auto& steer = Element(car, "Steer", {0, 0}, {600, 100});   // reaches into the panel
    steer.AddComponent<Button>();

    auto nodes = LayoutUi(w, kReferenceCanvasSize);
    std::vector<std::string> order;
    for (auto& n : nodes) order.push_back(n.object->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"Hud", "Pause Button", "Car", "Steer", "Panel", "Resume"}));
    struct Case {
        Vec2 at;
        const SceneObject* hit;
    } cases[] = {
        {{640, 360}, &resume},         // inside the panel: its own button, above the car's
        {{900, 360}, &panel},          // the car's button beside the panel: taken by the panel
        {{140, 660}, &panel},          // the HUD's pause button
        {{100, 100}, &panel},          // even empty screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        const UiNode* n = HitTest(nodes, c.at);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->object, c.hit);
    }
    EXPECT_EQ(ControlAt<Button>(*HitTest(nodes, {900, 360})), nullptr);
    panel.SetActive(false);   // closed: the HUD and the car take touches again
    nodes = LayoutUi(w, kReferenceCanvasSize);
    EXPECT_EQ(HitTest(nodes, {900, 360})->object, &steer);
    EXPECT_EQ(HitTest(nodes, {140, 660})->object, &pauseButton);
}

// Catches a canvas narrower or lower than the reference, where a screen laid out for 1280 x 720
// would lose its sides (4:3) or its top and bottom (21:9).
TEST(CanvasScaling, KeepsTheReferenceCanvasAtItsOwnSizeAndStretchesToOtherShapes) {
    struct Case {
        int w, h;
        Vec2 size;
        float scale;
    } cases[] = {{1280, 720, {1280, 720}, 1},   {2560, 1440, {1280, 720}, 2},      {1280, 1440, {1280, 1440}, 1},
                 {800, 600, {1280, 960}, 0.625f}, {2560, 1080, {1706.67f, 720}, 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        CanvasScaling s = ScaleCanvas(c.w, c.h);
        EXPECT_NEAR(s.size.x, c.size.x, 0.01f);
        EXPECT_NEAR(s.size.y, c.size.y, 0.01f);
        EXPECT_NEAR(s.scale, c.scale, 1e-4f);
        EXPECT_NEAR(s.size.x * s.scale, c.w, 0.01f);   // the canvas covers the window exactly
    }
}

// An opaque panel over the whole canvas lets the window skip the 3D scene: a wrong yes shows a
// flat colour where the scene should be seen through or around it.
TEST_F(UiLayoutTest, OnlyAFlatOpaquePanelOverTheWholeCanvasHidesWhatIsBelowIt) {
    struct Case {
        const char* name;
        Vec2 size;
        float alpha, groupAlpha;
        bool button, filled, text;
        bool hides, alsoDraw;
    } cases[] = {
        {"whole canvas", {1280, 720}, 1, 1, false, false, false, true, false},
        {"larger than the canvas", {1400, 800}, 1, 1, false, false, false, true, false},
        {"with its own text", {1280, 720}, 1, 1, false, false, true, true, true},
        {"a strip short", {1280, 700}, 1, 1, false, false, false, false, false},
        {"see-through colour", {1280, 720}, 0.9f, 1, false, false, false, false, false},
        {"faded by its group", {1280, 720}, 1, 0.5f, false, false, false, false, false},
        {"a button's tint", {1280, 720}, 1, 1, true, false, false, false, false},
        {"a fill that cuts it", {1280, 720}, 1, 1, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& canvas = Canvas(c.name, 0);
        canvas.AddComponent<CanvasGroup>().alpha = c.groupAlpha;
        auto& below = Element(canvas, "Below", {}, {100, 100});
        auto& panel = Element(canvas, "Panel", {}, c.size);
        auto& img = *panel.GetComponent<Image>();
        img.color = {0.2f, 0.3f, 0.4f, c.alpha};
        if (c.filled) img.type = 3, img.fillAmount = 0.5f;
        if (c.button) panel.AddComponent<Button>();
        if (c.text) panel.AddComponent<Text>().text = "Loading";
        auto& above = Element(canvas, "Above", {}, {100, 100});
        auto nodes = LayoutUi(w, kReferenceCanvasSize);
        canvas.SetActive(false);   // out of the next case's way
        ASSERT_EQ(nodes.size(), 4u);
        auto b = OpaqueBackdrop(nodes, kReferenceCanvasSize);
        ASSERT_EQ(b.has_value(), c.hides);
        if (!b) continue;
        EXPECT_EQ(nodes[b->index].object, &panel);
        EXPECT_EQ(b->alsoDraw, c.alsoDraw);
        EXPECT_FLOAT_EQ(b->color.b, 0.4f);
        (void)below, (void)above;
    }
}

}  // namespace
}  // namespace bd
