#include "platform/engine/World.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/engine/SettingsStore.h"

namespace bd {

World* World::current_ = nullptr;

namespace {
std::vector<std::function<std::unique_ptr<WorldSystem>(World&)>>& SystemFactories() {
    static std::vector<std::function<std::unique_ptr<WorldSystem>(World&)>> f;
    return f;
}
}  // namespace

void RegisterSystem(std::function<std::unique_ptr<WorldSystem>(World&)> factory) {
    SystemFactories().push_back(std::move(factory));
}

namespace detail {
double ScaledNow() { return World::Current().GameTime(); }
double UnscaledNow() { return World::Current().UnscaledTime(); }
int64_t FrameNow() { return World::Current().Frame(); }
}  // namespace detail

struct World::RoutineEntry {
    RefBase owner;              // the component; empty once it is destroyed
    Routine::Handle handle;
    uint64_t id = 0;
    bool running = false;       // inside resume: stopping it must wait until it suspends
    bool finished = false;
};

struct World::ScheduledCall {
    RefBase owner;
    std::string method;
    double due = 0;
    double rate = 0;            // > 0: repeating
    int64_t queuedFrame = 0;
    bool cancelled = false;
};

struct World::PendingDestroy {
    RefBase object;
    double due = 0;             // game time; immediate requests use -infinity
};

void Log(const std::string& line) { World::Current().Log(line); }

World::World() : backend_(std::make_unique<Backend>()) {
    current_ = this;
    device_.backend = backend_.get();
    device_.errors = &errors_;
#ifdef BUSYDAY_DEVELOPMENT_BUILD
    device_.developmentBuild = true;
#endif
    settings_ = std::make_unique<SettingsStore>(SettingsStore::InMemory());
    for (auto& f : SystemFactories()) systems_.push_back(f(*this));
}

World::~World() {
    // Tear down without hooks: the process or test is finishing with this world.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    systemCache_.clear();
    systems_.clear();
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) (*it)->components_.clear();
    objects_.clear();
    if (current_ == this) current_ = nullptr;
}

size_t World::NextSystemSlot() {
    static size_t next = 0;
    return next++;
}

WorldSystem* World::FindSystem(size_t slot, bool (*is)(WorldSystem*)) const {
    if (slot >= systemCache_.size()) systemCache_.resize(slot + 1, {false, nullptr});
    auto& [known, system] = systemCache_[slot];
    if (!known) {
        known = true;
        for (auto& s : systems_)
            if (is(s.get())) {
                system = s.get();
                break;
            }
    }
    return system;
}

World& World::Current() {
    if (!current_) throw std::logic_error("no world");
    return *current_;
}

World* World::CurrentOrNull() { return current_; }

SettingsStore& World::Settings() { return *settings_; }

void World::SetSettings(std::unique_ptr<SettingsStore> store) { settings_ = std::move(store); }

void World::Log(const std::string& line) {
    log_.push_back(line);
    if (echo_) echo_(line, false);
}

void World::Error(const std::string& line) {
    errors_.push_back(line);
    if (echo_) echo_(line, true);
}

void World::ReportError(const Component* c, const std::string& hook, const std::string& what) {
    std::string where = c ? c->Object().Path() + " " + c->Type().name + "." + hook : hook;
    Error("error in " + where + ": " + what);
}

// ---------------------------------------------------------------- the frame

