#pragma once
// Shared by the runtime tests: a script that writes "Name.Hook" to one journal for every hook it gets,
// a scene source built from lambdas, and a harness that ticks a world and hands back one frame's lines.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "support/CodeScenes.h"

namespace bd::test {

using Lines = std::vector<std::string>;

// Every recorder writes here, in the order the hooks ran.
Lines& Journal();

// Records the lifecycle and every-frame hooks. Actions attached with At() run right after the line of
// their hook is written, so a test can make a script act from inside any hook.
class Rec : public Script {
public:
    std::string label;                  // empty: the object's name
    int count = 0;
    std::string text;
    Ref<SceneObject> target;
    Ref<Rec> peer;
    std::vector<Ref<SceneObject>> targets;

    static constexpr int64_t kAnyFrame = -1;
    // Runs `fn` once, the next time `hook` comes in `frame` (or in any frame).
    void At(int64_t frame, const std::string& hook, std::function<void(Rec&)> fn);

    void OnCreate() override { Hook("OnCreate"); }
    void OnEnable() override { Hook("OnEnable"); }
    void OnFirstFrame() override { Hook("OnFirstFrame"); }
    void OnFrame() override { Hook("OnFrame"); }
    void OnDisable() override { Hook("OnDisable"); }
    void OnDestroy() override { Hook("OnDestroy"); }
    void Poke() { Hook("Poke"); }       // registered: scheduled calls reach it by name

    // Writes "Name.<what>" once per frame, from the routine pass.
    Routine Every(std::string what);
    void Hook(const std::string& hook);
    std::string Label() const { return label.empty() ? Object().Name() : label; }

private:
    struct Action {
        int64_t frame;
        std::string hook;
        std::function<void(Rec&)> fn;
    };
    std::vector<Action> actions_;
};

// Also records the after-frame and GUI hooks.
class FullRec : public Rec {
public:
    void OnAfterFrame() override { Hook("OnAfterFrame"); }
    void OnGui() override { Hook("OnGui"); }
};

// And the physics steps too.
class StepRec : public FullRec {
public:
    void OnPhysicsStep() override { Hook("OnPhysicsStep"); }
};

using TestScenes = CodeScenes;

// A world plus the habits every runtime test shares.
struct Harness {
    static constexpr float kDt = 1.0f / 60.0f;

    Harness();
    World world;
    std::shared_ptr<TestScenes> scenes = std::make_shared<TestScenes>();

    // Adds a scene to the build.
    void AddScene(std::string name, std::function<void(World&)> build);
    // A one-scene build made by `build`, loaded at once; returns the lines the load wrote.
    Lines Load(std::function<void(World&)> build);
    // One frame; returns the lines it wrote.
    Lines Tick(double dt = kDt);
    // Lines written since the last Tick or Drain (by code run between frames).
    Lines Drain();

    // An object with one recorder labelled after it.
    static Rec& MakeRec(World& w, const std::string& name, SceneObject* parent = nullptr);
    static Rec& RecOf(const SceneObject& o) { return *o.GetComponent<Rec>(); }
};

// The lines of `lines` that start with `prefix` (one object's lines).
Lines Only(const Lines& lines, const std::string& prefix);

}  // namespace bd::test
