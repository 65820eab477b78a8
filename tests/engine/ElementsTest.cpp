// The engine's element models: animator, audio source, UI elements, button wiring, cameras, renderers.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Button.h"
#include "platform/engine/CallRunner.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/Slider.h"
#include "platform/engine/World.h"

namespace bd {
namespace {

// The far end of button wiring: remembers what it was told, or fails on purpose.
class ClickListener : public Script {
public:
    std::vector<std::string> heard;
    // Hear takes one argument and Ping none, so the two show whether a call passes on exactly what
    // its wiring holds.
    void Hear(std::string word) { heard.push_back(word); }
    void Ping() { heard.push_back("ping"); }
    void Fail() { throw std::runtime_error("listener failed on purpose"); }
};

// Error lines containing `part`.
int CountErrors(const World& w, const std::string& part) {
    // Counts lines, not occurrences, over the whole life of the World. Tests that need an exact
    // number therefore use a fresh World or count errors from earlier steps too.
    int n = 0;
    for (const std::string& line : w.ErrorLines())
        if (line.find(part) != std::string::npos) ++n;
    return n;
}

// Builds the wiring a scene would hold for a component method. The text is for error lines, such
// as Listener/ClickListener.Ping() without an argument or Listener/ClickListener.Hear("two") with
// one. The closing false sets it apart from the SetActive wiring below.
Call MethodCall(const Component& target, const std::string& method, Value argument = {}) {
    return Call{target.Object().Name() + "/" + target.Type().name + "." + method + "(" +
                    (argument.IsNull() ? "" : argument.ToJson()) + ")",
                RefBase(&target), method, argument, false};
}

// The target here is the object itself and not a component, which the closing true tells the
// runner. Its text reads, for example, Other.SetActive(false).
Call SetActiveCall(const SceneObject& target, bool active) {
    return Call{target.Name() + ".SetActive(" + (active ? "true" : "false") + ")", RefBase(&target), "SetActive",
                Value(active), true};
}

// ---- animator ----

// Catches a missing warning for a state the content never declared, a warning repeated or
// swallowed across calls, and a replay of the current state that goes unseen.
TEST(AnimatorTest, WarnsOncePerPlayOfAnUndeclaredStateAndStillRecordsIt) {
    struct Case {
        const char* name;
        std::vector<std::string> plays;
        int warnings;
        std::string finalState;
    };
    // Jump played twice expects 2 warnings, so a warning may not be held back because it was given
    // before. An undeclared state is still taken over as the current one.
    const Case cases[] = {
        {"declared states", {"Walk", "PickupBox"}, 0, "PickupBox"},
        {"replay of the current state", {"Walk", "Walk", "Walk"}, 0, "Walk"},
        {"undeclared state, twice", {"Jump", "Jump"}, 2, "Jump"},
        {"undeclared between declared", {"Walk", "Dance", "Idle"}, 1, "Idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        auto& anim = w.CreateObject("Mother").AddComponent<Animator>();
        anim.states = {"Idle", "Walk", "PickupBox"};
        for (const std::string& s : c.plays) anim.Play(s);
        // The first check counts all error lines and the second those naming Mother and Play.
        // Equal counts mean that no other error slipped in.
        EXPECT_EQ(static_cast<int>(w.ErrorLines().size()), c.warnings);
        EXPECT_EQ(CountErrors(w, "Mother Animator.Play"), c.warnings) << "each warning names the object";
        EXPECT_EQ(anim.state, c.finalState);
        // Replaying Walk leaves the state string as it was, so the play count is the way to notice
        // the replay: three plays of Walk give 3.
        EXPECT_EQ(anim.playCount, static_cast<int>(c.plays.size()));
    }
}

// Catches an animator that starts in no state, or ignores the content's default or an earlier Play.
TEST(AnimatorTest, StartsInTheDefaultStateUnlessOneWasSetFirst) {
    struct Case {
        const char* name;
        std::vector<std::string> states;
        // Order of precedence: a state already set, then the declared default, then the first in
        // the list. With default Walk and preset Idle the animator starts in Idle.
        std::string defaultState, presetState, expected;
    };
    const Case cases[] = {
        {"no default: the first state", {"Idle", "Walk"}, "", "", "Idle"},
        {"the declared default", {"Idle", "Walk"}, "Walk", "", "Walk"},
        {"a state set before creation wins", {"Idle", "Walk"}, "Walk", "Idle", "Idle"},
        {"no states at all", {}, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Animator* anim = nullptr;
        {
            World::BuildScope scope(w);   // as the loader does: fields first, hooks after
            anim = &w.CreateObject("Mother").AddComponent<Animator>();
            anim->states = c.states;
            anim->defaultState = c.defaultState;
            anim->state = c.presetState;
        }
        // Read after the scope has closed, because the creation hook that picks the starting state
        // runs at that point.
        EXPECT_EQ(anim->state, c.expected);
    }
}

TEST(AnimatorTest, ParametersNeverSetReadAsFalseAndZero) {
    World w;
    auto& anim = w.CreateObject("Mother").AddComponent<Animator>();
    anim.SetBool("Carry", true);
    anim.SetFloat("Speed", 0.5f);
    EXPECT_TRUE(anim.GetBool("Carry"));
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0.5f);
    // Run and Turn were never set. Reading them with operator[] of a standard map would insert
    // them, which the count below would catch.
    EXPECT_FALSE(anim.GetBool("Run"));
    EXPECT_EQ(anim.GetFloat("Turn"), 0.0f);
    EXPECT_TRUE(anim.bools.count("Run") == 0) << "a read must not create the parameter";
}

// ---- audio ----

class AudioTest : public testing::Test {
protected:
    // Clip lengths are kept outside the World and outlive it, so TearDown has to clear them or
    // Beep would still be known to later tests.
    void SetUp() override { SetClipLength("Beep", 0.45f); }
    void TearDown() override { ClearClipLengths(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) w.Tick(0.1f);
    }
    World w;
};

// Catches a one-shot that never ends, a loop that ends, a clip of unknown length that plays
// forever, and a source held by a paused game.
TEST_F(AudioTest, PlaysForItsClipLengthUnlessLooping) {
    struct Case {
        const char* name;
        std::string clip;
        bool loop;
        float timeScale;
        int frames;   // of 0.1 s
        bool playing;
        float time;
    };
    // Beep lasts 0.45 s. Four frames reach 0.4 and it still plays; five reach 0.5, so a one-shot
    // has stopped and rewound to 0, while a loop stands at 0.5 - 0.45 = 0.05. The unknown clip is
    // tested at 9 and 11 frames, as 10 would land on its end, where float rounding decides. At
    // time scale 0 the one-shot still ends, so audio runs on unscaled time.
    const Case cases[] = {
        {"one-shot before its end", "Beep", false, 1, 4, true, 0.4f},
        {"one-shot past its end", "Beep", false, 1, 5, false, 0},
        {"loop wraps", "Beep", true, 1, 5, true, 0.05f},
        {"unknown length counts as a second", "Unknown", false, 1, 9, true, 0.9f},
        {"unknown length ends after a second", "Unknown", false, 1, 11, false, 0},
        {"a paused game does not hold it", "Beep", false, 0, 5, false, 0},
    };
    // The cases share one World, and a loop started by one plays on through the next. That is
    // harmless because each case has its own source and sets the time scale again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& src = w.CreateObject(c.name).AddComponent<AudioSource>();
        src.clip = c.clip;
        src.loop = c.loop;
        w.SetTimeScale(c.timeScale);
        src.Play();
        Frames(c.frames);
        EXPECT_EQ(src.IsPlaying(), c.playing);
        // Adding 0.1f repeatedly is not exact, hence the tolerance.
        EXPECT_NEAR(src.time, c.time, 1e-3f);
    }
    // A clip of unknown length falls back to one second silently, without an error line.
    EXPECT_TRUE(w.ErrorLines().empty());
}

TEST_F(AudioTest, PlayStartsOverFromTheBeginning) {
    auto& src = w.CreateObject("Radio").AddComponent<AudioSource>();
    src.clip = "Beep";
    src.Play();
    Frames(3);
    src.Play();
    EXPECT_EQ(src.time, 0.0f);
    EXPECT_EQ(src.playCount, 2);
    // 0.4 s after the second Play the clip is still inside its 0.45 s. Without the restart it
    // would stand at 0.3 + 0.4 = 0.7 s and have ended.
    Frames(4);
    EXPECT_TRUE(src.IsPlaying()) << "the second Play gets the whole clip";
}

// Catches a source that plays while nobody could hear it, or keeps playing after its object goes away.
TEST_F(AudioTest, InactiveObjectsDoNotPlay) {
    auto& obj = w.CreateObject("Radio");
    auto& src = obj.AddComponent<AudioSource>();
    src.clip = "Beep";
    // Looping rules out the clip's own end as the reason for silence later on, so the stop must
    // come from the deactivation.
    src.loop = true;

    obj.SetActive(false);
    // Play on an inactive object is refused: one error line, and the play count stays at 0.
    src.Play();
    EXPECT_FALSE(src.IsPlaying());
    EXPECT_EQ(src.playCount, 0);
    EXPECT_EQ(CountErrors(w, "Radio AudioSource.Play"), 1);

    obj.SetActive(true);
    src.Play();
    Frames(2);
    EXPECT_TRUE(src.IsPlaying());
    // Deactivation stops the source and rewinds it too, so it does not resume from 0.2 s when the
    // object comes back.
    obj.SetActive(false);
    EXPECT_FALSE(src.IsPlaying());
    EXPECT_EQ(src.time, 0.0f);

    // Set while the object is inactive, so it takes effect at the next activation without a call
    // to Play. The error count stays at 1, from the refused Play above.
    src.playOnAwake = true;
    obj.SetActive(true);
    EXPECT_TRUE(src.IsPlaying()) << "play on awake starts when the object becomes active";
    EXPECT_EQ(w.ErrorLines().size(), 1u);
}

TEST_F(AudioTest, OutputVolumeFollowsMuteAndTheListener) {
    auto& src = w.CreateObject("Radio").AddComponent<AudioSource>();
    src.volume = 0.5f;
    w.SetListenerVolume(0.5f);
    // Source volume times listener volume: 0.5 * 0.5 = 0.25. Mute then gives exactly 0, whatever
    // the other two are.
    EXPECT_FLOAT_EQ(src.EffectiveVolume(), 0.25f);
    src.mute = true;
    EXPECT_EQ(src.EffectiveVolume(), 0.0f);
}

// The player's levels multiply with the listener volume, music and effects apart; "Muted" silences
// both; out-of-range or missing stored values read as what a player would expect.
TEST_F(AudioTest, OutputVolumeFollowsThePlayersStoredLevels) {
    auto& music = w.CreateObject("Music").AddComponent<AudioSource>();
    auto& click = w.CreateObject("Click").AddComponent<AudioSource>();
    // This flag decides which stored level applies: MusicVolume for this source, SoundVolume for
    // click, which leaves it unset. Muted applies to both.
    music.music = true;
    struct Case {
        const char* name;
        // Levels are stored as whole percentages. MusicVolume 40 with the listener at 0.5 gives
        // 0.4 * 0.5 = 0.2, while click has no stored level, counts as full and gives 0.5. Stored
        // 250 is cut to 1 and -5 to 0.
        std::map<std::string, int> stored;
        float listener, musicOut, clickOut;
    } cases[] = {
        {"missing keys: full", {}, 1, 1, 1},
        {"music and sounds apart", {{"MusicVolume", 40}, {"SoundVolume", 70}}, 1, 0.4f, 0.7f},
        {"times the listener (paused)", {{"MusicVolume", 40}}, 0, 0, 0},
        {"times the listener (half)", {{"MusicVolume", 40}}, 0.5f, 0.2f, 0.5f},
        {"muted", {{"MusicVolume", 40}, {"Muted", 1}}, 1, 0, 0},
        {"out of range is clamped", {{"MusicVolume", 250}, {"SoundVolume", -5}}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings stay in the World between cases, so without this a level of 40 would carry over
        // into a case that stores none.
        for (const char* k : {"MusicVolume", "SoundVolume", "Muted"}) w.Settings().DeleteKey(k);
        for (const auto& [k, v] : c.stored) w.Settings().SetInt(k, v);
        w.SetListenerVolume(c.listener);
        EXPECT_FLOAT_EQ(music.EffectiveVolume(), c.musicOut);
        EXPECT_FLOAT_EQ(click.EffectiveVolume(), c.clickOut);
    }
}

// ---- value clamping ----

// Catches a bar drawn past its ends (or a range written the wrong way round not clamped at all).
TEST(ClampingTest, SliderAndFillStayInTheirRange) {
    struct Case {
        const char* name;
        float min, max, set, expected;
    };
    // A reversed range clamps between the same two ends: 12 in 10..0 gives 10, and -1 gives 0. The
    // ends must be put in order first, since std::clamp is undefined when its low bound is above
    // the high one.
    const Case sliders[] = {
        {"inside", 0, 10, 5, 5},
        {"above", 0, 10, 12, 10},
        {"below", 0, 10, -3, 0},
        {"reversed range, above", 10, 0, 12, 10},
        {"reversed range, below", 10, 0, -1, 0},
    };
    World w;
    auto& obj = w.CreateObject("Bars");
    auto& slider = obj.AddComponent<Slider>();
    for (const Case& c : sliders) {
        SCOPED_TRACE(c.name);
        slider.minValue = c.min;
        slider.maxValue = c.max;
        // The range has to be set before the value, because SetValue clamps against the range it
        // finds at that moment.
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.value, c.expected);
    }
    auto& image = obj.AddComponent<Image>();
    // The fill range is fixed at 0 to 1, unlike the slider's. The first element spells out
    // std::pair so that the bare braces after it get the same type.
    for (auto [set, expected] : {std::pair{0.3f, 0.3f}, {1.5f, 1.0f}, {-0.5f, 0.0f}}) {
        SCOPED_TRACE(set);
        image.SetFillAmount(set);
        EXPECT_FLOAT_EQ(image.fillAmount, expected);
    }
}

// ---- buttons and wiring ----

// UI/Panel/Play: a button under a canvas, and a listener elsewhere in the scene.
struct ButtonScene {
    ButtonScene()
        : ui(w.CreateObject("UI")),
          canvas(ui.AddComponent<Canvas>()),
          panel(w.CreateObject("Panel", &ui)),
          buttonObject(w.CreateObject("Play", &panel)),
          button(buttonObject.AddComponent<Button>()),
          listenerObject(w.CreateObject("Listener")),
          listener(listenerObject.AddComponent<ClickListener>()) {}

