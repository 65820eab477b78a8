#pragma once
// The AppLovin interstitial SDK stand-in: an SDK key, initialise, preload one interstitial (after
// the seeded fill of the "AppLovin" network, see AdStandIns.h), ask whether it is preloaded, show it.
#include <string>

namespace bd {

namespace AppLovin {

void SetSdkKey(const std::string& key);
void InitializeSdk();
// Starts loading an interstitial unless one is loaded or loading. Needs an initialised SDK.
void PreloadInterstitial();
bool HasPreloadedInterstitial();
// Shows the preloaded interstitial full screen; nothing when none is preloaded.
void ShowInterstitial();

// How often the SDK was initialised (each call counts).
int Initializations();

}  // namespace AppLovin

}  // namespace bd