void World::Tick(double unscaledDt) {
    current_ = this;
    ++frame_;
    unscaledDeltaTime_ = static_cast<float>(unscaledDt);
    unscaledTime_ += unscaledDt;
    // Like a phone after a hitch: one long frame never counts for more than a third of a second.
    // Summed in double: float frame times fall short of a deadline (50 frames of 0.02 f < 1 s).
    double scaled = std::min(unscaledDt, maxStepTimePerFrame_) * timeScale_;
    deltaTime_ = static_cast<float>(scaled);
    time_ += scaled;

    // 1. Fixed physics steps.
    accumulator_ += scaled;
    int maxSteps = std::max(1, static_cast<int>(std::floor(maxStepTimePerFrame_ / fixedDeltaTime_ + 1e-6)));
    stepsLastFrame_ = 0;
    while (accumulator_ + 1e-9 >= fixedDeltaTime_ && stepsLastFrame_ < maxSteps) {
        accumulator_ -= fixedDeltaTime_;
        ++stepsLastFrame_;
        FixedStep();
    }
    if (stepsLastFrame_ == maxSteps) accumulator_ = std::min<double>(accumulator_, fixedDeltaTime_);

    // 2. Input.
    backend_->PollInput(input_);
    input_.BeginFrame();

    // 3. First frames, then every frame.
    RunFirstFrames();
    RunHookList(frameList_, framePass_, "OnFrame", [](Component& c) { c.OnFrame(); });

    // 4. Routines and scheduled calls (finished downloads are seen by the routines awaiting them).
    for (auto& s : systems_) s->BeforeRoutines();
    RunRoutines();
    RunScheduled();

    // 5. After the frame, then the GUI.
    RunHookList(afterFrameList_, afterFramePass_, "OnAfterFrame", [](Component& c) { c.OnAfterFrame(); });
    for (int pass = 0; pass < backend_->GuiPasses(); ++pass)
        RunHookList(guiList_, guiPass_, "OnGui", [](Component& c) { c.OnGui(); });

    // 6. Destruction, then a scene load.
    RunDestruction();
    if (pendingLoad_) {
        int index = *pendingLoad_;
        pendingLoad_.reset();
        DoSceneLoad(index);
    }

    // 7. What this frame wrote is on disk before the next frame starts; then draw.
    settings_->EndFrame();
    backend_->Draw(*this);
}

void World::FixedStep() {
    inFixedStep_ = true;
    RunHookList(physicsList_, physicsPass_, "OnPhysicsStep", [](Component& c) { c.OnPhysicsStep(); });
    for (auto& s : systems_) s->FixedStep(fixedDeltaTime_);
    inFixedStep_ = false;
}

template <class F>
void World::RunHookList(std::vector<Component*>& list, HookPass& pass, const char* hook, F&& call) {
    // Components added during the pass wait for the next one; destroyed ones stay until the frame ends.
    const size_t n = list.size();
    auto run = [&](size_t i) {
        Component* c = list[i];
        if (!c->firstFrameDone_ || !c->enabled_ || !c->object_->activeInHierarchy_) return;
        try {
            call(*c);
        } catch (const std::exception& e) {
            ReportError(c, hook, e.what());
        }
    };
    auto unchanged = [&] { return pass.epoch == SceneObject::ChangeEpoch() && pass.firsts == firstFramesRun_; };
    if (!unchanged() || pass.size != n) {
        pass.live.clear();
        for (size_t i = 0; i < n; ++i) {
            const Component* c = list[i];
            if (c->firstFrameDone_ && c->enabled_ && c->object_->activeInHierarchy_) pass.live.push_back(static_cast<uint32_t>(i));
        }
        pass.epoch = SceneObject::ChangeEpoch();
        pass.firsts = firstFramesRun_;
        pass.size = n;
    }
    // The entries that would run, while no hook changed who would; from the first change on, the
    // rest of the list as it stands.
    size_t next = 0;
    for (uint32_t i : pass.live) {
        if (!unchanged()) break;
        run(i);
        next = size_t{i} + 1;
    }
    if (unchanged()) return;
    pass.size = ~size_t{0};   // taken again at the next pass
    for (size_t i = next; i < n; ++i) run(i);
}

bool World::DestroyQueued(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent_)
        if (p->destroyQueued_ || p->destroyRequested_) return true;
    return false;
}

void World::RunFirstFrames() {
    // Only what was queued before this frame began; later activations wait a frame.
    std::vector<PendingFirst> due;
    std::vector<PendingFirst> later;
    for (auto& p : pendingFirst_) (p.queuedFrame < frame_ ? due : later).push_back(p);
    pendingFirst_ = std::move(later);
    for (auto& p : due) {
        Component* c = p.c;
        if (!c->firstFramePending_) continue;   // destroyed or already run
        if (DestroyQueued(*c->object_)) {
            // Gone at the end of this frame before it ever ran (a duplicate removing itself on
            // creation): no first frame, so no every-frame hooks either.
            c->firstFramePending_ = false;
            continue;
        }
        if (c->destroyRequested_ || !c->enabled_ || !c->object_->activeInHierarchy_) {
            // Not running now: it gets its first frame when it is enabled again.
            c->firstFramePending_ = false;
            continue;
        }
        c->firstFramePending_ = false;
        c->firstFrameDone_ = true;
        ++firstFramesRun_;
        if (c->type_->hooks & kHookFirstFrame) Guard(c, "OnFirstFrame", [c] { c->OnFirstFrame(); });
    }
}

