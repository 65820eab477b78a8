#pragma once
// The StartApp splash-ad SDK stand-in. Its application id comes from a configuration source that
// the game installs (the ad facade's StartApp application id); the SDK reads it the first time it is
// used in a world. Without an id it reports its initialisation error once and shows nothing.
// The splash is shown at most once per world (a launch), however often it is asked for.
#include <functional>
#include <string>

namespace bd {

namespace StartApp {

// Returns the application id, or "" when it is not configured.
void SetConfigurationSource(std::function<std::string()> source);
void ShowSplash();
bool SplashShown();

}  // namespace StartApp

}  // namespace bd
