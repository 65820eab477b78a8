// The autoplay bot, run as CI runs it: the busyday program from a fresh install over a small story
// (tests/autoplay/story: consent with the ad facade, splash, main menu, level selection and a
// gameplay scene with all ten levels laid out on one ground), and over copies of it that a player
// could not finish, where the bot has to stop and say why.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "platform/engine/SettingsStore.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

const fs::path kStory = fs::path(BUSYDAY_SOURCE_DIR_FOR_TESTS) / "tests/autoplay/story";

struct BotRun {
    int exitCode = -1;
    std::vector<std::string> lines;   // standard output
    std::string Text() const {
        std::string all;
        for (auto& l : lines) all += l + "\n";
        return all;
    }
    // The first line that starts with `prefix`, or "".
    std::string Line(const std::string& prefix) const {
        for (auto& l : lines)
            if (l.rfind(prefix, 0) == 0) return l;
        return "";
    }
};

// A scene object of a scene file by its path of names ("Canvas/Complete/Next").
json& ObjectAt(json& scene, const std::string& path) {
    json* list = &scene["objects"];
    json* found = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        found = nullptr;
        for (json& o : *list)
            if (o.value("name", "") == name) found = &o;
        if (!found) throw std::runtime_error("no object " + path + " in the scene");
        if (slash == std::string::npos) break;
        list = &(*found)["children"];
        start = slash + 1;
    }
    return *found;
}

