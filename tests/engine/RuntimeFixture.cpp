/*
 * Gives the runtime tests a journal of hook calls and a world to drive. Each recorder hook appends
 * a line to one shared list, then runs the actions due for it. Load and Tick empty that list, run
 * the world and return what was written meanwhile. A new harness clears the list, which outlives
 * it.
 */
#include "tests/engine/RuntimeFixture.h"

#include <utility>

namespace bd::test {

Lines& Journal() {
    static Lines lines;
    return lines;
}

void Rec::At(int64_t frame, const std::string& hook, std::function<void(Rec&)> fn) {
    actions_.push_back({frame, hook, std::move(fn)});
}

void Rec::Hook(const std::string& hook) {
    Journal().push_back(Label() + "." + hook);
    const int64_t now = GetWorld().Frame();
    // Take the due actions out first: an action may attach new ones.
    std::vector<Action> due;
    for (auto it = actions_.begin(); it != actions_.end();) {
        if (it->hook == hook && (it->frame == kAnyFrame || it->frame == now)) {
            due.push_back(std::move(*it));
            it = actions_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& a : due) a.fn(*this);
}

Routine Rec::Every(std::string what) {
    for (;;) {
        Hook(what);
        co_await NextFrame();
    }
}


Harness::Harness() {
    Journal().clear();
    world.SetSceneSource(scenes);
}

void Harness::AddScene(std::string name, std::function<void(World&)> build) {
    scenes->scenes.push_back({std::move(name), std::move(build)});
}

Lines Harness::Load(std::function<void(World&)> build) {
    AddScene("Main", std::move(build));
    Drain();
    // AddScene has just appended the scene, so the last index is its own even if other scenes were
    // added before.
    world.LoadSceneNow(static_cast<int>(scenes->scenes.size()) - 1);
    return Drain();
}

Lines Harness::Tick(double dt) {
    // Drops the lines written between frames; a test that wants them must call Drain before Tick.
    Drain();
    world.Tick(dt);
    return Drain();
}

Lines Harness::Drain() { return std::exchange(Journal(), {}); }

Rec& Harness::MakeRec(World& w, const std::string& name, SceneObject* parent) {
    return w.CreateObject(name, parent).AddComponent<Rec>();
}

Lines Only(const Lines& lines, const std::string& prefix) {
    Lines out;
    // Searching backwards from position 0 can only match at the start, so "lid." keeps
    // "lid.OnFrame" but not "Solid.OnFrame".
    for (auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

}  // namespace bd::test

namespace bd {
using test::FullRec;
using test::Rec;
using test::StepRec;
REGISTER_COMPONENT(Rec, BD_FIELDS(label, count, text, target, peer, targets), BD_METHODS(Poke));
REGISTER_COMPONENT(FullRec, BD_FIELDS(label, count), BD_METHODS(Poke));
REGISTER_COMPONENT(StepRec, BD_FIELDS(label, count), BD_METHODS(Poke));
}  // namespace bd