// ---------------------------------------------------------------- lifecycle

void World::ComponentAttached(Component& c) {
    SceneObject::NoteChange();
    uint32_t h = c.type_->hooks;
    if (h & kHookFrame) frameList_.push_back(&c);
    if (h & kHookAfterFrame) afterFrameList_.push_back(&c);
    if (h & kHookPhysicsStep) physicsList_.push_back(&c);
    if (h & kHookGui) guiList_.push_back(&c);
    if (!c.object_->building_ && c.object_->activeInHierarchy_) ActivateComponent(c);
}

void World::QueueFirstFrame(Component& c) {
    if (c.firstFrameDone_ || c.firstFramePending_) return;
    c.firstFramePending_ = true;
    pendingFirst_.push_back({&c, frame_});
}

void World::ActivateComponent(Component& c) {
    SceneObject& o = *c.object_;
    if (!c.created_) {
        c.created_ = true;
        if (c.type_->hooks & kHookCreate) Guard(&c, "OnCreate", [&c] { c.OnCreate(); });
    }
    if (c.enabled_ && o.activeInHierarchy_ && !c.enableDelivered_ && !c.destroyRequested_) {
        c.enableDelivered_ = true;
        if (c.type_->hooks & kHookEnable) Guard(&c, "OnEnable", [&c] { c.OnEnable(); });
        if (c.enabled_ && o.activeInHierarchy_) QueueFirstFrame(c);
    }
}

void World::DeactivateComponent(Component& c) {
    if (!c.enableDelivered_) return;
    c.enableDelivered_ = false;
    if (c.type_->hooks & kHookDisable) Guard(&c, "OnDisable", [&c] { c.OnDisable(); });
}

void World::Propagate(SceneObject& o, bool parentActive) {
    bool now = parentActive && o.activeSelf_ && !o.destroyRequested_;
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    SceneObject::NoteChange();
    // Snapshots: hooks may add components or children; those are handled by their own attach. They
    // sit on the world's two stacks, read by index (a nested propagation pushes above them, and the
    // stacks may move), and are popped on the way out: a scene's build propagates thousands of
    // objects, which would otherwise each allocate two lists.
    struct Frame {
        World& w;
        size_t comps, kids;
        ~Frame() { w.propagateComps_.resize(comps), w.propagateKids_.resize(kids); }
    } frame{*this, propagateComps_.size(), propagateKids_.size()};
    for (auto& c : o.components_) propagateComps_.push_back(c.get());
    propagateKids_.insert(propagateKids_.end(), o.children_.begin(), o.children_.end());
    const size_t compsEnd = propagateComps_.size(), kidsEnd = propagateKids_.size();
    if (now) {
        o.everActive_ = true;
        for (size_t i = frame.comps; i < compsEnd; ++i) {
            if (!o.activeInHierarchy_) return;   // a hook deactivated it again
            ActivateComponent(*propagateComps_[i]);
        }
        for (size_t i = frame.kids; i < kidsEnd; ++i)
            if (SceneObject* k = propagateKids_[i]; k->parent_ == &o && o.activeInHierarchy_) Propagate(*k, true);
    } else {
        StopRoutinesBelow(o);
        for (size_t i = frame.comps; i < compsEnd; ++i) {
            if (o.activeInHierarchy_) return;
            DeactivateComponent(*propagateComps_[i]);
        }
        for (size_t i = frame.kids; i < kidsEnd; ++i)
            if (SceneObject* k = propagateKids_[i]; k->parent_ == &o && !o.activeInHierarchy_) Propagate(*k, false);
    }
}

SceneObject& World::CreateObject(const std::string& name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, name));
    SceneObject& o = *objects_.back();
    o.sceneIndex_ = sceneIndex_;
    o.parent_ = parent;
    if (parent) parent->children_.push_back(&o);
    else roots_.push_back(&o);
    if (buildDepth_ > 0) o.building_ = true;
    else Propagate(o, parent ? parent->activeInHierarchy_ : true);
    return o;
}

World::BuildScope::BuildScope(World& w) : world_(w), firstNew_(w.objects_.size()) { ++w.buildDepth_; }

