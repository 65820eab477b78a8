#include "platform/engine/WebRequest.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <future>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "platform/engine/Device.h"
#include "platform/engine/HttpClient.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/World.h"

namespace bd {

namespace {

WebRequestLimits& Limits() {
    static WebRequestLimits limits;
    return limits;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

}  // namespace

void SetWebRequestLimits(const WebRequestLimits& limits) { Limits() = limits; }
WebRequestLimits GetWebRequestLimits() { return Limits(); }

// One download: what the HTTP client fills in, and the request it is for.
struct WebRequest::Transfer {
    class TransferLoop* loop = nullptr;
    std::shared_ptr<WebRequest> request;
    WebRequestLimits limits;
    HttpTransfer http;
    bool begun = false;   // handed to the client (not while the client is still loading)
};

// The world's transfers, moved on without waiting once per frame by the HTTP client. The client comes
// from the web module, which the world's first request starts loading on a thread of its own: the
// game's first scenes fetch in their first frame, and that frame does not wait for libcurl and its
// libraries to load (a few milliseconds) any more than it waits for the network. Requests made
// meanwhile begin in the first frame after the client is there.
class TransferLoop : public WorldSystem {
public:
    explicit TransferLoop(World& world) : world_(world) {}
    ~TransferLoop() override {
        // The world is going away: whoever still holds a request sees it end.
        while (!transfers_.empty()) End(transfers_.front().get(), "aborted");
        // A load still running is waited for by the future's destructor (the module stays loaded).
    }

    void Begin(const std::shared_ptr<WebRequest>& request) {
        if (!missing_.empty()) {
            request->Finish(missing_);
            return;
        }
        const WebRequestLimits limits = Limits();
        auto t = std::make_unique<WebRequest::Transfer>();
        t->limits = limits;
        t->loop = this;
        t->request = request;
        HttpTransfer& h = t->http;
        h.url = request->Url();
        h.maxBytes = request->GetKind() == WebRequest::Kind::Image ? limits.maxImageBytes : limits.maxTextBytes;
        h.connectSeconds = limits.connectSeconds;
        h.stallSeconds = limits.stallSeconds;
        h.totalSeconds = limits.totalSeconds;
        h.body = &request->body_;
        request->transfer_ = t.get();
        if (client_) {
            client_->Begin(h);
            t->begun = true;
        } else if (!loading_.valid()) {
            loading_ = std::async(std::launch::async, [] {
                Loaded loaded;
                loaded.client = LoadHttpClient(&loaded.why);
                return loaded;
            });
        }
        transfers_.push_back(std::move(t));
    }

    void BeforeRoutines() override {
        if (transfers_.empty()) return;
        if (!client_ && !Connected()) return;
        client_->Poll();
        // Completing erases from the list: walk a copy of what ended.
        std::vector<WebRequest::Transfer*> ended;
        for (auto& t : transfers_) {
            t->request->expected_ = t->http.expected;
            if (t->http.done) ended.push_back(t.get());
        }
        for (WebRequest::Transfer* t : ended) Complete(t);
    }

    void End(WebRequest::Transfer* t, std::string error) {
        if (t->begun && !t->http.done) client_->Cancel(t->http);
        std::shared_ptr<WebRequest> request = t->request;
        request->transfer_ = nullptr;
        auto it = std::find_if(transfers_.begin(), transfers_.end(), [t](auto& p) { return p.get() == t; });
        transfers_.erase(it);
        request->Finish(std::move(error));
    }

    int InFlight() const { return static_cast<int>(transfers_.size()); }

private:
    struct Loaded {
        std::unique_ptr<HttpClient> client;
        std::string why;
    };

