#include "platform/engine/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "platform/engine/Device.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/World.h"

namespace bd {

namespace {

WebRequestLimits& Limits() {
    static WebRequestLimits limits;
    return limits;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

double Elapsed(CURL* easy) {
    double seconds = 0;
    curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME, &seconds);
    return seconds;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

void SetWebRequestLimits(const WebRequestLimits& limits) { Limits() = limits; }
WebRequestLimits GetWebRequestLimits() { return Limits(); }

// One running download: the curl handle and what it has gathered so far.
struct WebRequest::Transfer {
    class TransferLoop* loop = nullptr;
    CURL* easy = nullptr;
    std::shared_ptr<WebRequest> request;
    size_t limit = 0;
    WebRequestLimits limits;
    bool tooLarge = false;
    std::string statusLine;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    static size_t OnBody(char* data, size_t size, size_t n, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t bytes = size * n;
        std::string& body = t->request->body_;
        if (body.size() + bytes > t->limit) {
            t->tooLarge = true;
            return 0;   // curl ends the transfer with a write error
        }
        body.append(data, bytes);
        return bytes;
    }
    static size_t OnHeader(char* data, size_t size, size_t n, void* self) {
        auto* t = static_cast<Transfer*>(self);
        std::string line(data, size * n);
        if (line.rfind("HTTP/", 0) == 0) t->statusLine = Trimmed(line);   // the last response counts (redirects)
        return size * n;
    }
};

// The world's transfers: one curl multi handle, advanced without waiting once per frame.
class TransferLoop : public WorldSystem {
public:
    explicit TransferLoop(World&) {}
    ~TransferLoop() override {
        // The world is going away: whoever still holds a request sees it end.
        while (!transfers_.empty()) End(transfers_.front().get(), "aborted");
        if (multi_) curl_multi_cleanup(multi_);
    }

    void Begin(const std::shared_ptr<WebRequest>& request) {
        GlobalInit();
        if (!multi_) multi_ = curl_multi_init();
        const WebRequestLimits limits = Limits();
        auto t = std::make_unique<WebRequest::Transfer>();
        t->limits = limits;
        t->loop = this;
        t->request = request;
        t->limit = request->GetKind() == WebRequest::Kind::Image ? limits.maxImageBytes : limits.maxTextBytes;
        t->easy = curl_easy_init();
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, request->Url().c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectSeconds * 1000));
        // Fewer than one byte a second for the stall time: the server has stopped sending.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, std::lround(limits.stallSeconds)));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalSeconds * 1000));
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->limit));
        curl_easy_setopt(e, CURLOPT_USERAGENT, "BusyDay/1.0");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebRequest::Transfer::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WebRequest::Transfer::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        request->transfer_ = t.get();
        curl_multi_add_handle(multi_, e);
        transfers_.push_back(std::move(t));
    }

    void BeforeRoutines() override {
        if (!multi_ || transfers_.empty()) return;
        int running = 0;
        curl_multi_perform(multi_, &running);
        for (auto& t : transfers_) {
            curl_off_t length = -1;
            curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (length > 0) t->request->expected_ = static_cast<size_t>(length);
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            WebRequest::Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            Complete(t, msg->data.result);
        }
    }

    void End(WebRequest::Transfer* t, std::string error) {
        curl_multi_remove_handle(multi_, t->easy);
        curl_easy_cleanup(t->easy);
        std::shared_ptr<WebRequest> request = t->request;
        request->transfer_ = nullptr;
        auto it = std::find_if(transfers_.begin(), transfers_.end(), [t](auto& p) { return p.get() == t; });
        transfers_.erase(it);
        request->Finish(std::move(error));
    }

    int InFlight() const { return static_cast<int>(transfers_.size()); }

private:
    void Complete(WebRequest::Transfer* t, CURLcode code) {
        WebRequest& r = *t->request;
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        r.status_ = static_cast<int>(status);
        std::string error;
        if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            error = "the response is larger than " + std::to_string(t->limit) + " bytes";
        } else if (code == CURLE_OPERATION_TIMEDOUT && Elapsed(t->easy) >= t->limits.totalSeconds * 0.99) {
            error = "the request took longer than " + Seconds(t->limits.totalSeconds) + " s";
        } else if (code != CURLE_OK) {
            error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
        } else if (status >= 400) {
            error = t->statusLine.empty() ? "HTTP " + std::to_string(status) : t->statusLine;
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

    CURLM* multi_ = nullptr;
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
