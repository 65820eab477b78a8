// The error boundary: a fault in one hook or routine step writes one error line naming object,
// component and hook, ends that handler only, and the game goes on.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/FrameGuard.h"
#include "tests/engine/RuntimeFixture.h"

namespace bd::test {
namespace {

// The ways the game's scripts go wrong at run time.
enum class Fault { EmptyObjectRef, EmptyComponentRef, ListOutOfRange, ChildOutOfRange };

// Leaves by an exception whichever fault is chosen. The two refs are never set, so using one
// throws EmptyReference, and the two lookups fail on their index before SetActive is reached.
void Commit(Fault f, SceneObject& self) {
    Ref<SceneObject> missing;
    Ref<Rec> gone;
    std::vector<Ref<SceneObject>> list(2);
    switch (f) {
        case Fault::EmptyObjectRef: missing->SetActive(false); break;
        case Fault::EmptyComponentRef: gone->Poke(); break;
        // The list holds two refs, so the valid indices are 0 and 1 and at(2) throws
        // std::out_of_range. With operator[] there would be no bounds check and the behaviour
        // would be undefined.
        case Fault::ListOutOfRange: list.at(2)->SetActive(false); break;
        // This relies on self having fewer than six children; Build gives Broken none.
        case Fault::ChildOutOfRange: self.GetChild(5).SetActive(false); break;
    }
}

// Faults in the hook named by `faultyHook` (every time it comes), after writing its line.
class Faulty : public Script {
public:
    // Compared with the name passed to Run, so it must match the hook's spelling exactly; a name
    // that matches no hook leaves them all healthy. It has to be set before the hook in question
    // comes.
    std::string faultyHook;
    Fault fault = Fault::EmptyObjectRef;
    void OnCreate() override { Run("OnCreate"); }
    void OnEnable() override { Run("OnEnable"); }
    void OnFirstFrame() override { Run("OnFirstFrame"); }
    void OnFrame() override { Run("OnFrame"); }
    void OnAfterFrame() override { Run("OnAfterFrame"); }
    void OnDisable() override { Run("OnDisable"); }
    void OnDestroy() override { Run("OnDestroy"); }
    // Writes no journal line, so a scheduled call to it can be counted only by its error line.
    void Explode() { Commit(fault, Object()); }
    Routine pickbox_co(int faultAtStep);
    Routine other_co();

private:
    // The line goes into the journal before the fault, so a hook that faults still leaves its
    // trace. The tests rely on this to compare the number of calls with the number of errors.
    void Run(const std::string& hook) {
        Journal().push_back(Object().Name() + "." + hook);
        if (hook == faultyHook) Commit(fault, Object());
    }
};

// Writes the step number and then faults if that step is the chosen one, so faultAtStep 2 leaves
// the lines for steps 0, 1 and 2 and nothing after. The loop has no end of its own.
Routine Faulty::pickbox_co(int faultAtStep) {
    for (int step = 0;; ++step) {
        Journal().push_back(Object().Name() + ".pickbox " + std::to_string(step));
        if (step == faultAtStep) Commit(fault, Object());
        co_await NextFrame();
    }
}

// Has neither a fault nor an end, so a gap in its lines would mean that the sibling's fault had
// stopped it too.
Routine Faulty::other_co() {
    for (;;) {
        Journal().push_back(Object().Name() + ".other");
        co_await NextFrame();
    }
}

}  // namespace
}  // namespace bd::test

namespace bd {
using test::Faulty;
// The scheduled-call test asks for Explode by a string, which is why the method is registered here
// along with the field.
REGISTER_COMPONENT(Faulty, BD_FIELDS(faultyHook), BD_METHODS(Explode));
}

