#pragma once
// The selection screens' gift: `amount` cash through the screen's AddCash once per calendar day of
// the device clock. The day of the last gift is stored ("GiftDay", as yyyymmdd), so a player earns
// it by coming back, and prices keep their meaning. The button cannot be pressed again that day.
#include "frontend/truckSelection.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class DailyGift : public Script {
public:
    Ref<truckSelection> screen;
    Ref<Button> button;
    int amount = 500;

    void OnFrame() override;   // the day may turn while the screen is open
    void Claim();

    static int Today();        // yyyymmdd of the device clock

private:
    bool ClaimedToday() const;
};

}  // namespace bd