    // Must stay the first member. Members are initialised in the order they are declared, and the
    // references below are all obtained from this World, with parents ahead of the children that
    // need them.
    World w;
    SceneObject& ui;
    Canvas& canvas;
    SceneObject& panel;
    SceneObject& buttonObject;
    Button& button;
    SceneObject& listenerObject;
    ClickListener& listener;
};

// Catches calls run out of order, a call without an argument handed one, a SetActive wiring that
// does not switch its object, and a failing call that stops the ones after it.
TEST(ButtonTest, ClickRunsItsCallsInOrderAndFailuresDoNotStopTheRest) {
    ButtonScene s;
    World& w = s.w;
    ClickListener& listener = s.listener;
    auto& doomed = w.CreateObject("Doomed");
    // The call is built while Doomed still exists, so its text keeps the name after the target is
    // gone.
    Call gone = SetActiveCall(doomed, true);
    w.Destroy(doomed);
    // Destroy takes effect at the end of a frame, so without this Tick the target would still be
    // alive when the button is clicked.
    w.Tick(1 / 60.f);
    auto& other = w.CreateObject("Other");

    // Six calls, three of which fail: the empty target, the throwing method and the unknown one.
    // Failures sit between working calls, so hearing "two" last proves that the run went on to its
    // end.
    s.button.onClick = {MethodCall(listener, "Ping"), SetActiveCall(other, false), gone,
                        MethodCall(listener, "Fail"), MethodCall(listener, "Missing"),
                        MethodCall(listener, "Hear", "two")};
    s.button.Click();

    EXPECT_EQ(listener.heard, (std::vector<std::string>{"ping", "two"}));
    EXPECT_FALSE(other.ActiveSelf());
    EXPECT_EQ(w.ErrorLines().size(), 3u);
    EXPECT_EQ(CountErrors(w, gone.text), 1) << "an empty target names the call";
    // The error line has a space between object and component where the call's own text has a
    // slash, so this matches the wording of the exception report and not a copy of the call text.
    EXPECT_EQ(CountErrors(w, "Listener ClickListener.Fail"), 1) << "an exception names object, component, method";
    EXPECT_EQ(CountErrors(w, "Missing"), 1);
}

TEST(ButtonTest, SetActiveWiringSwitchesBothWays) {
    ButtonScene s;
    // The sequence covers a change in both directions and a repeated true, which must change
    // nothing and report nothing.
    for (bool active : {false, true, true, false}) {
        SCOPED_TRACE(active);
        // Run directly and not through the button, which sits inside this panel: once the panel is
        // hidden, Click would no longer run the call that shows it again.
        RunCall(s.w, SetActiveCall(s.panel, active));
        EXPECT_EQ(s.panel.ActiveSelf(), active);
        EXPECT_EQ(s.buttonObject.ActiveInHierarchy(), active);
    }
    EXPECT_TRUE(s.w.ErrorLines().empty());
}

// Catches a press a player could not make: hidden, locked or disabled buttons, hidden canvases,
// screens locked by a canvas group. Click itself only guards the button's own state.
TEST(ButtonTest, CanPressOnlyWhatAPlayerCouldPress) {
    struct Case {
        const char* name;
        void (*setup)(ButtonScene&);
        // Click looks at less than CanPress does, so the two can differ: with the canvas disabled,
        // under a blocking group or without a canvas, Click still runs the wiring although a
        // player could not press.
        bool clickRuns;
        bool canPress;
        std::string why;
    };
    // The reason is a fragment that must occur in the text from CanPress, so the rest of the
    // wording may change. The last case makes the button a root object, which leaves it without a
    // canvas above it.
    const Case cases[] = {
        {"ready", [](ButtonScene&) {}, true, true, ""},
        {"not interactable", [](ButtonScene& t) { t.button.interactable = false; }, false, false, "not interactable"},
        {"parent inactive", [](ButtonScene& t) { t.panel.SetActive(false); }, false, false, "inactive"},
        {"button disabled", [](ButtonScene& t) { t.button.SetEnabled(false); }, false, false, "disabled"},
        {"canvas disabled", [](ButtonScene& t) { t.canvas.SetEnabled(false); }, true, false, "canvas on UI"},
        {"group not interactable", [](ButtonScene& t) { t.panel.AddComponent<CanvasGroup>().interactable = false; },
         true, false, "not interactable"},
        {"group lets touches through",
         [](ButtonScene& t) { t.panel.AddComponent<CanvasGroup>().blocksRaycasts = false; }, true, false, "touches"},
        {"disabled group does not count",
         [](ButtonScene& t) {
             auto& g = t.panel.AddComponent<CanvasGroup>();
             // On its own this line would lock the button, as an earlier case shows. Disabling the
             // group afterwards must cancel that effect.
             g.interactable = false;
             g.SetEnabled(false);
         },
         true, true, ""},
        {"no canvas", [](ButtonScene& t) { t.buttonObject.SetParent(nullptr); }, true, false, "no canvas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonScene t;   // a fresh scene per case
        t.button.onClick = {MethodCall(t.listener, "Hear", "click")};
        c.setup(t);
        std::string why;
        EXPECT_EQ(CanPress(t.button, &why), c.canPress);
        if (!c.canPress) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
        // Clicked even when CanPress said no, to pin down what Click does by itself. One word
        // heard means that the wiring ran.
        t.button.Click();
        EXPECT_EQ(t.listener.heard.size(), c.clickRuns ? 1u : 0u);
    }
}

// ---- layout ----

// Catches anchors, pivot or parent rects applied wrongly, the basis of touch hit testing.
TEST(RectTransformTest, ScreenRectOnTheReferenceCanvas) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, position, size, pivot;
        Rect expected;
    };
    // Size is the anchor span times the parent size plus the size given; the corner is the anchor
    // point plus position minus pivot times size. "Centred, moved" gives x = 640 + 40 - 50 = 630
    // and y = 360 - 10 - 25 = 325. "Stretched with a margin" gives width 1280 - 20 = 1260 and x =
    // 640 - 630 = 10. Between spread anchors the pivot picks the anchor point. Y grows upwards.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0.5f, 0.5f}, {590, 310, 100, 100}},
        {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {40, -10}, {100, 50}, {0.5f, 0.5f}, {630, 325, 100, 50}},
        {"stretched", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0, 1280, 720}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0, 0}, {-20, -40}, {0.5f, 0.5f}, {10, 20, 1260, 680}},
        {"bottom-left corner", {0, 0}, {0, 0}, {10, 20}, {50, 40}, {0, 0}, {10, 20, 50, 40}},
        {"top-right corner", {1, 1}, {1, 1}, {-5, -5}, {50, 40}, {1, 1}, {1225, 675, 50, 40}},
        {"bar along the bottom", {0, 0}, {1, 0}, {0, 30}, {0, 20}, {0.5f, 0}, {0, 30, 1280, 20}},
    };
    World w;
    auto& canvasObject = w.CreateObject("UI");
    // No size is given to the canvas, so the expected rects rest on its default of 1280 x 720.
    canvasObject.AddComponent<Canvas>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& rt = w.CreateObject(c.name, &canvasObject).AddComponent<RectTransform>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.size;
        rt.pivot = c.pivot;
        EXPECT_EQ(rt.ScreenRect(), c.expected);
    }
}