    // Whether the client has arrived; then the waiting requests begin. A world that cannot have one
    // says so once and fails every request with the reason, as it would a request the network refused.
    bool Connected() {
        if (!loading_.valid() || loading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        Loaded loaded = loading_.get();
        if (!loaded.client) {
            missing_ = "no web requests: " + loaded.why;
            world_.Error(missing_);
            while (!transfers_.empty()) End(transfers_.front().get(), missing_);
            return false;
        }
        client_ = std::move(loaded.client);
        for (auto& t : transfers_) {
            client_->Begin(t->http);
            t->begun = true;
        }
        return true;
    }

    void Complete(WebRequest::Transfer* t) {
        WebRequest& r = *t->request;
        const HttpTransfer& http = t->http;
        r.status_ = http.status;
        std::string error;
        if (http.end == HttpTransfer::End::TooLarge) {
            error = "the response is larger than " + std::to_string(http.maxBytes) + " bytes";
        } else if (http.end == HttpTransfer::End::TookTooLong) {
            error = "the request took longer than " + Seconds(t->limits.totalSeconds) + " s";
        } else if (http.end == HttpTransfer::End::Failed) {
            error = http.failure;
        } else if (http.status >= 400) {
            error = http.statusLine.empty() ? "HTTP " + std::to_string(http.status) : http.statusLine;
        } else if (r.GetKind() == WebRequest::Kind::Image) {
            int w = 0, h = 0, channels = 0;
            const auto* bytes = reinterpret_cast<const stbi_uc*>(r.body_.data());
            const int size = static_cast<int>(r.body_.size());
            unsigned char* px = nullptr;
            // The header's size first: decoding allocates it whole, whatever the file's size.
            if (stbi_info_from_memory(bytes, size, &w, &h, &channels) &&
                (w > t->limits.maxImageSide || h > t->limits.maxImageSide ||
                 static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 > t->limits.maxImageDecodedBytes)) {
                error = "the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
                        std::to_string(t->limits.maxImageSide) + " x " + std::to_string(t->limits.maxImageSide) +
                        " or " + std::to_string(t->limits.maxImageDecodedBytes / (1024 * 1024)) + " MiB decoded";
            } else if (!(px = stbi_load_from_memory(bytes, size, &w, &h, &channels, 4))) {
                error = std::string("the response is not an image (") + stbi_failure_reason() + ")";
            }
            if (px) {
                r.pixels_ = std::make_shared<const std::vector<unsigned char>>(px, px + static_cast<size_t>(w) * h * 4);
                r.width_ = w;
                r.height_ = h;
                stbi_image_free(px);
            }
            std::string().swap(r.body_);   // the pixels are what an image request keeps
        }
        End(t, std::move(error));
    }

    World& world_;
    std::future<Loaded> loading_;   // the client on its way; empty before the first request and after
    std::unique_ptr<HttpClient> client_;
    std::string missing_;           // why there is no client, once loading it failed
    std::vector<std::unique_ptr<WebRequest::Transfer>> transfers_;
};

namespace {
[[maybe_unused]] const bool registered = [] {
    RegisterSystem([](World& w) { return std::make_unique<TransferLoop>(w); });
    return true;
}();
}  // namespace

int WebRequestsInFlight(World& world) {
    TransferLoop* loop = world.GetSystem<TransferLoop>();
    return loop ? loop->InFlight() : 0;
}

WebRequest::WebRequest(std::string url, Kind kind) : url_(std::move(url)), kind_(kind) {}
WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) { return Start(World::Current(), url, Kind::Text); }
std::shared_ptr<WebRequest> WebRequest::GetImage(const std::string& url) {
    return Start(World::Current(), url, Kind::Image);
}

std::shared_ptr<WebRequest> WebRequest::Start(World& world, const std::string& url, Kind kind) {
    auto request = std::make_shared<WebRequest>(url, kind);
    if (!IsWebUrl(url)) {
        // Addresses come from the publisher's feed: nothing but the web is fetched.
        world.Log("Not fetched (not an http or https address): " + url);
        request->Finish("not an http or https address: " + url);
        return request;
    }
    TransferLoop* loop = world.GetSystem<TransferLoop>();
    loop->Begin(request);
    return request;
}

float WebRequest::Progress() const {
    if (Succeeded()) return 1.0f;
    if (expected_ == 0) return 0.0f;
    return std::min(0.99f, static_cast<float>(static_cast<double>(body_.size()) / static_cast<double>(expected_)));
}

void WebRequest::Finish(std::string error) {
    done_ = true;
    error_ = std::move(error);
}

void WebRequest::Abort() {
    if (transfer_) transfer_->loop->End(transfer_, "aborted");
}

void WebRequest::ApplyTo(RawImage& image) const {
    image.texture = url_;
    image.SetPixels(width_, height_, Succeeded() ? pixels_ : nullptr);
}

WaitUntil WebRequest::Completion() {
    return WaitUntil{[self = shared_from_this()] { return self->Done(); }};
}

}  // namespace bd