json& ComponentOf(json& object, const std::string& type) {
    for (json& c : object["components"])
        if (c["component"] == type) return c;
    throw std::runtime_error("no component " + type);
}

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("busyday-autoplay-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy(kStory, dir_ / "content", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Changes one scene file of this test's copy of the story.
    void EditScene(const std::string& scene, const std::function<void(json&)>& edit) {
        fs::path file = dir_ / "content/scenes" / (scene + ".json");
        json j = json::parse(std::ifstream(file));
        edit(j);
        std::ofstream(file) << j.dump(1);
    }

    BotRun Play(std::vector<std::string> extra = {"--headless"}, const std::string& env = "") {
        std::string cmd = env + " " BUSYDAY_EXE " --autoplay --reset --data-dir '" + (dir_ / "data").string() +
                          "' --content '" + (dir_ / "content").string() + "'";
        for (auto& a : extra) cmd += " " + a;
        cmd += " 2>/dev/null";
        BotRun run;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return run;
        char buf[4096];
        while (fgets(buf, sizeof buf, p)) {
            std::string l = buf;
            while (!l.empty() && l.back() == '\n') l.pop_back();
            run.lines.push_back(l);
        }
        int status = pclose(p);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    int Stored(const std::string& key) {
        bd::SettingsStore store((dir_ / "data/settings.db").string());
        return store.HasKey(key) ? store.GetInt(key) : -1;
    }

    fs::path dir_;
};

// Both ways of playing: the analogue stick and axes, and the keys alone with a person's reaction time.
TEST_F(AutoplayTest, PlaysTheTenLevelsInOrderFromAFreshInstallWithinTwoThirdsOfEachLimit) {
    for (const char* mode : {"", "--keys"}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        BotRun r = Play({"--headless", mode});
        ASSERT_EQ(r.exitCode, 0) << r.Text();
        const std::regex levelLine(R"(level (\d+): completed, ([0-9.]+) s of (\d+) s \((\d+)%\))");
        std::vector<int> order;
        for (const std::string& l : r.lines) {
            std::smatch m;
            if (!std::regex_match(l, m, levelLine)) continue;
            SCOPED_TRACE(l);
            order.push_back(std::stoi(m[1]));
            double used = std::stod(m[2]), limit = std::stod(m[3]);
            EXPECT_GT(used, 0);
            EXPECT_LE(used, limit * 2 / 3);
        }
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << r.Text();
        EXPECT_TRUE(std::regex_match(r.Line("story:"),
                                     std::regex(R"(story: 10 of 10 levels completed; [0-9.]+ s of game time in [0-9.]+ s of wall )"
                                                R"(time \(\d+x real time\), \d+ frames; peak memory [0-9.]+ MB)")))
            << r.Text();
        // Every level's sight figures, and the story's, within what a player needs.
        std::smatch m;
        std::string sight = r.Line("sight:");
        ASSERT_TRUE(std::regex_match(sight, m, std::regex(R"(sight: in view ([0-9.]+)% of (\d+) frames, longest out of sight )"
                                                          R"(([0-9.]+) s, camera inside a wall (\d+) frames, longest )"
                                                          R"(stand-still with the controls held ([0-9.]+) s, camera under the ground (\d+) frames)")))
            << sight;
        EXPECT_GE(std::stod(m[1]), 99.0);
        EXPECT_GT(std::stol(m[2]), 1000);
        EXPECT_LE(std::stod(m[3]), 0.3);
        EXPECT_EQ(m[4], "0");
        EXPECT_LE(std::stod(m[5]), 1.0);
        EXPECT_EQ(m[6], "0");
        EXPECT_EQ(r.Line("  sight:").find("below"), std::string::npos);
        // What the player's progress holds afterwards: consent given, every level unlocked, the last one picked.
        EXPECT_EQ(Stored("PolicyAgreed"), 1);
        for (int n = 1; n <= 10; ++n) EXPECT_EQ(Stored("Level" + std::to_string(n)), 1) << "Level" << n;
        EXPECT_EQ(Stored("SelectedLevel"), 9);
        EXPECT_TRUE(std::regex_match(r.lines.back(), std::regex(R"(ads: [1-9]\d* full-screen ads closed; shortest gap between two [0-9.]+ s)")))
            << r.lines.back();
    }
}

// A camera that does not follow her fails the run once the story is finished, and says why: fixed
// high behind the house it hides her behind its wall; fixed a hand's width over the ground its
// near plane cuts the ground open.
TEST_F(AutoplayTest, FailsTheRunWhenTheCameraLosesSightOfHer) {
    struct Case {
        const char* what;
        std::vector<float> at, angles;
        const char* figure;   // the level figure that shows it
    } cases[] = {
        {"high behind the house", {0, 8, -10}, {30, 0, 0}, R"(longest out of sight [0-9]*[1-9][0-9]*\.)"},
        {"a hand's width over the ground", {0, 0.1f, -10}, {-10, 0, 0}, R"(camera under the ground [1-9][0-9]* frames)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EditScene("GamePlay", [&c](json& s) {
            json& rig = ObjectAt(s, "TPCam");
            rig["components"] = json::array();
            rig["position"] = c.at;
            rig["rotation"] = c.angles;
            ObjectAt(s, "TPCam/Camera")["components"] = json::array({json{{"component", "Camera"}}});
            ObjectAt(s, "TPCam/Camera")["position"] = {0, 0, 0};
        });
        BotRun r = Play();
        EXPECT_EQ(r.exitCode, 1) << r.Text();
        EXPECT_EQ(Stored("Level10"), 1);
        EXPECT_NE(r.Line("sight:").find("— below what a player needs"), std::string::npos) << r.Text();
        EXPECT_TRUE(std::regex_search(r.Line("  sight:"), std::regex(c.figure))) << r.Text();
    }
}

// A camera standing inside the house's wall is counted frame by frame (those on foot: driving, the
// car's camera is the one looked through), and the run fails on it.
TEST_F(AutoplayTest, CountsTheFramesWithTheCameraInsideAWall) {
    EditScene("GamePlay", [](json& s) {
        json& rig = ObjectAt(s, "TPCam");
        rig["components"] = json::array();
        rig["position"] = {0, 1.5, -3};   // in the middle of the house's wall
        ObjectAt(s, "TPCam/Camera")["components"] = json::array({json{{"component", "Camera"}}});
        ObjectAt(s, "TPCam/Camera")["position"] = {0, 0, 0};
    });
    BotRun r = Play();
    EXPECT_EQ(r.exitCode, 1) << r.Text();
    std::smatch m;
    std::string sight = r.Line("sight:");
    ASSERT_TRUE(std::regex_search(sight, m, std::regex(R"(of (\d+) frames, .* camera inside a wall (\d+) frames)"))) << sight;
    EXPECT_GT(std::stol(m[2]), std::stol(m[1]) / 4) << sight;
    EXPECT_NE(sight.find("— below what a player needs"), std::string::npos) << sight;
}