TEST(RectTransformTest, ChildrenLayOutInsideTheirParent) {
    World w;
    auto& canvasObject = w.CreateObject("UI");
    canvasObject.AddComponent<Canvas>();
    auto& panelObject = w.CreateObject("Panel", &canvasObject);
    auto& panel = panelObject.AddComponent<RectTransform>();
    // Only the size is set, so the expected rect also checks the defaults: anchors and pivot in
    // the centre give x = 640 - 100 = 540 and y = 360 - 50 = 310.
    panel.sizeDelta = {200, 100};
    auto& close = w.CreateObject("Close", &panelObject).AddComponent<RectTransform>();
    // Pins the top-right corner of the child to that of the panel: x = 540 + 200 - 20 = 720 and y
    // = 310 + 100 - 20 = 390.
    close.anchorMin = close.anchorMax = close.pivot = {1, 1};
    close.sizeDelta = {20, 20};
    EXPECT_EQ(panel.ScreenRect(), (Rect{540, 310, 200, 100}));
    EXPECT_EQ(close.ScreenRect(), (Rect{720, 390, 20, 20}));
    EXPECT_TRUE(close.ScreenRect().Contains({730, 400}));
    // This point lies inside the panel but left of the child, so a hit test using the parent's
    // rect would wrongly accept it.
    EXPECT_FALSE(close.ScreenRect().Contains({700, 400}));
}

