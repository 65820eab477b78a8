/*
 * Enabled handlers queue in one list shared by all worlds. When Escape goes down, the newest
 * handler of that world clicks its button or loads its scene. The handled frame and world are
 * recorded, which Holds also reads.
 */
#include "frontend/BackKey.h"

#include <algorithm>
#include <vector>

#include "platform/engine/World.h"

namespace bd {

namespace {
std::vector<Ref<BackKey>> enabledOrder;   // oldest first; a disabled or destroyed one leaves it
int64_t handledFrame = -1;                // the frame whose key press was already handled
const World* handledWorld = nullptr;

void Forget(const BackKey* k) {
    enabledOrder.erase(std::remove_if(enabledOrder.begin(), enabledOrder.end(),
                                      [k](const Ref<BackKey>& r) { return !r || r.Get() == k; }),
                       enabledOrder.end());
}
}  // namespace

void BackKey::OnEnable() {
    // Removing first keeps one entry per handler and moves it to the newest place.
    Forget(this);
    enabledOrder.push_back(this);
}

void BackKey::OnDisable() { Forget(this); }

BackKey* BackKey::Top(const World& world) {
    for (auto it = enabledOrder.rbegin(); it != enabledOrder.rend(); ++it)
        if (BackKey* k = it->Get(); k && &k->GetWorld() == &world) return k;
    return nullptr;
}

bool BackKey::Holds(const World& world) {
    return Top(world) != nullptr || (handledWorld == &world && handledFrame == world.Frame());
}

void BackKey::OnFrame() {
    World& w = GetWorld();
    if (!w.GetInput().GetKeyDown(Key::Escape) || Top(w) != this) return;
    if (handledFrame == w.Frame() && handledWorld == &w) return;
    // Recorded before acting: the click may disable this handler and make another the top, whose
    // OnFrame could still run this frame.
    handledFrame = w.Frame();
    handledWorld = &w;
    if (button) {
        // A button that cannot be pressed still uses up the press; the scene is not tried instead.
        if (CanPress(*button)) button->Click();
    } else if (!scene.empty()) {
        w.LoadScene(scene);
    }
}

REGISTER_SCRIPT(BackKey, BD_FIELDS(button, scene), BD_METHODS());

}  // namespace bd
