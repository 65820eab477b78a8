/*
 * Lets the player browse items, buy them with cash and carry the chosen one into the next scene.
 * Ownership and cash live in the settings store, while lockStatus is a working copy of the
 * ownership keys, read at the start and again after a single purchase. Each move changes
 * selectedTruck first and then calls showSelectedTruck, which switches the displays, the buy or
 * play controls and the stat bars together. Buying all items only sets a flag, and the frame step
 * then writes the keys.
 */
#include "frontend/truckSelection.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "frontend/SoundManager.h"
#include "level/GameConstant.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

namespace {

// Cash arithmetic saturates: a huge gift or a negative price in the scene cannot wrap the balance.
int CashSum(int64_t value) {
    // The sum arrives in 64 bits, so it is still exact when clamped: 2147483600 + 200 gives
    // 2147483647, not a negative balance.
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string Money(int amount) { return std::to_string(amount) + "$"; }

}  // namespace

// The lock states come first because showSelectedTruck looks the item up in lockStatus, which is
// empty until checkLockStatus has sized it.
void truckSelection::OnFirstFrame() {
    checkLockStatus();
    showSelectedTruck(selectedTruck);
    UpdateCashBar();
    SoundManager::PlaySound(NameOfSounds::MainMenu);
}

void truckSelection::OnFrame() {
    if (GetWorld().GetInput().GetKeyDown(Key::Escape)) {
        GetWorld().Log("Escape button pressed and game is quit ");
        GetWorld().LoadScene("LevelSelection");
    }
    if (unlockallclicked) {
        // Every frame while the screen is open; lockStatus keeps this visit's values.
        for (size_t n = 1; n <= trucks.size(); ++n) GetWorld().Settings().SetInt(Prefix() + std::to_string(n), 1);
        // Browsing still goes by lockStatus and can bring the buy controls back, so they are
        // hidden again on each frame.
        hideBuyDialogue();
        unlockbutton->SetActive(false);
    }
}

void truckSelection::checkLockStatus() {
    SettingsStore& store = GetWorld().Settings();
    store.SetInt(Prefix() + "1", 1);   // the first item is always free
    // Grows the list but never shrinks it, so each truck has an entry and the loop below covers
    // any extra ones too.
    if (lockStatus.size() < trucks.size()) lockStatus.resize(trucks.size());
    // Keys count from 1 and positions from 0, so position 0 reads "Bike1" or "Player1". A missing
    // key reads as 0, which means locked.
    for (size_t p = 0; p < lockStatus.size(); ++p) lockStatus[p] = store.GetInt(Prefix() + std::to_string(p + 1), 0) != 1;
}

// The index must lie inside lockStatus and the four stat lists, since at() throws
// std::out_of_range otherwise.
void truckSelection::showSelectedTruck(int index) {
    for (size_t p = 0; p < trucks.size(); ++p) trucks[p]->SetActive(static_cast<int>(p) == index);
    if (lockStatus.at(static_cast<size_t>(index))) showBuyDialogue();
    else hideBuyDialogue();
    SetStates(index);
}

void truckSelection::UpdateCashBar() { CashText->text = Money(GetWorld().Settings().GetInt("Cash", 0)); }

void truckSelection::showBuyDialogue() {
    // The price follows selectedTruck, not an index passed in, so callers must update
    // selectedTruck before showing this.
    CostText->text = Money(cost.at(static_cast<size_t>(selectedTruck)));
    BuyButton->SetActive(true);
    BuyDialogue->SetActive(true);
    PlayButton->SetActive(false);
}

void truckSelection::hideBuyDialogue() {
    BuyButton->SetActive(false);
    BuyDialogue->SetActive(false);
    PlayButton->SetActive(true);
}

void truckSelection::SetStates(int i) {
    size_t at = static_cast<size_t>(i);
    speedBar->SetFillAmount(speed.at(at));
    AccelerationBar->SetFillAmount(acceleration.at(at));
    brakeBar->SetFillAmount(brake.at(at));
    stabilityBar->SetFillAmount(stability.at(at));
}

void truckSelection::LeftButtonClicked() {
    SoundManager::PlaySound(NameOfSounds::Button);
    --selectedTruck;
    // Stepping left from the first item wraps to the last: with 4 items, 0 becomes -1 and then 3.
    if (selectedTruck < 0) selectedTruck = static_cast<int>(trucks.size()) - 1;
    showSelectedTruck(selectedTruck);
}

void truckSelection::RightButtonClicked() {
    SoundManager::PlaySound(NameOfSounds::Button);
    ++selectedTruck;
    // ">=": a starting position past the end set in the scene wraps too.
    if (selectedTruck >= static_cast<int>(trucks.size())) selectedTruck = 0;
    showSelectedTruck(selectedTruck);
}

void truckSelection::BuyButtonClicked() {
    SoundManager::PlaySound(NameOfSounds::Button);
    SettingsStore& store = GetWorld().Settings();
    int balance = store.GetInt("Cash", 0);
    int price = cost.at(static_cast<size_t>(selectedTruck));
    // A balance equal to the price is enough. When it falls short, nothing is stored and only the
    // cash dialogue opens.
    if (balance < price) {
        BuyCashDialogue->SetActive(true);
        return;
    }
    // The key number is the position plus one, so buying position 2 on the bike screen stores
    // "Bike3".
    store.SetInt(Prefix() + std::to_string(selectedTruck + 1), 1);
    store.SetInt("Cash", CashSum(int64_t{balance} - price));
    UpdateCashBar();
    // Reads the key just stored back into lockStatus. Without it the item would show as locked
    // again when the player browses back to it.
    checkLockStatus();
    hideBuyDialogue();
}

void truckSelection::NoButtonClicked() { BuyCashDialogue->SetActive(false); }

void truckSelection::WatchVideoClicked() { SoundManager::PlaySound(NameOfSounds::Button); }

void truckSelection::OnWatchVideoSuccessfulFunction() {
    SettingsStore& store = GetWorld().Settings();
    // Widened before adding, so CashSum sees the true total and can clamp it.
    store.SetInt("Cash", CashSum(int64_t{store.GetInt("Cash", 0)} + kVideoReward));
    UpdateCashBar();
    BuyCashDialogue->SetActive(false);
}

void truckSelection::AddCash(int cash) {
    SettingsStore& store = GetWorld().Settings();
    store.SetInt("Cash", CashSum(int64_t{store.GetInt("Cash", 0)} + cash));
    UpdateCashBar();
    StoreCash->text = std::to_string(cash) + "$ added successfully!";
    addedCashDialogue->SetActive(true);
    // The routine hides the message later, so AddCash returns while it is still on screen.
    StartRoutine(showAd(2));
}

Routine truckSelection::showAd(float delay) {
    co_await Wait(delay);
    addedCashDialogue->SetActive(false);
}

void truckSelection::UnlockAllbutton() {
    SettingsStore& store = GetWorld().Settings();
    int balance = store.GetInt("Cash", 0);
    // Past this check the balance is at least the price, so the plain subtraction below cannot go
    // under zero: 12000 leaves 2000.
    if (balance < kUnlockAllPrice) {
        BuyCashDialogue->SetActive(true);
        return;
    }
    // Hands the unlocking to OnFrame, which writes a key for each item while this flag is set. The
    // flag is not stored, but the keys are.
    unlockallclicked = true;
    store.SetInt("Cash", balance - kUnlockAllPrice);
    UpdateCashBar();
    unlockbutton->SetActive(false);
}

void truckSelection::SelectButtonClicked() {
    SoundManager::PlaySound(NameOfSounds::Button);
    // The character screen leads on to mode selection and the bike screen to the character screen.
    // Both record the choice counted from 1, the same number its unlock key uses.
    if (IsPlayerSelection) {
        GameConstant::currentPlayer = selectedTruck + 1;
        GetWorld().LoadScene("Mode Selection Menu");
    } else {
        GameConstant::currentBike = selectedTruck + 1;
        GetWorld().LoadScene("PlayerSelection");
    }
}

void truckSelection::Back() {
    SoundManager::PlaySound(NameOfSounds::Button);
    GetWorld().LoadScene("MainMenu");
}

void truckSelection::Back2() {
    SoundManager::PlaySound(NameOfSounds::Button);
    GetWorld().LoadScene("BikeSelection");
}

std::string truckSelection::lockFlags() const {
    std::string out;
    for (bool locked : lockStatus) out += locked ? '1' : '0';
    return out;
}

REGISTER_SCRIPT(truckSelection,
                BD_FIELDS(trucks, selectedTruck, speedBar, brakeBar, AccelerationBar, stabilityBar, speed, brake,
                          acceleration, stability, unlockbutton, Loading, CashText, StoreCash, addedCashDialogue,
                          BuyDialogue, BuyButton, PlayButton, BuyCashDialogue, CostText, cost, IsPlayerSelection),
                BD_METHODS(LeftButtonClicked, RightButtonClicked, BuyButtonClicked, NoButtonClicked, WatchVideoClicked,
                           OnWatchVideoSuccessfulFunction, AddCash, UnlockAllbutton, SelectButtonClicked, Back, Back2,
                           SetStates, lockFlags));

}  // namespace bd
