#pragma once
// Device services: what the game may ask of the phone or desktop it runs on. Values come from
// content/app.json and the command line; tests and the driver set them directly.
#include <string>
#include <vector>

namespace bd {

class Backend;

struct Device {
    std::string platform = "Android";
    std::string bundleIdentifier;
    std::string productName = "Busy Day";
    bool developmentBuild = false;
    bool internetReachable = true;
    int sleepTimeout = -2;               // -1 never sleep, -2 system setting
    bool quitRequested = false;
    std::vector<std::string> openedUrls; // every URL handed to the backend, in order

    // Opens http and https URLs only; anything else is refused with an error line. Never via a shell.
    bool OpenUrl(const std::string& url);
    void Quit() { quitRequested = true; }
    Backend* backend = nullptr;          // set by the world
    std::vector<std::string>* errors = nullptr;
};

bool IsWebUrl(const std::string& url);

}  // namespace bd
