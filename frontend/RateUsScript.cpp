/*
 * Shows a rating dialogue, either on every third creation of a main-menu instance or when the
 * shared event is raised. Enabled instances subscribe to that event and leave it when disabled.
 * Both routes end in showDialogue, which stays silent once "RateStatus" is set.
 */
#include "frontend/RateUsScript.h"

#include <algorithm>
#include <cstdint>

#include "frontend/SoundManager.h"
#include "frontend/StoreLinks.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

RateEvent RateUsScript::ShowRateDailogue;

void RateEvent::Subscribe(const RefBase& key, rate step) {
    // Entries whose key object is gone are dropped here, so they do not pile up.
    std::erase_if(subscribers_, [](const auto& s) { return !s.first; });
    subscribers_.emplace_back(key, std::move(step));
}

size_t RateEvent::Count() const {
    return static_cast<size_t>(std::count_if(subscribers_.begin(), subscribers_.end(), [](const auto& s) { return bool(s.first); }));
}

void RateEvent::Unsubscribe(const RefBase& key) {
    // Like removing one delegate: only the latest subscription of that key goes.
    for (auto it = subscribers_.rbegin(); it != subscribers_.rend(); ++it) {
        if (it->first == key) {
            // A reverse iterator's base is one element further on: for a match at index 1,
            // it.base() is index 2 and next(it).base() is index 1, the one to erase.
            subscribers_.erase(std::next(it).base());
            return;
        }
    }
}

void RateEvent::Raise() const {
    // Steps run from a copy, so they may subscribe or unsubscribe without breaking the loop; one
    // removed meanwhile still runs if its key is alive.
    auto snapshot = subscribers_;
    for (auto& [key, step] : snapshot)
        if (key) step();
}

void RateUsScript::OnCreate() {
    HideDialogue();
    if (!isMainMenu) return;
    // Computed in 64 bits: a huge stored count wraps instead of overflowing.
    count = static_cast<int>(static_cast<int64_t>(GetWorld().Settings().GetInt("RateCount", 0)) + 1);
    // A stored 2 becomes 3 and shows the dialogue after one second; 4 and 5 do not.
    if (count % 3 == 0) StartRoutine(showrateDialogue(1));
    GetWorld().Settings().SetInt("RateCount", count);
}

void RateUsScript::OnEnable() {
    // Raise tests the key before the step, and both refer to this object, so self is alive when
    // called.
    ShowRateDailogue.Subscribe(RefBase(this), [self = Ref<RateUsScript>(this)] { self->showDialogue(); });
}

void RateUsScript::OnDisable() { ShowRateDailogue.Unsubscribe(RefBase(this)); }

void RateUsScript::RateNow() {
    SoundManager::PlaySound(NameOfSounds::Button);
    // Stored before the store opens: the player may come back without rating.
    GetWorld().Settings().SetInt("RateStatus", 1);
    GetWorld().GetDevice().OpenUrl(AppPageUrl(AppSetting("rateAppBundleId"), true));
    HideDialogue();
}

void RateUsScript::RateLater() {
    HideDialogue();
    SoundManager::PlaySound(NameOfSounds::Button);
}

void RateUsScript::RateNever() {
    // The same mark as RateNow, so neither choice is asked again; RateLater leaves it unset.
    GetWorld().Settings().SetInt("RateStatus", 1);
    SoundManager::PlaySound(NameOfSounds::Button);
    HideDialogue();
}

void RateUsScript::HideDialogue() { rateDialogue->SetActive(false); }

void RateUsScript::showDialogue() {
    if (GetWorld().Settings().GetInt("RateStatus", 0) == 0) rateDialogue->SetActive(true);
}

Routine RateUsScript::showrateDialogue(float delay) {
    co_await Wait(delay);
    showDialogue();
}

REGISTER_SCRIPT(RateUsScript, BD_FIELDS(rateDialogue, isMainMenu), BD_METHODS(RateNow, RateLater, RateNever));

}  // namespace bd
