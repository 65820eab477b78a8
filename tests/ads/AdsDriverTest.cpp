// A fixture build driven as a player would: the consent screen, a level start and a pause, with
// the sample feed served by a real server on a loopback port.
#include <gtest/gtest.h>

#include "support/RunDriver.h"
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

TEST(AdsDriverTest, ConsentThenALevelStartAndAPauseShowTheRotationAndTheSampleFeed) {
    // The shipped sample feed, its images pointing at this server instead of the default port.
    const fs::path feeds = fs::path(BUSYDAY_SOURCE_DIR_FOR_TESTS) / "content" / "feeds";
    httplib::Server server;
    int port = server.bind_to_any_port("127.0.0.1");
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    server.Get(R"(/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
        fs::path file = feeds / req.matches[1].str();
        if (req.matches[1].str().find("..") != std::string::npos || !fs::is_regular_file(file)) {
            res.status = 404;
            return;
        }
        bool xml = file.extension() == ".xml";
        std::string body = ReadFile(file);
        res.set_content(xml ? Replaced(body, "http://127.0.0.1:8765", base) : body, xml ? "text/xml" : "image/png");
    });
    // The fixture build with its hosts at this server.
    const fs::path dir = fs::temp_directory_path() / ("busyday-ads-driver-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(BUSYDAY_TEST_FIXTURES) / "ads_game", dir / "content", fs::copy_options::recursive);
    fs::path app = dir / "content" / "app.json";
    std::string settings = Replaced(ReadFile(app), "http://127.0.0.1:9", base);
    std::ofstream(app) << settings;

    std::thread serving([&] { server.listen_after_bind(); });
    bd::test::DriverRun run = bd::test::RunBusyday({"--headless", "--reset", "--seed", "3", "--data-dir", (dir / "data").string(),
                                                    "--content", (dir / "content").string(), "--driver",
                                                    (dir / "content" / "consent_level_pause.txt").string()});
    server.stop();
    serving.join();
    fs::remove_all(dir);

    const std::vector<json>& answers = run.answers;
    std::string all;
    for (auto& a : answers) all += a.dump() + "\n";
    ASSERT_EQ(run.exitCode, 0) << all;
    // The answers of `log`, in order: the boot, the level start, the first pause, the second pause;
    // then `errors`.
    std::vector<json> logs;
    for (auto& a : answers)
        if (a.contains("value") && a["value"].is_array()) logs.push_back(a["value"]);
    ASSERT_EQ(logs.size(), 5u);
    auto has = [](const json& lines, const std::vector<std::string>& run) {
        for (size_t i = 0; i + run.size() <= lines.size(); ++i) {
            bool all = true;
            for (size_t k = 0; k < run.size() && all; ++k) all = lines[i + k] == run[k];
            if (all) return true;
        }
        return false;
    };
    EXPECT_TRUE(has(logs[0], {"id : 1", "finding next game id", "game not found so enablind default ads true", "id : 2", "Bundle Identifier matched"}))
        << logs[0].dump();
    EXPECT_EQ(logs[1], json::array({"1", "ORVANEINTERSTITIAL"}));
    EXPECT_EQ(logs[2], json::array());   // placement 2 skips its first request
    EXPECT_TRUE(has(logs[3], {"1", "ADMOBINTERSTITIAL"})) << logs[3].dump();
    EXPECT_FALSE(has(logs[3], {"Failed: ADMOBINTERSTITIAL"})) << logs[3].dump();
    EXPECT_EQ(logs[4], json::array());   // no runtime errors
}

}  // namespace
