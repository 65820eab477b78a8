#pragma once
// The character and bike selection screen: browse a row of items, see four stat bars, buy locked
// items with cash and pick one. `IsPlayerSelection` tells the two screens apart; it chooses the
// unlock keys' prefix ("Player" + n or "Bike" + n, n from 1) and where picking leads.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Image.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Text.h"

namespace bd {

class truckSelection : public Script {
public:
    std::vector<Ref<SceneObject>> trucks;   // one display per item; only the shown one is active
    int selectedTruck = 0;                  // 0-based position of the item shown
    Ref<Image> speedBar, brakeBar, AccelerationBar, stabilityBar;
    std::vector<float> speed, brake, acceleration, stability;   // fill amounts, one per item
    Ref<SceneObject> unlockbutton;
    Ref<SceneObject> Loading;
    Ref<Text> CashText;
    Ref<Text> StoreCash;
    Ref<SceneObject> addedCashDialogue;
    Ref<SceneObject> BuyDialogue;
    Ref<SceneObject> BuyButton;
    Ref<SceneObject> PlayButton;
    Ref<SceneObject> BuyCashDialogue;
    Ref<Text> CostText;
    std::vector<int> cost;
    // true while the item is locked; recomputed from the stored keys and sized to at least `trucks`.
    // Not a scene field: there is nothing for a scene to set.
    std::vector<bool> lockStatus;
    bool IsPlayerSelection = false;

    static constexpr int kUnlockAllPrice = 10000;
    static constexpr int kVideoReward = 200;

    void OnFirstFrame() override;
    void OnFrame() override;

    void LeftButtonClicked();
    void RightButtonClicked();
    void BuyButtonClicked();
    void NoButtonClicked();
    void WatchVideoClicked();   // only the click sound: the video is shown by another component
    void OnWatchVideoSuccessfulFunction();
    void AddCash(int cash);
    void UnlockAllbutton();
    void SelectButtonClicked();
    void Back();
    void Back2();
    void SetStates(int i);
    // Read-only, for tools: one digit per item, 1 while it is locked ("0111").
    std::string lockFlags() const;

private:
    std::string Prefix() const { return IsPlayerSelection ? "Player" : "Bike"; }
    void checkLockStatus();
    void showSelectedTruck(int index);
    void UpdateCashBar();
    void showBuyDialogue();
    void hideBuyDialogue();
    Routine showAd(float delay);
    bool unlockallclicked = false;   // unlock-all bought during this visit
};

}  // namespace bd