World::BuildScope::~BuildScope() {
    if (--world_.buildDepth_ > 0) return;   // the outermost scope activates everything at once
    // What this scope made carries its number, so that a parent made by it is known without a
    // sorted copy of thousands of objects; a scope closing inside a hook below gets its own number.
    // The list itself keeps its storage between scopes, taken out while in use.
    const uint64_t mark = ++world_.buildScopesClosed_;
    std::vector<SceneObject*> made = std::move(world_.madeStorage_);
    made.clear();
    for (size_t i = firstNew_; i < world_.objects_.size(); ++i) {
        SceneObject* o = world_.objects_[i].get();
        o->building_ = false;
        o->buildMark_ = mark;
        made.push_back(o);
    }
    // Parents first: a propagation from a top object covers its subtree.
    for (SceneObject* o : made) {
        bool topOfBuild = !o->parent_ || o->parent_->buildMark_ != mark;
        if (topOfBuild && !o->destroyRequested_) world_.Propagate(*o, o->parent_ ? o->parent_->activeInHierarchy_ : true);
    }
    made.clear();
    world_.madeStorage_ = std::move(made);
}

void World::KeepAcrossLoads(SceneObject& object) {
    // Only whole trees survive a load, so a child is lifted to the root first.
    if (object.parent_) object.SetParent(nullptr, true);
    object.kept_ = true;
}

// ---------------------------------------------------------------- routines

uint64_t World::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    if (!owner.object_->activeInHierarchy_ || owner.destroyRequested_) {
        ReportError(&owner, "StartRoutine", "routine " + Routine::NameOf(h.promise().function) +
                                                " not started: the object is not active");
        h.destroy();
        return 0;
    }
    uint64_t id = nextRoutineId_++;
    routines_.push_back(RoutineEntry{RefBase(&owner), h, id, true, false});
    size_t index = routines_.size() - 1;
    h.resume();   // up to the first wait, right now
    RoutineEntry& r = routines_[index];
    r.running = false;
    if (h.done() || !r.handle) {
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& e) {
                ReportError(&owner, "routine " + Routine::NameOf(h.promise().function), e.what());
            } catch (...) {
                ReportError(&owner, "routine " + Routine::NameOf(h.promise().function), "unknown error");
            }
        }
        if (r.handle) r.handle.destroy();
        r.handle = {};
        r.finished = true;
    } else if (r.finished) {   // stopped from inside its own first step
        r.handle.destroy();
        r.handle = {};
    }
    return id;
}

void World::StopRoutine(uint64_t id) {
    for (auto& r : routines_)
        if (r.id == id && !r.finished) {
            r.finished = true;
            if (!r.running && r.handle) {
                r.handle.destroy();
                r.handle = {};
            }
        }
}

void World::StopRoutines(const Component& owner) {
    RefBase key(&owner);
    for (auto& r : routines_)
        if (r.owner == key && !r.finished) StopRoutine(r.id);
}

void World::StopRoutinesBelow(const SceneObject& o) {
    for (auto& r : routines_) {
        if (r.finished) continue;
        auto* c = static_cast<Component*>(r.owner.Resolve());
        if (!c) continue;
        for (const SceneObject* p = c->object_; p; p = p->parent_)
            if (p == &o) {
                StopRoutine(r.id);
                break;
            }
    }
}

void World::RunRoutines() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        if (routines_[i].finished) continue;
        auto* owner = static_cast<Component*>(routines_[i].owner.Resolve());
        if (!owner || !owner->object_->activeInHierarchy_) {
            StopRoutine(routines_[i].id);
            continue;
        }
        Routine::Handle h = routines_[i].handle;
        auto& p = h.promise();
        if (frame_ <= p.suspendedFrame) continue;
        bool ready = false;
        switch (p.wait) {
            case WaitKind::None:
            case WaitKind::Frame: ready = true; break;
            case WaitKind::ScaledTime: ready = Reached(time_, p.until); break;
            case WaitKind::UnscaledTime: ready = Reached(unscaledTime_, p.until); break;
            case WaitKind::Until:
                try {
                    ready = p.condition();
                } catch (const std::exception& e) {
                    p.error = std::current_exception();
                    ready = true;
                }
                break;
        }
        if (!ready) continue;
        if (!p.error) {
            routines_[i].running = true;
            h.resume();
            routines_[i].running = false;
        }
        RoutineEntry& r = routines_[i];   // the vector may have grown inside the step
        if (h.done() || p.error) {
            if (p.error) {
                try {
                    std::rethrow_exception(p.error);
                } catch (const std::exception& e) {
                    ReportError(owner, "routine " + Routine::NameOf(p.function), e.what());
                } catch (...) {
                    ReportError(owner, "routine " + Routine::NameOf(p.function), "unknown error");
                }
            }
            r.finished = true;
        }
        if (r.finished && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    }
    std::erase_if(routines_, [](const RoutineEntry& r) { return r.finished && !r.handle; });
}

