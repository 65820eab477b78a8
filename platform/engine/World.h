#pragma once
// The world: every scene object, the frame loop, time, routines, scheduled calls, destruction, the
// loaded scene and the services scripts reach (settings, log, input, device). Main thread only.
//
// A frame (Tick), in order:
//   1. fixed physics steps from the scaled frame time (physics-step hooks, then the systems' step)
//   2. input sampled for this frame
//   3. pending first-frame hooks, then every-frame hooks
//   4. routines and scheduled calls whose wait is over
//   5. after-frame hooks, then the GUI pass(es)
//   6. destruction of objects destroyed this frame, then a requested scene load
//   7. the settings of this frame made durable; drawing
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/Backend.h"
#include "platform/engine/Device.h"
#include "platform/engine/Input.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class SettingsStore;
class World;

// A service the world steps alongside its scripts (physics, navigation). Registered once per
// process with RegisterSystem; every world makes its own instance.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void FixedStep(float dt) {}                 // after the physics-step hooks
    virtual void BeforeObjectDestroyed(SceneObject&) {} // still whole, hooks already run
    virtual void AfterSceneLoaded() {}                  // objects created and activated
    virtual void BeforeRoutines() {}                    // each frame, step 4: poll asynchronous work
};
void RegisterSystem(std::function<std::unique_ptr<WorldSystem>(World&)> factory);

// Where scenes come from (the JSON content loader, or a test's code).
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual int SceneCount() const = 0;
    virtual std::string SceneName(int index) const = 0;
    virtual int SceneIndex(const std::string& name) const = 0;   // -1 when not in the build
    // What is wrong with a scene before anything is torn down; a scene with problems is not loaded.
    virtual std::vector<std::string> Problems(World& world, int index) { return {}; }
    // Creates the scene's objects inside world.BuildScope (no hooks run until it ends).
    virtual void Build(World& world, int index) = 0;
    // Creates a copy of a named template under `parent` (or at the root), also inside a build scope.
    virtual SceneObject* Instantiate(World& world, const std::string& templateName, SceneObject* parent) = 0;
};

struct ErrorLine {
    std::string text;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world scripts run in (the one ticking, or the last one made).
    static World& Current();
    static World* CurrentOrNull();

    void Tick(double unscaledDt);

    // ---- time ----
    float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float FixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = dt; }
    double GameTime() const { return time_; }
    double UnscaledTime() const { return unscaledTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    int64_t Frame() const { return frame_; }
    int StepsLastFrame() const { return stepsLastFrame_; }

    // ---- audio and look ----
    float ListenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float v) { listenerVolume_ = v; }
    const std::string& Skybox() const { return skybox_; }
    void SetSkybox(std::string material) { skybox_ = std::move(material); }

    // ---- objects ----
    SceneObject& CreateObject(const std::string& name, SceneObject* parent = nullptr);
    void Destroy(SceneObject& object, double delay = 0);   // at the end of the frame; the first request decides
    void Destroy(Component& component);
    SceneObject* Instantiate(const std::string& templateName, SceneObject* parent = nullptr);
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);   // a copy, fields and all
    void KeepAcrossLoads(SceneObject& object);
    const std::vector<SceneObject*>& Roots() const { return roots_; }
    size_t ObjectCount() const { return objects_.size(); }

    // Finds see active objects only, in creation order.
    SceneObject* FindWithTag(const std::string& tag) const;
    std::vector<SceneObject*> FindAllWithTag(const std::string& tag) const;
    SceneObject* Find(const std::string& nameOrPath) const;
    SceneObject* FindPath(const std::string& path, bool includeInactive = true) const;   // "Root/Child"
    template <class T> T* FindObjectOfType() const {
        for (auto& o : objects_)
            if (o->ActiveInHierarchy() && !o->IsDestroyRequested())
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (o->ActiveInHierarchy() && !o->IsDestroyRequested())
                for (T* t : o->GetComponents<T>()) out.push_back(t);
        return out;
    }

    // ---- scenes ----
    void SetSceneSource(std::shared_ptr<SceneSource> source) { source_ = std::move(source); }
    SceneSource* Source() const { return source_.get(); }
    void LoadScene(int buildIndex);            // at the end of this frame
    void LoadScene(const std::string& name);   // exact name; an unknown one is an error
    void LoadSceneNow(int buildIndex);         // start-up and tools: outside a frame
    int SceneIndex() const { return sceneIndex_; }
    std::string SceneName() const;
    // While a scope is open, new objects and components get no hooks; closing it activates the
    // objects made inside it, parents first, in creation order.
    class BuildScope {
    public:
        explicit BuildScope(World& w);
        ~BuildScope();
    private:
        World& world_;
        size_t firstNew_;
    };

    // ---- services ----
    Input& GetInput() { return input_; }
    Device& GetDevice() { return device_; }
    SettingsStore& Settings();
    void SetSettings(std::unique_ptr<SettingsStore> store);
    void SetBackend(std::unique_ptr<Backend> backend) {
        backend_ = std::move(backend);
        device_.backend = backend_.get();   // the device opens URLs through whichever backend is current
    }
    Backend& GetBackend() { return *backend_; }
    // Watched objects (SceneObject::WatchPose) moved since the last call, each once; handles, as some
    // may have been destroyed since. The caller walks their children itself.
    void TakeMovedObjects(std::vector<Ref<SceneObject>>& out) {
        out.swap(movedObjects_);
        movedObjects_.clear();
        for (auto& r : out)
            if (SceneObject* o = r.Get()) o->moveQueued_ = false;
    }
    // Looked up once per type and world: physics is asked for on every cast, so the look once it is
    // known is a few loads, and the search out of line.
    template <class T> T* GetSystem() const {
        const size_t slot = SystemSlot<T>();
        if (slot < systemCache_.size() && systemCache_[slot].first) return static_cast<T*>(systemCache_[slot].second);
        return static_cast<T*>(FindSystem(slot, [](WorldSystem* s) { return dynamic_cast<T*>(s) != nullptr; }));
    }

    // ---- log ----
    void Log(const std::string& line);
    void Error(const std::string& line);
    const std::vector<std::string>& LogLines() const { return log_; }
    const std::vector<std::string>& ErrorLines() const { return errors_; }
    void SetLogEcho(std::function<void(const std::string&, bool isError)> echo) { echo_ = std::move(echo); }
    // Runs f; an exception becomes one error line naming object, component and hook.
    template <class F> void Guard(Component* c, const char* hook, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            ReportError(c, hook, e.what());
        }
    }
    void ReportError(const Component* c, const std::string& hook, const std::string& what);

    // ---- used by components and objects ----
    uint64_t StartRoutine(Component& owner, Routine routine);
    void StopRoutine(uint64_t id);
    void StopRoutines(const Component& owner);
    void Schedule(Component& owner, const std::string& method, double delay, double rate);
    void CancelScheduled(const Component& owner, const std::string* method);
    bool IsScheduled(const Component& owner, const std::string& method) const;

