/*
 * Grants cash when the stored day differs from today's number, and refreshes the button from that
 * same test every frame.
 */
#include "frontend/DailyGift.h"

#include "platform/clock/Clock.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

int DailyGift::Today() {
    LocalDateTime now = DeviceClock::Now();
    return now.year * 10000 + now.month * 100 + now.day;
}

// The default 0 matches no real day, so a player without a stored gift can claim.
bool DailyGift::ClaimedToday() const { return GetWorld().Settings().GetInt("GiftDay", 0) == Today(); }

void DailyGift::OnFrame() { button->interactable = !ClaimedToday(); }

void DailyGift::Claim() {
    // Checked again here because Claim can be called without the button.
    if (ClaimedToday()) return;
    GetWorld().Settings().SetInt("GiftDay", Today());
    screen->AddCash(amount);
    button->interactable = false;
}

REGISTER_SCRIPT(DailyGift, BD_FIELDS(screen, button, amount), BD_METHODS(Claim));

}  // namespace bd