// ---- cameras and renderers ----

// Catches a main camera found on an untagged, disabled or inactive camera.
TEST(CameraTest, MainCameraIsTheFirstEnabledTaggedActiveOne) {
    World w;
    // Three decoys come before the right camera, and each misses one condition: the tag, being
    // enabled, or an active object. A search that skips one of the checks would return a decoy.
    w.CreateObject("Untagged").AddComponent<Camera>();
    auto& disabledObject = w.CreateObject("TaggedDisabled");
    disabledObject.SetTag("MainCamera");
    disabledObject.AddComponent<Camera>().SetEnabled(false);
    auto& inactive = w.CreateObject("TaggedInactive");
    inactive.SetTag("MainCamera");
    inactive.AddComponent<Camera>();
    inactive.SetActive(false);
    auto& mainObject = w.CreateObject("Main");
    mainObject.SetTag("MainCamera");
    auto& main = mainObject.AddComponent<Camera>();

    EXPECT_EQ(MainCamera(w), &main);
    EXPECT_TRUE(main.IsMain());
    main.SetEnabled(false);
    // With no camera left that qualifies, the answer is null and not some other camera, so callers
    // must be ready for that.
    EXPECT_EQ(MainCamera(w), nullptr);
}

TEST(RendererTest, UnknownMeshIsReportedAndMaterialsGiveTheColour) {
    // Materials are defined outside the World, so they outlive it. ClearMaterials at the end keeps
    // Red from reaching other tests.
    DefineMaterial("Red", Color::Red());
    World w;
    auto& box = w.CreateObject("Crate").AddComponent<MeshRenderer>();
    EXPECT_TRUE(w.ErrorLines().empty());
    {
        // The scope holds back the creation hook until the mesh name is set. Without it the hook
        // would check the default mesh, which is accepted, as the crate above shows.
        World::BuildScope scope(w);
        w.CreateObject("Odd").AddComponent<MeshRenderer>().mesh = "cube";
    }
    EXPECT_EQ(CountErrors(w, "\"cube\""), 1);
    box.color = Color::Blue();
    EXPECT_EQ(box.DrawColor(), Color::Blue()) << "no material: the renderer's own colour";
    // A known material takes precedence over the renderer's own colour, which is still blue at
    // this point.
    box.material = "Red";
    EXPECT_EQ(box.DrawColor(), Color::Red());
    ClearMaterials();
}