private:
    friend class SceneObject;
    friend class Component;
    static size_t NextSystemSlot();
    // The first system that `is` picks, remembered in its slot of systemCache_ (null when none does).
    WorldSystem* FindSystem(size_t slot, bool (*is)(WorldSystem*)) const;
    template <class T> static size_t SystemSlot() {
        static const size_t slot = NextSystemSlot();
        return slot;
    }
    struct RoutineEntry;
    struct ScheduledCall;
    struct PendingDestroy;

    void FixedStep();
    void RunFirstFrames();
    static bool DestroyQueued(const SceneObject& o);   // it or an ancestor goes at the end of this frame
    struct HookPass;
    template <class F> void RunHookList(std::vector<Component*>& list, HookPass& pass, const char* hook, F&& call);
    void RunRoutines();
    void RunScheduled();
    void RunDestruction();
    void DestroyNow(const std::vector<RefBase>& roots);
    void DoSceneLoad(int index);
    void Propagate(SceneObject& o, bool parentActive);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void ComponentAttached(Component& c);
    void QueueFirstFrame(Component& c);
    void StopRoutinesBelow(const SceneObject& o);
    void CopyInto(const SceneObject& from, SceneObject& to, std::vector<std::pair<const Entity*, Entity*>>& map);

    static World* current_;

    // Time. Game time and every deadline in double so that long sessions do not drift the waits.
    int64_t frame_ = 0;
    double time_ = 0, unscaledTime_ = 0, accumulator_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1, fixedDeltaTime_ = 0.02f;
    double maxStepTimePerFrame_ = 1.0 / 3.0;
    bool inFixedStep_ = false;
    int stepsLastFrame_ = 0;

    float listenerVolume_ = 1;
    std::string skybox_;

    // Objects in creation order; the hierarchy holds raw pointers owned here.
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    int buildDepth_ = 0;

    // Hook lists: only components whose class overrides the hook. Entries of destroyed components
    // are removed at the end of the frame, never during a pass.
    std::vector<Component*> frameList_, afterFrameList_, physicsList_, guiList_;
    // Which entries of a list would run, as of a pass: most of a level's scripts sit on inactive
    // objects, and looking at each of them every pass reads their memory all over the heap. Holds
    // while the change epoch (enabling, activity, components coming and going), the count of first
    // frames run and the list's length stay where they were.
    struct HookPass {
        uint64_t epoch = ~uint64_t{0}, firsts = ~uint64_t{0};
        size_t size = ~size_t{0};
        std::vector<uint32_t> live;
    };
    HookPass framePass_, afterFramePass_, physicsPass_, guiPass_;
    uint64_t firstFramesRun_ = 0;
    struct PendingFirst {
        Component* c;
        int64_t queuedFrame;
    };
    std::vector<PendingFirst> pendingFirst_;
    std::vector<Component*> propagateComps_;   // see Propagate
    std::vector<SceneObject*> propagateKids_;
    uint64_t buildScopesClosed_ = 0;           // see BuildScope
    std::vector<SceneObject*> madeStorage_;

    std::vector<RoutineEntry> routines_;
    uint64_t nextRoutineId_ = 1;
    std::vector<ScheduledCall> scheduled_;
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<Component*> pendingComponentDestroy_;

    std::shared_ptr<SceneSource> source_;
    int sceneIndex_ = -1;
    std::optional<int> pendingLoad_;

    Input input_;
    Device device_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<Backend> backend_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    mutable std::vector<std::pair<bool, WorldSystem*>> systemCache_;   // by SystemSlot; see GetSystem
    std::vector<Ref<SceneObject>> movedObjects_;   // see TakeMovedObjects

    std::vector<std::string> log_, errors_;
    std::function<void(const std::string&, bool)> echo_;
};

// The log of the current world: plain lines, exactly as the game writes them.
void Log(const std::string& line);

}  // namespace bd
