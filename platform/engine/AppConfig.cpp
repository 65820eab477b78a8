/*
 * Turns a JSON config file into an AppConfig, then hands it to the running program. LoadAppConfig
 * reads, logs and applies in that order, and ReadAppConfig only collects its errors, so it needs
 * no world. The device values go to one world, while the settings go to a map shared by the whole
 * process, where AppSetting finds them. Until a config is applied, that map is empty and
 * AppSetting gives an empty text for any key.
 */
#include "platform/engine/AppConfig.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/World.h"

namespace bd {

namespace {

std::map<std::string, std::string>& AppliedSettings() {
    static std::map<std::string, std::string> settings;
    return settings;
}

// The json_pointer escapes special characters in the key, so "a/b" is reported as "/a~1b" and
// cannot be mistaken for two levels.
std::string Pointer(const std::string& key) { return (nlohmann::json::json_pointer() / key).to_string(); }
std::string Pointer(const std::string& parent, const std::string& key) {
    return (nlohmann::json::json_pointer() / parent / key).to_string();
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is the useful part.
std::string WithoutExceptionId(const std::string& what) {
    auto close = what.find("] ");
    return close == std::string::npos ? what : what.substr(close + 2);
}

}  // namespace

AppConfig ReadAppConfig(const std::string& path, std::vector<std::string>* errors) {
    AppConfig config;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return config;
    auto fail = [&](const std::string& what) { errors->push_back(path + ": " + what); };

    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A directory can open as a stream on some platforms, so it is tested for by itself.
    if (!in || std::filesystem::is_directory(path, ec)) {
        fail("cannot be read");
        return config;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        fail(WithoutExceptionId(e.what()));
        return config;
    }
    if (!doc.is_object()) {
        fail("expected an object at the top");
        return config;
    }

    auto readText = [&](const nlohmann::json& value, const std::string& where, std::string* out) {
        // On a wrong type `out` is left untouched, which is how the value keeps its default.
        if (value.is_string()) *out = value.get<std::string>();
        else fail(where + ": expected a text, got " + value.dump());
    };
    for (auto& [key, value] : doc.items()) {
        if (key == "platform") readText(value, "/platform", &config.platform);
        else if (key == "bundleIdentifier") readText(value, "/bundleIdentifier", &config.bundleIdentifier);
        else if (key == "productName") readText(value, "/productName", &config.productName);
        else if (key == "settings") {
            if (!value.is_object()) {
                fail("/settings: expected an object of texts, got " + value.dump());
                continue;
            }
            for (auto& [name, setting] : value.items()) {
                if (setting.is_string()) config.settings[name] = setting.get<std::string>();
                else fail(Pointer("settings", name) + ": expected a text, got " + setting.dump());
            }
        } else {
            fail(Pointer(key) + ": unknown key (platform, bundleIdentifier, productName or settings)");
        }
    }
    return config;
}

// The settings map is replaced as a whole, not merged: keys of an earlier config are gone
// afterwards, for every world in the process.
void ApplyAppConfig(const AppConfig& config, World& world) {
    Device& device = world.GetDevice();
    device.platform = config.platform;
    device.bundleIdentifier = config.bundleIdentifier;
    device.productName = config.productName;
    AppliedSettings() = config.settings;
}

bool LoadAppConfig(World& world, const std::string& contentDir) {
    std::vector<std::string> errors;
    AppConfig config = ReadAppConfig((std::filesystem::path(contentDir) / "app.json").string(), &errors);
    for (const std::string& e : errors) world.Error("error in app config " + e);
    ApplyAppConfig(config, world);
    return errors.empty();
}

// Uses find, so asking for a missing key does not add it. The result is a reference into the
// shared map; copy it if it must outlast the next ApplyAppConfig.
const std::string& AppSetting(const std::string& key) {
    static const std::string none;
    auto it = AppliedSettings().find(key);
    return it == AppliedSettings().end() ? none : it->second;
}

}  // namespace bd