// ---------------------------------------------------------------- scheduled calls

void World::Schedule(Component& owner, const std::string& method, double delay, double rate) {
    if (!owner.type_->FindMethod(method)) {
        ReportError(&owner, "Invoke", "no callable method named " + method);
        return;
    }
    scheduled_.push_back(ScheduledCall{RefBase(&owner), method, time_ + std::max(0.0, delay), rate, frame_, false});
}

void World::CancelScheduled(const Component& owner, const std::string* method) {
    RefBase key(&owner);
    for (auto& s : scheduled_)
        if (s.owner == key && (!method || s.method == *method)) s.cancelled = true;
}

bool World::IsScheduled(const Component& owner, const std::string& method) const {
    RefBase key(&owner);
    for (auto& s : scheduled_)
        if (s.owner == key && !s.cancelled && s.method == method) return true;
    return false;
}

void World::RunScheduled() {
    if (timeScale_ <= 0) return;   // scheduled calls never fire while the game is frozen
    const size_t n = scheduled_.size();
    for (size_t i = 0; i < n; ++i) {
        if (scheduled_[i].cancelled || frame_ <= scheduled_[i].queuedFrame || !Reached(time_, scheduled_[i].due)) continue;
        auto* owner = static_cast<Component*>(scheduled_[i].owner.Resolve());
        if (!owner || owner->destroyRequested_) {
            scheduled_[i].cancelled = true;
            continue;
        }
        std::string method = scheduled_[i].method;
        if (scheduled_[i].rate > 0) scheduled_[i].due += scheduled_[i].rate;
        else scheduled_[i].cancelled = true;
        const MethodInfo* m = owner->type_->FindMethod(method);
        Guard(owner, method.c_str(), [&] { m->invoke(*owner, {}); });
    }
    std::erase_if(scheduled_, [](const ScheduledCall& s) { return s.cancelled; });
}

// ---------------------------------------------------------------- destruction

void World::Destroy(SceneObject& object, double delay) {
    RefBase key(&object);
    for (auto& p : pendingDestroy_)
        if (p.object == key) return;   // the first request decides
    if (object.destroyRequested_) return;
    double due = delay > 0 ? time_ + delay : -INFINITY;
    if (delay <= 0) object.destroyQueued_ = true;
    pendingDestroy_.push_back(PendingDestroy{key, due});
}

void World::Destroy(Component& component) {
    if (component.destroyRequested_) return;
    pendingComponentDestroy_.push_back(&component);
    component.destroyRequested_ = true;
}

void World::RunDestruction() {
    // Hooks of destroyed objects may destroy more; keep going until nothing is left for this frame.
    for (int round = 0; round < 16; ++round) {
        // Handles, not pointers: destroying a parent frees a child that may also be on the list.
        std::vector<RefBase> now;
        for (auto& p : pendingDestroy_)
            if (p.object.Resolve() && Reached(time_, p.due)) now.push_back(p.object);
        std::erase_if(pendingDestroy_, [&](const PendingDestroy& p) {
            auto* o = static_cast<SceneObject*>(p.object.Resolve());
            return !o || Reached(time_, p.due);
        });
        std::vector<Component*> comps = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        if (now.empty() && comps.empty()) break;
        for (Component* c : comps) {
            if (c->enableDelivered_) DeactivateComponent(*c);
            StopRoutines(*c);
            CancelScheduled(*c, nullptr);
            if (c->created_ && (c->type_->hooks & kHookDestroy)) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
            auto drop = [c](std::vector<Component*>& l) { std::erase(l, c); };
            drop(frameList_), drop(afterFrameList_), drop(physicsList_), drop(guiList_);
            std::erase_if(pendingFirst_, [c](const PendingFirst& p) { return p.c == c; });
            auto& owned = c->object_->components_;
            std::erase_if(owned, [c](const std::unique_ptr<Component>& u) { return u.get() == c; });
            // Before any later hook runs: what is kept while the epoch stands (the physics' list of
            // colliders it looks at) may point at the freed component.
            SceneObject::NoteChange();
        }
        DestroyNow(now);
    }
}