namespace bd::test {
namespace {

// Scene: Before (a recorder), Level/Broken (the faulty script), After (a recorder).
class ErrorBoundary : public ::testing::Test, protected Harness {
protected:
    // Returns the lines of the load.
    Lines Build(const std::string& hook, Fault fault) {
        // Some tests call this repeatedly on one fixture. Each load replaces the scene, so faulty
        // then points at the newest script and a pointer kept from an earlier load must not be
        // used.
        return Load([this, hook, fault](World& w) {
            MakeRec(w, "Before");
            auto& level = w.CreateObject("Level");
            faulty = &w.CreateObject("Broken", &level).AddComponent<Faulty>();
            // Both fields are set inside the build callback, before the hooks run. Set after Load
            // returned, they would come too late for a fault in OnCreate or OnEnable.
            faulty->faultyHook = hook;
            faulty->fault = fault;
            MakeRec(w, "After");
        });
    }
    // The error lines written since the last call.
    Lines NewErrors() {
        // The world's error lines form one growing list, so the new ones are those past seen_:
        // with 4 seen and 5 in the list, the fifth is returned. This needs a list that does not
        // shrink between calls.
        Lines all = world.ErrorLines();
        Lines fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }
    // Matches anywhere in the line, so the wording around the names is not pinned by the tests.
    static bool Names(const std::string& line, const std::string& what) { return line.find(what) != std::string::npos; }
    Faulty* faulty = nullptr;

private:
    // Build does not reset this, so errors from an earlier load are not returned again.
    size_t seen_ = 0;
};

struct FaultCase {
    const char* name;
    Fault fault;
};
const FaultCase kFaults[] = {
    {"EmptyObjectRef", Fault::EmptyObjectRef},
    {"EmptyComponentRef", Fault::EmptyComponentRef},
    {"ListOutOfRange", Fault::ListOutOfRange},
    {"ChildOutOfRange", Fault::ChildOutOfRange},
};

TEST_F(ErrorBoundary, AFaultInAnEveryFrameHookIsOneLinePerFrameAndEveryoneElseRuns) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.name);
        Build("OnFrame", c.fault);
        // This frame also brings the OnFirstFrame lines and a first OnFrame error. Both are
        // dropped, so the loop below compares frames that are alike.
        Tick();
        NewErrors();
        for (int f = 0; f < 3; ++f) {
            Lines lines = Tick();
            // Broken.OnAfterFrame is expected in the very frame of the fault, which shows that the
            // component was not switched off; After.OnFrame shows that the pass went on to the
            // next component.
            EXPECT_EQ(lines, (Lines{"Before.OnFrame", "Broken.OnFrame", "After.OnFrame", "Broken.OnAfterFrame"}));
            Lines errors = NewErrors();
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_TRUE(Names(errors[0], "Level/Broken")) << errors[0];
            EXPECT_TRUE(Names(errors[0], "Faulty")) << errors[0];
            EXPECT_TRUE(Names(errors[0], "OnFrame")) << errors[0];
        }
    }
}

// A fault in any hook ends that hook only: whichever hook faults, the component's lifecycle is the
// same as a healthy one's, with one error line each time the faulty hook comes.
class FaultInHook : public ErrorBoundary, public ::testing::WithParamInterface<const char*> {};

// Takes the script through two frames, a disable and enable, a third frame, and a last one that
// destroys it. The expected lines are the same for each parameter, because a faulting hook has
// already written its line.
TEST_P(FaultInHook, EndsThatHookOnlyAndTheLifecycleGoesOn) {
    const std::string hook = GetParam();
    Lines lines = Build(hook, Fault::EmptyObjectRef);
    auto add = [&lines](const Lines& more) { lines.insert(lines.end(), more.begin(), more.end()); };
    add(Tick());
    add(Tick());
    faulty->SetEnabled(false);
    faulty->SetEnabled(true);
    // The toggling happens between frames, so its two lines are fetched here and not by Tick. No
    // second OnFirstFrame follows.
    add(Drain());
    add(Tick());
    // Destruction waits for the end of the next frame, so OnFrame and OnAfterFrame come once more
    // before OnDisable and OnDestroy. After that frame faulty must not be used.
    world.Destroy(faulty->Object());
    add(Tick());
    lines = Only(lines, "Broken.");
    EXPECT_EQ(lines, (Lines{"Broken.OnCreate", "Broken.OnEnable", "Broken.OnFirstFrame", "Broken.OnFrame",
                            "Broken.OnAfterFrame", "Broken.OnFrame", "Broken.OnAfterFrame", "Broken.OnDisable",
                            "Broken.OnEnable", "Broken.OnFrame", "Broken.OnAfterFrame", "Broken.OnFrame",
                            "Broken.OnAfterFrame", "Broken.OnDisable", "Broken.OnDestroy"}));
    Lines errors = NewErrors();
    // The hook's own lines give the expected number of errors: four for OnFrame, two for OnEnable,
    // one for OnCreate.
    EXPECT_EQ(errors.size(), static_cast<size_t>(std::count(lines.begin(), lines.end(), "Broken." + hook)));
    for (auto& e : errors) EXPECT_TRUE(Names(e, "Level/Broken Faulty." + hook)) << e;
}