// Catches an element the scene loader or the driver cannot name: a missing registration or a
// field the issue says the driver reads.
TEST(ElementRegistrationTest, ElementsAreNamedWithTheirObservableFields) {
    struct Case {
        const char* type;
        std::vector<const char*> fields;
        std::vector<const char*> methods;
    };
    // These are minimum lists: a type may register more than is named here, but dropping or
    // renaming one of these entries fails the test.
    const Case cases[] = {
        {"Animator", {"state", "states", "bools", "floats", "speed", "playCount"}, {"Play", "SetBool", "SetFloat"}},
        {"AudioSource", {"clip", "volume", "loop", "playing", "time", "mute"}, {"Play", "Stop"}},
        {"Canvas", {"sortingOrder"}, {}},
        {"CanvasGroup", {"alpha", "interactable", "blocksRaycasts"}, {}},
        {"Text", {"text", "fontSize", "color"}, {}},
        {"Image", {"fillAmount", "sprite", "color"}, {"SetFillAmount"}},
        {"RawImage", {"texture", "color"}, {}},
        {"Slider", {"value", "minValue", "maxValue"}, {"SetValue"}},
        {"Button", {"interactable", "onClick"}, {"Click"}},
        {"RectTransform", {"anchorMin", "anchorMax", "anchoredPosition", "sizeDelta", "pivot"}, {}},
        {"MeshRenderer", {"mesh", "material", "color"}, {}},
        {"SkinnedMeshRenderer", {"mesh", "material", "color"}, {}},
        {"Camera", {"fieldOfView", "near", "far"}, {}},
        {"Light", {"type", "color", "intensity"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TypeInfo* t = FindType(c.type);
        // Has to be an ASSERT, because t is dereferenced below. It ends the whole test, so types
        // after an unregistered one are not checked in that run.
        ASSERT_NE(t, nullptr);
        for (const char* f : c.fields) EXPECT_NE(t->FindField(f), nullptr) << f;
        for (const char* m : c.methods) EXPECT_NE(t->FindMethod(m), nullptr) << m;
    }
}

}  // namespace

// The button calls above name their methods as strings, and this registration is what lets Hear,
// Ping and Fail be found. Missing is left out on purpose so that the unknown-method error can be
// tested.
REGISTER_COMPONENT(ClickListener, BD_FIELDS(heard), BD_METHODS(Hear, Ping, Fail));

}  // namespace bd
