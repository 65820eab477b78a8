// content/app.json: device values and the settings map other parts read by key.
#include "platform/engine/AppConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/World.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

// Each test gets its own empty folder to act as the content folder, and its own World. A test
// writes app.json there, or leaves it out, and then loads.
class AppConfigTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(testing::TempDir()) / "appconfig-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place with a unique suffix, so the pattern has to be a
        // writable string, and it holds the real folder name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        ApplyAppConfig(AppConfig{}, w_);   // AppSetting is process-wide
        fs::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load reads it. Truncation lets one test write the file several times.
    void Write(const std::string& json) { std::ofstream(dir_ / "app.json", std::ios::trunc) << json; }
    bool Load() { return LoadAppConfig(w_, dir_.string()); }

    fs::path dir_;
    World w_;
    const Device defaults_;
};

TEST_F(AppConfigTest, AppliesTheDeviceValuesAndSettings) {
    Write(R"({"platform": "iOS", "bundleIdentifier": "com.example.busyday", "productName": "Busy Day Test",
              "settings": {"promoFeedUrl": "https://example.com/promo.xml", "adAppId": "app-123"}})");
    EXPECT_TRUE(Load());
    EXPECT_TRUE(w_.ErrorLines().empty());
    EXPECT_EQ(w_.GetDevice().platform, "iOS");
    EXPECT_EQ(w_.GetDevice().bundleIdentifier, "com.example.busyday");
    EXPECT_EQ(w_.GetDevice().productName, "Busy Day Test");
    EXPECT_EQ(AppSetting("promoFeedUrl"), "https://example.com/promo.xml");
    EXPECT_EQ(AppSetting("adAppId"), "app-123");
    // A key that was not set reads as an empty text, which is why the table of bad files below
    // uses "" for a setting that must not arrive.
    EXPECT_EQ(AppSetting("missing"), "");
}

TEST_F(AppConfigTest, MissingFileKeepsTheDefaultsWithoutComplaint) {
    EXPECT_TRUE(Load());
    EXPECT_TRUE(w_.ErrorLines().empty());
    EXPECT_EQ(w_.GetDevice().platform, defaults_.platform);
    EXPECT_EQ(w_.GetDevice().productName, defaults_.productName);
}

// Catches a bad file that stops the game, passes silently, or points nowhere near the fault.
TEST_F(AppConfigTest, BadFilesAreReportedWithWhereAndWhat) {
    struct Case {
        const char* name;
        const char* json;
        std::string where;            // in the one error line
        std::string productName;      // what the device ends up with
        std::string adAppId;
    };
    const std::string fallback = Device{}.productName;
    // A text that does not parse, or whose root is not an object, applies nothing: the first case
    // names product "X" yet expects the fallback. A fault inside an object costs just the faulty
    // part: productName 7 is dropped while adAppId "a" still arrives.
    const Case cases[] = {
        {"not JSON", "{\"productName\": \"X\",\n  \"settings\": {\"adAppId\" \"a\"}}", "line 2, column", fallback, ""},
        {"empty file", "", "line 1, column 1", fallback, ""},
        {"not an object", "[1, 2]", "expected an object", fallback, ""},
        {"wrong type keeps only that value", R"({"productName": 7, "settings": {"adAppId": "a"}})", "/productName",
         fallback, "a"},
        {"unknown key", R"({"productName": "X", "bundleId": "com.x"})", "/bundleId: unknown key", "X", ""},
        {"settings not an object", R"({"productName": "X", "settings": ["a"]})", "/settings:", "X", ""},
        {"setting not a text", R"({"settings": {"adAppId": "a", "adsDelay": 3}})", "/settings/adsDelay", fallback, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new World keeps error lines and device values from carrying over between cases.
        // Settings do outlive it: the "unknown key" case follows one that leaves adAppId at "a"
        // and expects "", so a load must replace the old settings, not merge into them.
        World w;
        Write(c.json);
        EXPECT_FALSE(LoadAppConfig(w, dir_.string()));
        // Stops here on any other count, since the next line indexes the first entry.
        ASSERT_EQ(w.ErrorLines().size(), 1u);
        const std::string& line = w.ErrorLines()[0];
        EXPECT_NE(line.find("app.json"), std::string::npos) << line;
        EXPECT_NE(line.find(c.where), std::string::npos) << line;
        EXPECT_EQ(w.GetDevice().productName, c.productName);
        EXPECT_EQ(AppSetting("adAppId"), c.adAppId);
    }
}

}  // namespace
}  // namespace bd
