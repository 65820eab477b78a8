#pragma once
// The rate-us dialog. The main menu's copy counts visits in "RateCount" and opens itself one second
// into every third visit, until the player chose rate now or never ("RateStatus" = 1).
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace bd {

// The delegate type of the class-wide show request.
using rate = std::function<void()>;

// A class-wide event. Subscribers are keyed by their component's handle so that each removes only
// its own step; a subscriber whose component is gone without unsubscribing (its world was torn
// down) is skipped and dropped. Raising calls a snapshot of the list: a subscriber may unsubscribe
// (or be destroyed) from inside its step. Main thread only.
class RateEvent {
public:
    void Subscribe(const RefBase& key, rate step);
    void Unsubscribe(const RefBase& key);
    void Raise() const;
    size_t Count() const;   // live subscribers

private:
    std::vector<std::pair<RefBase, rate>> subscribers_;
};

class RateUsScript : public Script {
public:
    Ref<SceneObject> rateDialogue;
    bool isMainMenu = false;   // only the main menu's copy counts visits and opens by itself

    // Raising it asks every enabled dialog to show itself (still only while "RateStatus" is 0).
    static RateEvent ShowRateDailogue;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void RateNow();
    void RateLater();
    void RateNever();

private:
    void HideDialogue();
    void showDialogue();
    Routine showrateDialogue(float delay);
    int count = 0;   // this visit's number
};

}  // namespace bd