INSTANTIATE_TEST_SUITE_P(Runtime, FaultInHook,
                         ::testing::Values("OnCreate", "OnEnable", "OnFirstFrame", "OnFrame", "OnAfterFrame",
                                           "OnDisable", "OnDestroy"));

TEST_F(ErrorBoundary, AFaultInAFirstFrameHookStillStartsTheEveryFrameHooks) {
    Build("OnFirstFrame", Fault::EmptyObjectRef);
    EXPECT_EQ(Only(Tick(), "Broken."), (Lines{"Broken.OnFirstFrame", "Broken.OnFrame", "Broken.OnAfterFrame"}));
    // The first frame counts as done although it faulted: it is not tried again, so the error
    // count below stays at one after two frames.
    EXPECT_EQ(Only(Tick(), "Broken."), (Lines{"Broken.OnFrame", "Broken.OnAfterFrame"}));
    EXPECT_EQ(NewErrors().size(), 1u);
}

struct RoutineFaultCase {
    const char* name;
    Fault fault;
    int faultAtStep;   // 0: inside StartRoutine, before its first wait
};
const RoutineFaultCase kRoutineFaults[] = {
    {"EmptyRefInTheFirstStep", Fault::EmptyObjectRef, 0},
    {"EmptyRefInALaterStep", Fault::EmptyObjectRef, 2},
    {"ListOutOfRangeInALaterStep", Fault::ListOutOfRange, 1},
    {"EmptyComponentRefInTheFirstStep", Fault::EmptyComponentRef, 0},
};

TEST_F(ErrorBoundary, AFaultInARoutineStepEndsThatRoutineOnly) {
    for (const RoutineFaultCase& c : kRoutineFaults) {
        SCOPED_TRACE(c.name);
        Build("", c.fault);
        Tick();
        NewErrors();
        Drain();
        // With faultAtStep 0 the fault happens inside this call. It is caught there and does not
        // reach the test, so the sibling below is still started.
        faulty->StartRoutine(faulty->pickbox_co(c.faultAtStep));
        faulty->StartRoutine(faulty->other_co());
        Lines lines = Drain();
        // Five frames take a healthy routine to step 5, well past the latest faulting step, 2, so
        // a routine that wrongly went on would show extra lines.
        for (int f = 0; f < 5; ++f)
            for (auto& l : Tick()) lines.push_back(l);
        Lines steps = Only(lines, "Broken.pickbox");
        ASSERT_EQ(steps.size(), static_cast<size_t>(c.faultAtStep + 1)) << "no step after the fault";
        EXPECT_EQ(steps.back(), "Broken.pickbox " + std::to_string(c.faultAtStep));
        // One step inside StartRoutine plus one in each of the five frames.
        EXPECT_EQ(Only(lines, "Broken.other").size(), 6u) << "its sibling routine goes on";
        EXPECT_EQ(Only(lines, "Broken.OnFrame").size(), 5u) << "and so do its hooks";
        Lines errors = NewErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(Names(errors[0], "Level/Broken")) << errors[0];
        EXPECT_TRUE(Names(errors[0], "Faulty")) << errors[0];
        EXPECT_TRUE(Names(errors[0], "routine pickbox_co")) << errors[0];
    }
}

