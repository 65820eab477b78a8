#include "app/autoplay/Bot.h"

#include <cmath>
#include <string>
#include <vector>

#include "ads/CrossPromo.h"
#include "avatar/CheckpointCube.h"
#include "avatar/EnemyAI.h"
#include "avatar/Intertact_time.h"
#include "level/Manager.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace bd::autoplay {

// What a player sees: the button can be pressed and nothing above it is faded out.
bool Visible(const Button& b) {
    if (!CanPress(b)) return false;
    for (const SceneObject* o = &b.Object(); o; o = o->Parent())
        for (const CanvasGroup* g : o->GetComponents<CanvasGroup>())
            if (g->Enabled() && g->alpha <= 0.01f) return false;
    return true;
}

// A button's purpose, as its label tells a player: the operation its click runs.
bool Runs(const Button& b, const std::string& method, int* argument) {
    for (const Call& c : b.onClick) {
        if (c.method != method) continue;
        if (argument) {
            if (!c.argument.IsNumber()) continue;
            *argument = static_cast<int>(c.argument.AsNumber());
        }
        return true;
    }
    return false;
}

Button* ButtonOn(const Ref<SceneObject>& object) {
    SceneObject* o = object.Get();
    if (!o) return nullptr;
    if (Button* b = o->GetComponent<Button>()) return b;
    return o->GetComponentInChildren<Button>();
}

bool Below(const SceneObject& o, const SceneObject* root) {
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (p == root) return true;
    return false;
}

// The close button of a cross-promotion interstitial that is showing, or nullptr. The interstitial
// lives under the ad facade for the whole run; it is looked up again after each scene change.
Button* Bot::PromoClose() {
    if (promoScene_ != w_.SceneIndex() || now_ >= promoLookAt_) {
        promoScene_ = w_.SceneIndex();
        promoLookAt_ = now_ + 5;
        promos_.clear();
        for (CrossPromo* p : w_.FindObjectsOfType<CrossPromo>()) promos_.push_back(p);
    }
    // The close buttons under each promotion, in the order they are looked at, found again only when
    // the promotions or the scene changed; whether one shows is asked each time.
    if (promoClosesEpoch_ != SceneObject::ChangeEpoch() || promoCloses_.size() != promos_.size() || promoClosesFor_ != promoLookAt_) {
        promoClosesEpoch_ = SceneObject::ChangeEpoch();
        promoClosesFor_ = promoLookAt_;
        promoCloses_.assign(promos_.size(), {});
        for (size_t i = 0; i < promos_.size(); ++i) {
            CrossPromo* p = promos_[i].Get();
            if (!p) continue;
            std::vector<const SceneObject*> open{&p->Object()};
            while (!open.empty()) {
                const SceneObject* o = open.back();
                open.pop_back();
                if (Button* b = o->GetComponent<Button>(); b && Runs(*b, "closePromoGame")) promoCloses_[i].push_back(b);
                open.insert(open.end(), o->Children().begin(), o->Children().end());
            }
        }
    }
    for (size_t i = 0; i < promos_.size(); ++i) {
        CrossPromo* p = promos_[i].Get();
        if (!p || !p->Object().ActiveInHierarchy()) continue;
        for (const Ref<Button>& r : promoCloses_[i])
            if (Button* b = r.Get(); b && Visible(*b)) return b;
    }
    return nullptr;
}

std::vector<Button*> Bot::Shown() const {
    std::vector<Button*> out;
    for (Button* b : w_.FindObjectsOfType<Button>())
        if (Visible(*b)) out.push_back(b);
    return out;
}

Button* Bot::ShownRunning(const std::vector<Button*>& shown, const std::string& method, const SceneObject* under) const {
    for (Button* b : shown)
        if (Runs(*b, method) && (!under || Below(b->Object(), under))) return b;
    return nullptr;
}

// The scene's markers, box places and family members, lit or not: looked up once per level, so
// that looking for what is lit costs a glance at a few objects.
void Bot::FindParts() {
    partsFound_ = true;
    markers_.clear();
    boxPlaces_.clear();
    family_.clear();
    std::vector<const SceneObject*> open(w_.Roots().begin(), w_.Roots().end());
    while (!open.empty()) {
        const SceneObject* o = open.back();
        open.pop_back();
        for (auto* c : o->GetComponents<CheckpointCube>()) markers_.push_back(c);
        for (auto* z : o->GetComponents<Intertact_time>()) boxPlaces_.push_back(z);
        for (auto* e : o->GetComponents<EnemyAI>()) family_.push_back(e);
        open.insert(open.end(), o->Children().begin(), o->Children().end());
    }
}

bool Bot::AtTarget(Manager& m, const SceneObject& body) const {
    if (aim_ == Aim::Marker) return m.CurrentTrigger.Get() == target_.Get();
    // A box place: its button is up and she stands inside it.
    auto* zone = target_->GetComponent<Intertact_time>();
    Button* b = zone ? ButtonOn(zone->btn) : nullptr;
    if (!b || !Visible(*b)) return false;
    BoxCollider* box = target_->GetComponent<BoxCollider>();
    if (!box) return true;
    Bounds bounds = box->GetBounds();
    Vec3 p = body.Position();
    return std::fabs(p.x - bounds.center.x) <= bounds.extents.x + 0.1f &&
           std::fabs(p.z - bounds.center.z) <= bounds.extents.z + 0.1f;
}

}  // namespace bd::autoplay
