#pragma once
// The app's own settings from content/app.json: what the device reports about the build, and a
// free map of addresses and ids (feed hosts, ad accounts) that other parts read by key.
//
//   { "platform": "Android", "bundleIdentifier": "com.example.busyday", "productName": "Busy Day",
//     "settings": { "promoFeedUrl": "https://example.com/promo.xml" } }
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Device.h"

namespace bd {

class World;

struct AppConfig {
    std::string platform = Device{}.platform;
    std::string bundleIdentifier = Device{}.bundleIdentifier;
    std::string productName = Device{}.productName;
    std::map<std::string, std::string> settings;
};

// Reads a config file. A missing file is fine: the defaults, no error. A file that is not valid JSON
// gives one error (file, line and column) and the defaults; a value of the wrong type or an unknown
// key gives one error (file and JSON path) each, and only that value keeps its default.
AppConfig ReadAppConfig(const std::string& path, std::vector<std::string>* errors);

// Hands the values to the world's device and makes `settings` the ones AppSetting reads.
void ApplyAppConfig(const AppConfig& config, World& world);

// Reads `contentDir`/app.json, writes its errors to the world's error stream and applies it.
// Returns false when there were errors (what could be read is applied all the same).
bool LoadAppConfig(World& world, const std::string& contentDir);

// A value of the applied config's `settings`; an empty text when it has none of that name.
const std::string& AppSetting(const std::string& key);

}  // namespace bd