TEST_F(ErrorBoundary, AFaultInAScheduledCallIsOneLineNamingTheMethod) {
    Build("", Fault::ListOutOfRange);
    Tick();
    NewErrors();
    // The interval is tiny, yet three frames give three errors: the call comes once a frame, and a
    // fault does not cancel the repetition.
    faulty->InvokeRepeating("Explode", 0, 0.001f);
    Lines lines;
    for (int f = 0; f < 3; ++f)
        for (auto& l : Tick()) lines.push_back(l);
    Lines errors = NewErrors();
    ASSERT_EQ(errors.size(), 3u) << "one per call";
    EXPECT_TRUE(Names(errors[0], "Level/Broken Faulty.Explode")) << errors[0];
    EXPECT_EQ(Only(lines, "After.OnFrame").size(), 3u);
}

TEST_F(ErrorBoundary, AFaultInTheCreateHookOfAnObjectMadeMidFrameStillCreatesIt) {
    Build("", Fault::EmptyObjectRef);
    Tick();
    NewErrors();
    Faulty* late = nullptr;
    Rec& before = RecOf(*world.Find("Before"));
    // The action runs inside Before's OnFrame in the next Tick, while the locals it captures by
    // reference are still in scope.
    before.At(world.Frame() + 1, "OnFrame", [&](Rec&) {
        auto& o = world.CreateObject("Late");
        // On an active object AddComponent would run OnCreate at once, before faultyHook could be
        // set. The object is therefore switched off while the script is prepared.
        o.SetActive(false);
        late = &o.AddComponent<Faulty>();
        late->faultyHook = "OnCreate";
        o.SetActive(true);
    });
    Tick();
    // Stops the test here if the action did not run, since late is used below.
    ASSERT_NE(late, nullptr);
    Lines errors = NewErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Names(errors[0], "Late Faulty.OnCreate")) << errors[0];
    EXPECT_TRUE(late->IsActiveAndEnabled());
    // The first frame comes one frame after activation, just as for a script whose OnCreate did
    // not fault.
    EXPECT_EQ(Only(Tick(), "Late."), (Lines{"Late.OnFirstFrame", "Late.OnFrame", "Late.OnAfterFrame"}));
}

}  // namespace
}  // namespace bd::test

namespace bd::test {

// The window's play loop has no driver to catch for it: a frame whose scene load throws is one error
// line there, and the following frames run.
TEST(WindowLoopBoundary, AFrameThatThrowsIsOneErrorLineAndTheNextFramesRun) {
    auto scenes = std::make_shared<CodeScenes>();
    // The position in this list is the index used for loading: 0 is Start, 1 is Broken.
    scenes->scenes = {{"Start", [](World& w) { w.CreateObject("Here"); }},
                      {"Broken", [](World&) { throw std::runtime_error("the level file vanished"); }}};
    World world;
    world.SetSceneSource(scenes);
    world.LoadSceneNow(0);
    // Unlike LoadSceneNow, this leaves the load to the next frame, so the exception comes out of
    // the guarded tick and not out of this call.
    world.LoadScene(1);
    EXPECT_FALSE(TickGuarded(world, 1 / 60.0f));
    ASSERT_EQ(world.ErrorLines().size(), 1u);
    EXPECT_NE(world.ErrorLines()[0].find("the level file vanished"), std::string::npos) << world.ErrorLines()[0];
    // Read after the failed frame, so the check below does not depend on whether that frame was
    // counted.
    long before = world.Frame();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(TickGuarded(world, 1 / 60.0f));
    EXPECT_EQ(world.Frame(), before + 3);
    // Still one line after three more frames: the failed load is not tried again.
    EXPECT_EQ(world.ErrorLines().size(), 1u);
}

}  // namespace bd::test