// Content a player could not finish: the bot stops, says why, and the run fails.
TEST_F(AutoplayTest, StopsAndSaysWhyWhenTheStoryCannotBeFinished) {
    struct Case {
        const char* name;
        const char* scene;
        std::function<void(json&)> edit;
        std::vector<std::string> expected;   // lines (or their beginnings) the report must hold
    } cases[] = {
        {"a time limit nobody meets", "GamePlay",
         [](json& s) { ComponentOf(ObjectAt(s, "Levels"), "LevelHandler")["levelTimings"][0] = 4; },
         {"level 1: not completed, 4.0 s of 4 s (100%) — failed: the time ran out going for Levels/Level0/Markers/M0",
          "level 2: not played", "level 10: not played",
          "not stored: Level1 Level2 Level3 Level4 Level5 Level6 Level7 Level8 Level9 Level10",
          "story: 0 of 10 levels completed"}},
        {"a consent screen without its continue button", "Consent",
         [](json& s) { ObjectAt(s, "Consent")["children"].erase(0); },
         {"stopped: stuck on the screen \"Consent\": nothing to press for 120 s", "story: 0 of 10 levels completed"}},
        {"a complete panel with no way on", "GamePlay",
         [](json& s) { ObjectAt(s, "Canvas/Complete")["children"] = json::array(); },
         {"level 1: completed", "level 2: not played",
          "stopped: the complete panel offers no way to the level selection (scene \"GamePlay\")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EditScene(c.scene, c.edit);
        BotRun r = Play();
        EXPECT_EQ(r.exitCode, 1) << r.Text();
        for (const std::string& e : c.expected) EXPECT_NE(r.Line(e), "") << "missing: " << e << "\n" << r.Text();
    }
}

TEST_F(AutoplayTest, ReportsALateLevelAsOverTwoThirds) {
    // Level 3 (the boxes) takes the bot some 27 s: under a 32 s limit that is more than two thirds.
    EditScene("GamePlay", [](json& s) { ComponentOf(ObjectAt(s, "Levels"), "LevelHandler")["levelTimings"][2] = 32; });
    BotRun r = Play();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(std::regex_match(r.Line("level 3:"), std::regex(R"(level 3: completed, [0-9.]+ s of 32 s \(\d+%\) — over two thirds of the limit)")))
        << r.Text();
    EXPECT_EQ(Stored("Level10"), 1);   // the story itself was finished
}

// The content's frequency cap of full-screen ads, kept by the stand-ins: the bot counts what it
// closed, and a run whose ads come closer than the cap fails (here one network is let off the cap).
TEST_F(AutoplayTest, FullScreenAdsKeepTheContentsCapOrTheRunFails) {
    const std::regex adsLine(R"(ads: (\d+) full-screen ads closed; shortest gap between two ([0-9.]+) s(.*))");
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        bool kept;
    } cases[] = {
        {"capped", {{"adFrequencyCap", "30"}}, true},
        {"one network let off", {{"adFrequencyCap", "30"}, {"adFrequencyCap.AdMob", "0"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        fs::path file = dir_ / "content/app.json";
        json app = json::parse(std::ifstream(file));
        for (const auto& [k, v] : c.settings) app["settings"][k] = v;
        std::ofstream(file) << app.dump(1);
        BotRun r = Play();
        std::smatch m;
        std::string line = r.Line("ads:");
        ASSERT_TRUE(std::regex_match(line, m, adsLine)) << r.Text();
        EXPECT_GE(std::stoi(m[1]), 2);
        if (c.kept) {
            EXPECT_EQ(r.exitCode, 0) << r.Text();
            EXPECT_GE(std::stod(m[2]), 30.0);
        } else {
            EXPECT_EQ(r.exitCode, 1) << r.Text();
            EXPECT_LT(std::stod(m[2]), 30.0);
            EXPECT_EQ(m[3], " — closer than the cap allows");
        }
    }
}

TEST_F(AutoplayTest, WithoutADisplayPlaysHeadless) {
    BotRun fallback = Play({}, "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(fallback.exitCode, 0) << fallback.Text();
    EXPECT_NE(fallback.Line("story: 10 of 10 levels completed"), "");
}

}  // namespace
