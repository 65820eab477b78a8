// How the window draws the 3D scene: which renderers are merged as still scenery and when they stop
// being merged (no window needed); the blob shadow under the mother and the distance fog, by
// comparing screenshots with each of them off; and the OpenGL ES 3.0 context drawing every scene of
// the build as the desktop context does.
#include <cmath>
#include <functional>

#include "WindowFixture.h"
#include "platform/backend/StaticScenery.h"
#include "platform/backend/ViewMath.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Light.h"
#include "platform/engine/SceneLoader.h"
#include "platform/physics/AxisWalker.h"
#include "platform/physics/RigidBody.h"

namespace bd::test {
namespace {

// ---- still scenery, headless ----

// A world built in code and the renderer's bookkeeping of it.
struct SceneryWorld {
    World world;
    StaticScenery scenery;

    // Adds a renderer with its default mesh, which the vertex counts below take to be the box. The
    // position is set before the renderer exists, so no Update sees it elsewhere.
    MeshRenderer& Add(const std::string& name, SceneObject* parent = nullptr, Vec3 at = {}) {
        SceneObject& o = world.CreateObject(name, parent);
        o.SetPosition(at);
        return o.AddComponent<MeshRenderer>();
    }
    // One frame of the bookkeeping; the renderers it would draw one by one.
    std::vector<const Renderer*> Update() {
        std::vector<const Renderer*> moving;
        scenery.Update(world, moving);
        return moving;
    }
    // Every piece in these tests is the same box, so the sum tells how many boxes are merged at
    // the moment, whichever cells they lie in.
    size_t Vertices() {
        size_t n = 0;
        for (auto& [key, c] : scenery.Cells()) n += c.full.vertices.size();
        return n;
    }
};

// Compares addresses, not contents: two equal boxes are still different renderers.
bool Has(const std::vector<const Renderer*>& v, const Renderer& r) { return std::find(v.begin(), v.end(), &r) != v.end(); }

// What counts is the object and everything above it. The roof merges because its parent is plain
// scenery too, while the leaf stays out because of the animator on the door, although nothing on
// the leaf itself can move it.
TEST(Scenery, OnlyRenderersNothingCanMoveOrSwitchAreMerged) {
    SceneryWorld s;
    MeshRenderer& wall = s.Add("House");
    MeshRenderer& roof = s.Add("Roof", &wall.Object());
    MeshRenderer& leaf = s.Add("Leaf", &s.Add("Door").Object());
    leaf.Object().Parent()->AddComponent<Animator>();
    MeshRenderer& crate = s.Add("Crate");
    crate.Object().AddComponent<RigidBody>();
    MeshRenderer& walker = s.Add("Model", &s.world.CreateObject("Walker"));
    walker.Object().Parent()->AddComponent<AxisWalker>();   // any script above
    MeshRenderer& glass = s.Add("Glass");
    glass.color = {1, 1, 1, 0.5f};   // see-through: sorted each frame, never merged

    std::vector<const Renderer*> moving = s.Update();
    for (const MeshRenderer* r : {&wall, &roof}) {
        SCOPED_TRACE(r->Object().Name());
        EXPECT_TRUE(s.scenery.IsMerged(*r));
        EXPECT_FALSE(Has(moving, *r));
    }
    for (const MeshRenderer* r : {&leaf, &crate, &walker, &glass}) {
        SCOPED_TRACE(r->Object().Name());
        EXPECT_FALSE(s.scenery.IsMerged(*r));
        EXPECT_TRUE(Has(moving, *r)) << "drawn one by one";
    }
    // Exactly the wall and the roof. The door has a renderer too and is in neither list above, so
    // this count is what shows that it was not merged.
    EXPECT_EQ(s.Vertices(), 2 * BuildIndexedMesh(MeshKind::Box).vertices.size());
}

// Two boxes start out merged and one is changed. The next Update must drop that one, keep the
// other, and list the dropped one for drawing by itself if it is still visible.
TEST(Scenery, MergedSceneryThatChangesAnywayLeavesItsCellForGood) {
    struct Case {
        const char* what;
        std::function<void(MeshRenderer&, World&)> change;
        // Whether the changed renderer must be in the list of the very next Update. Not read for
        // the destroyed one, which the loop leaves before that check.
        bool drawnAfter;
    } cases[] = {
        {"moved", [](MeshRenderer& r, World&) { r.Object().SetPosition({0, 3, 0}); }, true},
        {"its parent moved", [](MeshRenderer& r, World&) { r.Object().Parent()->SetPosition({1, 0, 0}); }, true},
        {"material swapped", [](MeshRenderer& r, World&) { r.color = Color::Red(); }, true},
        {"switched off", [](MeshRenderer& r, World&) { r.Object().SetActive(false); }, false},
        {"disabled", [](MeshRenderer& r, World&) { r.SetEnabled(false); }, false},
        {"destroyed", [](MeshRenderer& r, World& w) { w.Destroy(r.Object()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneryWorld s;
        MeshRenderer& stays = s.Add("Stays", nullptr, {5, 0, 5});
        MeshRenderer& goes = s.Add("Goes", &s.world.CreateObject("Holder"), {5, 0, 6});
        // A handle that can tell whether the renderer still exists. After the destroy case the
        // plain reference `goes` dangles and must not be used.
        RefBase goesRef(&goes);
        s.Update();
        ASSERT_TRUE(s.scenery.IsMerged(goes));
        // Two boxes' worth of vertices, so `before / 2` further down is the one box that stays.
        size_t before = s.Vertices();
        c.change(goes, s.world);
        s.world.Tick(1 / 60.f);   // destruction happens at the end of a frame
        std::vector<const Renderer*> moving = s.Update();
        EXPECT_TRUE(s.scenery.IsMerged(stays));
        EXPECT_EQ(s.Vertices(), before / 2) << "its cell was rebuilt without it";
        // Destroyed: the checks up to here cover it, and the rest would touch a renderer that is
        // gone.
        if (!goesRef.Resolve()) continue;
        EXPECT_FALSE(s.scenery.IsMerged(goes));
        EXPECT_EQ(Has(moving, goes), c.drawnAfter);
        // Back as it was, it stays out of the merged cells.
        goes.Object().SetActive(true);
        goes.SetEnabled(true);
        // For the moved and recoloured cases the two calls above change nothing; for the
        // switched-off ones they make it visible again. Either way it must now be drawn one by
        // one, with the cell still holding a single box.
        EXPECT_TRUE(Has(s.Update(), goes));
        EXPECT_FALSE(s.scenery.IsMerged(goes));
        EXPECT_EQ(s.Vertices(), before / 2);
    }
}

TEST(Scenery, RenderersThatAppearLaterAreSortedInTheFirstFrameTheyAreSeenActive) {
    SceneryWorld s;
    // A first frame on the empty world, so that what is added next really does appear after the
    // start.
    s.Update();
    MeshRenderer& late = s.Add("Late", nullptr, {100, 0, 100});
    SceneObject& off = s.world.CreateObject("Off");
    off.SetActive(false);
    MeshRenderer& hidden = s.Add("Hidden", &off);
    // Under an inactive parent the renderer is neither drawn nor merged yet. The decision waits
    // until it is active, and this same Update merges the late one.
    EXPECT_FALSE(Has(s.Update(), hidden));
    EXPECT_TRUE(s.scenery.IsMerged(late));
    EXPECT_FALSE(s.scenery.IsMerged(hidden));
    off.SetActive(true);
    s.Update();
    EXPECT_TRUE(s.scenery.IsMerged(hidden));
    // Both are in: merging the second did not push out the first.
    EXPECT_EQ(s.scenery.MergedCount(), 2u);
}

// A script above a renderer may move it or may leave it alone, so such a renderer is watched for
// kSettleFrames frames before it joins a cell. Animators, rigid bodies and see-through colours
// keep it out however long it stands still.
TEST(Scenery, RenderersUnderAScriptJoinOnceTheyStandStillAndLeaveForGood) {
    const int settle = StaticScenery::kSettleFrames;
    struct Case {
        const char* what;
        std::function<void(SceneObject& holder, MeshRenderer& r)> setUp;
        std::function<void(MeshRenderer& r, int frame)> eachFrame;   // may be empty
        bool mergedAfterSettling;
    } cases[] = {
        {"under a script, still", [](SceneObject& h, MeshRenderer&) { h.AddComponent<AxisWalker>(); }, nullptr, true},
        {"under an animator", [](SceneObject& h, MeshRenderer&) { h.AddComponent<Animator>(); }, nullptr, false},
        {"under a rigid body", [](SceneObject& h, MeshRenderer&) { h.AddComponent<RigidBody>(); }, nullptr, false},
        {"see-through under a script",
         [](SceneObject& h, MeshRenderer& r) {
             h.AddComponent<AxisWalker>();
             r.color = {1, 1, 1, 0.5f};
         },
         nullptr, false},
        {"moved by its script every few frames", [](SceneObject& h, MeshRenderer&) { h.AddComponent<AxisWalker>(); },
         [&](MeshRenderer& r, int frame) {
             // Moves again well before the wait is over, to a new place each time as x is the
             // frame number. If the wait were 60 frames, it would move at 20, 40, 60 and so on,
             // and no still stretch would be long enough.
             if (frame % (settle / 3) == 0) r.Object().SetPosition({static_cast<float>(frame), 0, 0});
         },
         false},
        {"switched off now and then", [](SceneObject& h, MeshRenderer&) { h.AddComponent<AxisWalker>(); },
         [&](MeshRenderer& r, int frame) { r.Object().SetActive(frame % (settle / 2) != 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneryWorld s;
        SceneObject& holder = s.world.CreateObject("Holder");
        MeshRenderer& r = s.Add("Piece", &holder, {2, 0, 2});
        c.setUp(holder, r);
        // Counting from 1 makes `frame` the number of Updates so far, so the loop ends one short
        // of the wait and nothing may have merged by then.
        for (int frame = 1; frame < settle; ++frame) {
            if (c.eachFrame) c.eachFrame(r, frame);
            s.Update();
            ASSERT_FALSE(s.scenery.IsMerged(r)) << "merged after " << frame << " frames";
        }
        // Runs on to nearly three times the wait, so the cases that must stay out get ample time
        // to join by mistake.
        for (int frame = settle; frame < 3 * settle; ++frame) {
            if (c.eachFrame) c.eachFrame(r, frame);
            s.Update();
        }
        EXPECT_EQ(s.scenery.IsMerged(r), c.mergedAfterSettling);
        if (!c.mergedAfterSettling) continue;
        EXPECT_FALSE(Has(s.Update(), r)) << "drawn in its cell, not one by one";
        // Its script moves it after all: it leaves, and stays out however long it stands still again.
        r.Object().SetPosition({3, 0, 2});
        EXPECT_TRUE(Has(s.Update(), r));
        // Three times the wait that was enough the first time: having left once must outweigh
        // standing still.
        for (int frame = 0; frame < 3 * settle; ++frame) s.Update();
        EXPECT_FALSE(s.scenery.IsMerged(r));
        // It was the one renderer in this world, so no vertices may remain in any cell.
        EXPECT_EQ(s.Vertices(), 0u);
    }
}

// ---- in a window ----

// A world on the fixture content at `scene` with a window of `options`.
std::unique_ptr<World> OpenOn(const std::string& content, const std::string& scene, WindowOptions options) {
    // On the heap because the backend is opened on this world: handing the pointer on to a caller
    // leaves the world's address as it was.
    auto w = std::make_unique<World>();
    options.vsync = false;
    std::string why;
    auto window = WindowBackend::Open(*w, options, &why);
    if (!window) {
        // A fatal ASSERT needs a function returning void, so the failure is recorded here and
        // callers test for null.
        ADD_FAILURE() << why;
        return nullptr;
    }
    w->SetBackend(std::move(window));
    auto source = JsonContent::Open(content);
    w->SetSceneSource(source);
    w->LoadSceneNow(source->SceneIndex(scene));
    return w;
}

const std::string kFixture = std::string(BUSYDAY_TEST_FIXTURES) + "/window";
const std::string kContent = std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content";

// Opens the fixture's level with the given look, runs five frames and returns the picture. With
// `keep` the world and its window live on, so the caller can project points with the same camera
// and ask what was drawn; otherwise both close on return. On failure the image is empty, which
// callers notice by its zero width.
PixelImage LevelShot(SceneLook look, const std::string& name, std::unique_ptr<World>* keep = nullptr) {
    WindowOptions o;
    o.look = look;
    auto w = OpenOn(kFixture, "Level", o);
    if (!w) return {};
    for (int i = 0; i < 5; ++i) w->Tick(1 / 60.f);
    auto path = ScreenshotDir() / (name + ".png");
    std::string why;
    EXPECT_TRUE(w->GetBackend().Screenshot(path.string(), &why)) << why;
    PixelImage img;
    EXPECT_TRUE(ReadPng(path.string(), &img));
    if (keep) *keep = std::move(w);
    return img;
}

// Takes the picture without ticking the world, so a change made just before the call must show
// with no frame in between.
PixelImage LevelShotOf(World& w, const std::string& name) {
    auto path = ScreenshotDir() / (name + ".png");
    std::string why;
    EXPECT_TRUE(w.GetBackend().Screenshot(path.string(), &why)) << why;
    PixelImage img;
    EXPECT_TRUE(ReadPng(path.string(), &img));
    return img;
}

// Pixel position of a world point in a picture of this size. A point that cannot be projected
// fails the test and yields the default Vec2 instead of reading an empty optional.
Vec2 OnScreen(World& w, Vec3 p, const PixelImage& img) {
    auto at = ProjectToViewport(*MainCamera(w), p, img.width, img.height);
    EXPECT_TRUE(at.has_value());
    return at.value_or(Vec2{});
}

// Brightness as the eye weighs it. The weights add up to 1, so a grey of 120 stays 120 and the
// limits in the tests below are in levels of 0 to 255.
float Luma(Vec3 c) { return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z; }

using WindowLook = WindowTest;

TEST_F(WindowLook, ASoftDiscDarkensTheGroundUnderTheMotherAndNowhereElse) {
    std::unique_ptr<World> w;
    PixelImage with = LevelShot({}, "level-shadows", &w);
    // Fog stays on in both pictures, so the discs are the one difference between them.
    PixelImage without = LevelShot({.fog = true, .blobShadows = false}, "level-no-shadows");
    ASSERT_TRUE(w && with.width && without.width);
    EXPECT_GE(Window(*w).LastShadowsDrawn(), 1);
    // The ground just in front of her feet (towards the camera): her body covers the disc's middle.
    SceneObject* mother = w->FindPath("Mother");
    // Her position is 0.9 above the ground she stands on.
    Vec3 feet = mother->Position() - Vec3{0, 0.9f, 0};
    Vec2 front = OnScreen(*w, feet + Vec3{0, 0, -0.2f}, with);
    int x = static_cast<int>(front.x), y = static_cast<int>(front.y);
    // The mean of 6 by 4 pixels, so one odd pixel does not decide. With the lit ground at 150, the
    // shaded one must come out below 135 and above 45.
    float lit = Luma(Mean(without, x - 3, y - 2, x + 3, y + 2)), shaded = Luma(Mean(with, x - 3, y - 2, x + 3, y + 2));
    EXPECT_LT(shaded, lit - 15) << "darker under the mother";
    EXPECT_GT(shaded, lit * 0.3f) << "a soft shadow, not a black hole";
    // Its rim fades out: half a metre further the ground is as it was.
    Vec2 away = OnScreen(*w, feet + Vec3{-1.6f, 0, -0.6f}, with);
    int ax = static_cast<int>(away.x), ay = static_cast<int>(away.y);
    // Both pictures show the same spot, so beyond the rim they may differ by no more than one
    // level.
    EXPECT_NEAR(Luma(Mean(with, ax - 4, ay - 4, ax + 4, ay + 4)), Luma(Mean(without, ax - 4, ay - 4, ax + 4, ay + 4)), 1.0f);
}

TEST_F(WindowLook, FarObjectsTendTowardsTheSkysHorizonWhileNearOnesKeepTheirColour) {
    std::unique_ptr<World> w;
    PixelImage fog = LevelShot({}, "level-fog", &w);
    // The discs stay on here, so nothing but the fog separates the two pictures.
    PixelImage clear = LevelShot({.fog = false, .blobShadows = true}, "level-no-fog");
    ASSERT_TRUE(w && fog.width && clear.width);
    Color h = SkyFor(w->Skybox()).horizon;
    // Scaled from 0..1 to 0..255, the range in which Mean gives the pixels' colours.
    Vec3 horizon{h.r * 255, h.g * 255, h.b * 255};
    struct Probe {
        const char* path;
        bool far;
    } probes[] = {{"Shelf 18", true}, {"Shelf 16", true}, {"Mother", false}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.path);
        SceneObject* o = w->FindPath(p.path);
        ASSERT_NE(o, nullptr);
        Vec2 at = OnScreen(*w, o->Position() + Vec3{0, 0.8f, 0}, fog);
        // The camera of the foggy world serves for both pictures: same scene, same number of
        // frames, so the same pixel shows the same thing.
        int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        Vec3 a = Mean(fog, x - 2, y - 2, x + 3, y + 3), b = Mean(clear, x - 2, y - 2, x + 3, y + 3);
        // Compares the two distances to the horizon colour instead of asking for a certain fog
        // strength. A shelf 100 away from it in the clear picture has to be less than 96 away in
        // the foggy one.
        if (p.far) EXPECT_LT(Distance(a, horizon), Distance(b, horizon) - 4) << "closer to the horizon colour with fog";
        else EXPECT_LT(Distance(a, b), 2.0f) << "near the camera nothing changes";
    }
}

// A parked car is still scenery (nothing but renderers on it), yet it stands on wheels like the
// one she drives: it gets the same soft disc; a box on the ground (no wheels) gets none.
TEST_F(WindowLook, AParkedCarOnItsWheelsCastsABlobShadowAndABoxDoesNot) {
    struct Shot {
        std::unique_ptr<World> w;
        PixelImage img;
        int shadows = 0;
    };
    // One run of the level with the car added in code. `shadows` switches all blob shadows and
    // `wheels` decides whether it is a car or merely a box. If the window does not open, `w` stays
    // null, which the caller asserts on.
    auto take = [this](bool shadows, bool wheels, const std::string& name) {
        Shot s;
        WindowOptions o;
        o.look = {.fog = true, .blobShadows = shadows};
        s.w = OpenOn(kFixture, "Level", o);
        if (!s.w) return s;
        Vec3 feet = s.w->FindPath("Mother")->Position() - Vec3{0, 0.9f, 0};
        SceneObject& car = s.w->CreateObject("Parked car");
        // To the side of the mother and further from the camera, so that her own disc does not
        // reach the ground measured below.
        car.SetPosition(feet + Vec3{3, 0, 5});
        auto part = [&](const char* partName, const char* mesh, Vec3 at, Vec3 scale, Vec3 euler) {
            SceneObject& p = s.w->CreateObject(partName, &car);
            p.SetLocalPosition(at);
            p.SetLocalScale(scale);
            p.SetLocalRotation(Quat::Euler(euler.x, euler.y, euler.z));
            p.AddComponent<MeshRenderer>().mesh = mesh;
        };
        // The box is 1 in size, so the scale is the body's size: 0.6 high around 0.55 spans 0.25
        // to 0.85 above the ground, and 4 long reaches from z -2 to 2.
        part("Body", "box", {0, 0.55f, 0}, {1.8f, 0.6f, 4}, {});
        // The built-in cylinder is 1 across and 2 high: scaled, a wheel is 0.7 across and 0.24
        // thick. The turn by 90 degrees about z lays its axis along x, and a centre at 0.35, its
        // radius, makes it touch the ground.
        if (wheels)
            for (float x : {-0.9f, 0.9f})
                for (float z : {-1.3f, 1.3f}) part("Wheel", "cylinder", {x, 0.35f, z}, {0.7f, 0.12f, 0.7f}, {0, 0, 90});
        for (int i = 0; i < 5; ++i) s.w->Tick(1 / 60.f);
        s.img = LevelShotOf(*s.w, name);
        s.shadows = Window(*s.w).LastShadowsDrawn();
        return s;
    };
    Shot with = take(true, true, "parked-car"), without = take(false, true, "parked-car-no-shadows");
    Shot box = take(true, false, "parked-box");
    ASSERT_TRUE(with.w && without.w && box.w);
    // The mother's disc is in both counts, so the difference is the car's alone.
    EXPECT_EQ(with.shadows, box.shadows + 1) << "one more disc, for the car";
    // The ground just in front of its near bumper, towards the camera.
    Vec3 front = with.w->FindPath("Parked car")->Position() + Vec3{0, 0, -2.1f};
    // The body ends at z -2, so a point at -2.1 is on open ground just in front of it.
    Vec2 at = OnScreen(*with.w, front, with.img);
    int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    float shaded = Luma(Mean(with.img, x - 3, y - 2, x + 3, y + 2)), lit = Luma(Mean(without.img, x - 3, y - 2, x + 3, y + 2));
    EXPECT_LT(shaded, lit - 8) << "darker in front of the car";
}

// Still scenery is lit when it is merged: a lamp switched on (or off) later must light it (or stop)
// all the same, or a room at night stays as dark as it was at load.
TEST_F(WindowLook, ALampSwitchedOnAfterLoadLightsStillSceneryAndOffAgainStops) {
    std::unique_ptr<World> w;
    // Without blob shadows, so that no disc falls on the spot being measured. This first picture
    // merely shows that the level opened; it is replaced once the crate is there.
    PixelImage before = LevelShot({.fog = true, .blobShadows = false}, "level-lamp-load", &w);
    ASSERT_TRUE(w && before.width);
    // A crate beside the mother, still scenery from its first frame, and a lamp in front of it.
    SceneObject* mother = w->FindPath("Mother");
    // The mother's position is 0.9 above the ground, so taking off 0.4 puts the centre at 0.5 and
    // the unit box stands on the ground.
    Vec3 crate = mother->Position() - Vec3{0, 0.4f, 0} + Vec3{-1.6f, 0, 0.5f};
    SceneObject& box = w->CreateObject("Test crate");
    box.SetPosition(crate);
    // If the crate did not count as scenery, it would be drawn by itself and the test would say
    // nothing about merged pieces.
    ASSERT_TRUE(IsSceneryRenderer(box.AddComponent<MeshRenderer>()));
    // The crate gets a frame and a picture before the lamp exists, so its lighting is first
    // settled without the lamp.
    w->Tick(1 / 60.f);
    before = LevelShotOf(*w, "level-lamp-before");
    SceneObject& lamp = w->CreateObject("Test lamp");
    // The crate's near face is 0.5 in front of its centre, so the lamp hangs 0.7 away from that
    // face, well within its range of 3.
    lamp.SetPosition(crate + Vec3{0, 0.3f, -1.2f});
    Light& light = lamp.AddComponent<Light>();
    light.type = 1;
    light.range = 3;
    light.intensity = 2;
    // The middle of the face turned to the camera, which is also the side the lamp is on.
    Vec2 at = OnScreen(*w, crate + Vec3{0, 0, -0.5f}, before);
    int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    // Measures the same patch every time; neither the crate nor the camera is touched between the
    // shots.
    auto shot = [&](const std::string& name) {
        PixelImage img = LevelShotOf(*w, name);
        return Luma(Mean(img, x - 3, y - 3, x + 3, y + 3));
    };
    float dark = Luma(Mean(before, x - 3, y - 3, x + 3, y + 3));
    EXPECT_GT(shot("level-lamp-on"), dark + 10) << "the lamp lights the crate";
    light.SetEnabled(false);
    // Back to within one level of the start, so no light may remain baked into the merged crate.
    EXPECT_NEAR(shot("level-lamp-off"), dark, 1.0f) << "switched off, the crate is as it was";
}

// The ES 3.0 context runs the same shaders and calls: every scene of the build, and the fixture's,
// looks the same within a small per-pixel tolerance (the two contexts may round differently).
TEST_F(WindowLook, AnOpenGlEs3ContextDrawsEverySceneAsTheDesktopContextDoes) {
    struct Scene {
        std::string content, name;
    };
    std::vector<Scene> scenes{{kFixture, "Menu"}, {kFixture, "Level"}};
    {
        // This source just supplies the scene names; OpenOn opens its own for every run.
        auto source = JsonContent::Open(kContent);
        for (int i = 0; i < source->SceneCount(); ++i) scenes.push_back({kContent, source->SceneName(i)});
    }
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        // Indexed by `gles`: 0 is the desktop picture, 1 the ES one.
        PixelImage shots[2];
        for (int gles = 0; gles < 2; ++gles) {
            WindowOptions o;
            o.gles = gles;
            o.sound = false;
            auto w = OpenOn(s.content, s.name, o);
            ASSERT_TRUE(w);
            if (gles) {
                // Had the window quietly come up with a desktop context, the loop would compare
                // desktop with desktop and pass without testing ES.
                EXPECT_NE(Window(*w).GlVersion().find("OpenGL ES 3"), std::string::npos) << Window(*w).GlVersion();
            }
            for (int i = 0; i < 3; ++i) w->Tick(1 / 60.f);
            // Numbered by the scene's place in the list, since a scene of the build may bear the
            // same name as one of the fixture's.
            auto path = ScreenshotDir() / ("scene-" + std::to_string(&s - scenes.data()) + (gles ? "-gles" : "-desktop") + ".png");
            std::string why;
            ASSERT_TRUE(w->GetBackend().Screenshot(path.string(), &why)) << why;
            ASSERT_TRUE(ReadPng(path.string(), &shots[gles]));
            EXPECT_TRUE(w->ErrorLines().empty()) << w->ErrorLines().front();
        }
        // The loops below read both pictures with the first one's bounds, so the sizes must agree
        // before any pixel is touched.
        ASSERT_EQ(shots[0].width, shots[1].width);
        ASSERT_EQ(shots[0].height, shots[1].height);
        size_t off = 0, total = 0;
        double sum = 0;
        for (int y = 0; y < shots[0].height; ++y)
            for (int x = 0; x < shots[0].width; ++x, ++total) {
                unsigned a = shots[0].At(x, y), b = shots[1].At(x, y);
                int worst = 0;
                // The largest difference among the upper three bytes of the pixel; the lowest byte
                // is left out. Differences of 3, 20 and 5 give 20, which counts as one pixel off
                // and adds 20 to the sum.
                for (int k = 8; k < 32; k += 8) worst = std::max(worst, std::abs(static_cast<int>((a >> k) & 255) - static_cast<int>((b >> k) & 255)));
                off += worst > 16;
                sum += worst;
            }
        // Allows a few clearly different pixels, such as along edges: fewer than 5,000 in a
        // million.
        EXPECT_LT(static_cast<double>(off) / total, 0.005) << "pixels more than 16 levels apart";
        // Catches what the first limit misses: a whole picture 10 levels too dark has no pixel
        // more than 16 apart, but its mean is 10.
        EXPECT_LT(sum / total, 1.0) << "mean largest channel difference";
    }
}

}  // namespace
}  // namespace bd::test
