#pragma once
// Shared pieces of the ad tests: a real HTTP server on a loopback port (started in the test process),
// a world with the ads fixture content, and helpers to run frames until something happened.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/CrossPromo.h"
#include "ads/OrvaneServerAds.h"
#include "ads/PromoBanner.h"
#include "ads/PromoIcon.h"
#include "ads/ToplarkSdk.h"
#include "platform/ads/AdStandIns.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/World.h"

namespace bd::test {

// A feed server: fixed bodies by path, or handlers for the faults; counts the requests per path.
class FeedServer {
public:
    FeedServer() {
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FeedServer() {
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void Serve(const std::string& path, std::string body, const char* type = "text/xml") {
        // The counter is made here, on the test's thread: the server's threads only increment it.
        std::atomic<int>* hits = &hits_[path];
        server_.Get(path, [hits, body, type](const httplib::Request&, httplib::Response& res) {
            ++*hits;
            res.set_content(body, type);
        });
    }
    void Handle(const std::string& path, httplib::Server::Handler h) {
        std::atomic<int>* hits = &hits_[path];
        server_.Get(path, [hits, h](const httplib::Request& q, httplib::Response& r) {
            ++*hits;
            h(q, r);
        });
    }
    // Holds the response back until `release` is set or the server stops.
    void Stall(const std::string& path, std::atomic<bool>* release, std::string body, const char* type) {
        Handle(path, [this, release, body, type](const httplib::Request&, httplib::Response& res) {
            while (!stopping_ && !(release && *release)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content(body, type);
        });
    }
    int Hits(const std::string& path) { return hits_[path]; }
    bool Stopping() const { return stopping_; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::map<std::string, std::atomic<int>> hits_;
};

// A feed document: games/count and entries given as (id, text, image, link).
struct FeedGame {
    std::string id, promoText, thumbURL, link;
};
inline std::string FeedXml(const std::string& count, const std::vector<FeedGame>& games) {
    std::string x = "<?xml version=\"1.0\"?>\n<games>\n  <count id=\"" + count + "\"/>\n";
    for (auto& g : games)
        x += "  <game id=\"" + g.id + "\"><promoText>" + g.promoText + "</promoText><thumbURL>" + g.thumbURL +
             "</thumbURL><Link>" + g.link + "</Link></game>\n";
    return x + "</games>\n";
}

// A 2 x 2 PNG (red, green, blue, white).
std::string TinyPng();

// A world on the ads fixture content, with the hosts pointing at `base` (or nowhere).
class AdsWorld : public ::testing::Test {
protected:
    void SetUp() override {
        CrossPromo::pickGame = 0;
        PromoBanner::pickGame = 0;
        PromoIcon::pickGame = 0;
        OrvaneServerAds::pickGame = 0;
        content_ = JsonContent::Open(std::string(BUSYDAY_TEST_FIXTURES) + "/ads_game");
        world_.SetSceneSource(content_);
        Configure("http://127.0.0.1:9");
    }
    // App settings as the fixture's app.json has them, hosts at `base`, plus `extra`.
    void Configure(const std::string& base, std::map<std::string, std::string> extra = {}) {
        AppConfig c;
        c.bundleIdentifier = "org.busyday.game";
        c.settings = {{"promoHost", base}, {"houseAdsHost", base}, {"policyHost", "https://policy.example.org"},
                      {"admobInterstitialId", "fixture-interstitial"}, {"adFillRate", "1"}, {"adLoadDelay", "0.2"},
                      {"adCloseAfter", "-1"}};
        for (auto& [k, v] : extra) c.settings[k] = v;
        ApplyAppConfig(c, world_);
    }
    void Load(const std::string& scene) { world_.LoadSceneNow(content_->SceneIndex(scene)); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world_.Tick(1.0f / 60);
    }
    // Runs frames until `done` holds; false when it still does not after `maxFrames` (20 s of frames).
    bool FramesUntil(const std::function<bool()>& done, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            world_.Tick(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(500));   // let the server thread answer
        }
        return done();
    }
    size_t LogCount(const std::string& line) const {
        auto& l = world_.LogLines();
        return static_cast<size_t>(std::count(l.begin(), l.end(), line));
    }
    bool Logged(const std::string& line) const { return LogCount(line) > 0; }
    std::vector<std::string> LogStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& l : world_.LogLines())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    template <class T> T* Find(const std::string& path) {
        SceneObject* o = world_.FindPath(path, true);
        return o ? o->GetComponent<T>() : nullptr;
    }

    World world_;
    std::shared_ptr<JsonContent> content_;
};

}  // namespace bd::test