void World::DestroyNow(const std::vector<RefBase>& roots) {
    // The whole batch (a scene being unloaded, or this frame's destroys) gets its disable hooks,
    // then its destroy hooks, and only then is anything freed: a hook may still reach any object
    // of the batch, as it could while the scene was running. Objects of the batch carry a mark, so
    // a scene's thousands of objects and components need no set to look them up in.
    std::vector<SceneObject*> tree, tops, stack;
    for (const RefBase& r : roots)
        if (auto* o = static_cast<SceneObject*>(r.Resolve()); o && !o->inDestroyBatch_) {
            tops.push_back(o);
            // Depth first, parents before their children, each child list in order.
            stack.push_back(o);
            while (!stack.empty()) {
                SceneObject* at = stack.back();
                stack.pop_back();
                if (at->inDestroyBatch_) continue;
                at->inDestroyBatch_ = true;
                tree.push_back(at);
                for (auto k = at->children_.rbegin(); k != at->children_.rend(); ++k) stack.push_back(*k);
            }
        }
    SceneObject::NoteChange();
    for (SceneObject* o : tree) {
        bool wasActive = o->activeInHierarchy_;
        o->destroyRequested_ = true;
        o->activeInHierarchy_ = false;
        if (wasActive) StopRoutinesBelow(*o);
        for (auto& c : o->components_) {
            c->destroyRequested_ = true;
            if (wasActive) DeactivateComponent(*c);
        }
    }
    for (SceneObject* o : tree)
        if (o->everActive_)
            for (auto& c : o->components_)
                if (c->created_ && (c->type_->hooks & kHookDestroy)) Guard(c.get(), "OnDestroy", [&c] { c->OnDestroy(); });
    for (SceneObject* o : tree)
        for (auto& s : systems_) s->BeforeObjectDestroyed(*o);

    // A component goes with the batch when its object does (its object's list, as it stands now).
    auto dead = [](const Component* c) { return c && c->object_->inDestroyBatch_; };
    auto drop = [&](std::vector<Component*>& l) { std::erase_if(l, dead); };
    drop(frameList_), drop(afterFrameList_), drop(physicsList_), drop(guiList_);
    std::erase_if(pendingFirst_, [&](const PendingFirst& p) { return dead(p.c); });
    for (auto& r : routines_)
        if (!r.finished && dead(static_cast<Component*>(r.owner.Resolve()))) StopRoutine(r.id);

    // A top whose parent is in the batch too goes with that parent.
    for (SceneObject* top : tops) {
        if (top->parent_ && top->parent_->inDestroyBatch_) continue;
        if (top->parent_) top->parent_->RemoveChild(top);
        else std::erase(roots_, top);
    }
    std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& u) {
        if (!u->inDestroyBatch_) return false;
        u->components_.clear();   // components go before their object: their destructors may read it
        return true;
    });
}

// ---------------------------------------------------------------- copies and templates

SceneObject* World::Instantiate(const std::string& templateName, SceneObject* parent) {
    if (!source_) throw std::runtime_error("no content to make template " + templateName + " from");
    return source_->Instantiate(*this, templateName, parent);
}

void World::DoSceneLoad(int index) {
    // A broken scene file is refused before anything is torn down: the game stays where it is.
    if (auto problems = source_->Problems(*this, index); !problems.empty()) {
        for (auto& p : problems) Error(p);
        Error("scene " + std::to_string(index) + " was not loaded");
        return;
    }
    // The old scene goes first, with its disable and destroy hooks; kept objects stay.
    for (SceneObject* root : std::vector<SceneObject*>(roots_))
        if (!root->kept_) Destroy(*root);
    // The old scene goes now whatever its delays; a kept object's own delayed destroy still waits.
    for (auto& p : pendingDestroy_)
        if (auto* o = static_cast<SceneObject*>(p.object.Resolve()); o && !o->Root().kept_) p.due = -INFINITY;
    RunDestruction();
    pendingFirst_.erase(std::remove_if(pendingFirst_.begin(), pendingFirst_.end(),
                                       [](const PendingFirst& p) { return !p.c->firstFramePending_; }),
                        pendingFirst_.end());
    sceneIndex_ = index;
    {
        BuildScope scope(*this);
        source_->Build(*this, index);
    }
    for (auto& s : systems_) s->AfterSceneLoaded();
}

}  // namespace bd
