// The web module: HttpClient over one libcurl multi handle, advanced without waiting once per frame.
// Built into libbusyday_web.so, never into the program (see HttpClient.h).
#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/HttpClient.h"

namespace bd {

namespace {

// Header lines arrive with their line ending: "HTTP/1.1 200 OK\r\n" becomes "HTTP/1.1 200 OK".
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// One running transfer: the curl handle and what it has seen so far.
struct Running {
    // Belongs to the caller and must stay alive, together with its body, until it is done or
    // cancelled.
    HttpTransfer* transfer = nullptr;
    CURL* easy = nullptr;
    // Needed because curl reports only a write error when OnBody refuses data; Complete looks here
    // first.
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    static size_t OnBody(char* data, size_t size, size_t n, void* self) {
        auto* r = static_cast<Running*>(self);
        const size_t bytes = size * n;
        std::string& body = *r->transfer->body;
        // With a limit of 1000 and 900 bytes held, a piece of 200 is refused whole and the body
        // stays at 900. Reaching the limit exactly is allowed.
        if (body.size() + bytes > r->transfer->maxBytes) {
            r->tooLarge = true;
            return 0;   // curl ends the transfer with a write error
        }
        body.append(data, bytes);
        return bytes;
    }
    static size_t OnHeader(char* data, size_t size, size_t n, void* self) {
        auto* r = static_cast<Running*>(self);
        // The data is not null-terminated, so the length has to be given.
        std::string line(data, size * n);
        // The last response counts (redirects).
        if (line.rfind("HTTP/", 0) == 0) r->transfer->statusLine = Trimmed(line);
        // Any other count would make curl abort the transfer.
        return size * n;
    }
};

class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient() {
        static std::once_flag once;
        // The global setup is done once per process, however many clients are made.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
    }
    ~CurlHttpClient() override {
        // Easy handles have to leave the multi handle before it is cleaned up. Transfers still
        // running are dropped without being marked done.
        for (auto& r : running_) Drop(*r);
        curl_multi_cleanup(multi_);
    }

    // Only sets up and queues the transfer; data starts to move in the next Poll. Curl keeps raw
    // pointers to the Running object, so it lives on the heap, where growth of the vector does not
    // move it.
    void Begin(HttpTransfer& t) override {
        auto r = std::make_unique<Running>();
        r->transfer = &t;
        r->easy = curl_easy_init();
        CURL* e = r->easy;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        // Keeps curl from using signals for timeouts, which would affect the whole process.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.connectSeconds * 1000));
        // Fewer than one byte a second for the stall time: the server has stopped sending.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Curl takes whole seconds here and 0 would turn the check off, so 0.3 rounds to 0 and is
        // raised to 1.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, std::lround(t.stallSeconds)));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t.totalSeconds * 1000));
        // Refuses a body whose announced size is too large before it is downloaded; OnBody catches
        // the ones that announce none.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
        curl_easy_setopt(e, CURLOPT_USERAGENT, "BusyDay/1.0");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Running::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Running::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, r.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errorBuffer);
        // Lets Poll get from a finished easy handle back to its Running object.
        curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
        curl_multi_add_handle(multi_, e);
        running_.push_back(std::move(r));
    }

    void Poll() override {
        if (running_.empty()) return;
        int stillRunning = 0;
        curl_multi_perform(multi_, &stillRunning);
        // Runs before the finished transfers are handled, because Complete removes them from the
        // list.
        for (auto& r : running_) {
            curl_off_t length = -1;
            curl_easy_getinfo(r->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            // Curl gives -1 for an unknown length; `expected` then keeps its value.
            if (length > 0) r->transfer->expected = static_cast<size_t>(length);
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Running* r = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
            // Complete releases the easy handle, after which msg is no longer valid. The result is
            // passed by value, and msg is not read again.
            Complete(*r, msg->data.result);
        }
    }

    // Matches by address. A transfer that has already finished is no longer in the list, so
    // cancelling it does nothing; `done` is not set here.
    void Cancel(HttpTransfer& t) override {
        auto it = std::find_if(running_.begin(), running_.end(), [&t](auto& r) { return r->transfer == &t; });
        if (it == running_.end()) return;
        Drop(**it);
        running_.erase(it);
    }

private:
    void Complete(Running& r, CURLcode code) {
        HttpTransfer& t = *r.transfer;
        // Stays 0 when no response arrived.
        long status = 0;
        curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
        t.status = static_cast<int>(status);
        // Tells the two timeouts apart: with totalSeconds 30, a timeout at 29.7 seconds or later
        // is TookTooLong, while a stall that ends at 12 seconds is Failed. The one percent allows
        // for small timing differences.
        double elapsed = 0;
        curl_easy_getinfo(r.easy, CURLINFO_TOTAL_TIME, &elapsed);
        if (r.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            t.end = HttpTransfer::End::TooLarge;
        } else if (code == CURLE_OPERATION_TIMEDOUT && elapsed >= t.totalSeconds * 0.99) {
            // curl says the same for a stalled connection; only the whole time running out is this.
            t.end = HttpTransfer::End::TookTooLong;
        } else if (code != CURLE_OK) {
            t.end = HttpTransfer::End::Failed;
            // The buffer holds the more exact message but can be empty; curl's general text for
            // the code is used then.
            t.failure = r.errorBuffer[0] ? r.errorBuffer : curl_easy_strerror(code);
        } else {
            t.end = HttpTransfer::End::Ok;
        }
        t.done = true;
        auto it = std::find_if(running_.begin(), running_.end(), [&r](auto& p) { return p.get() == &r; });
        Drop(r);
        // Must come last, because it frees the object that `r` refers to.
        running_.erase(it);
    }

    // Releases only the curl side; the caller removes the entry from `running_`.
    void Drop(Running& r) {
        curl_multi_remove_handle(multi_, r.easy);
        curl_easy_cleanup(r.easy);
    }

    CURLM* multi_ = nullptr;
    std::vector<std::unique_ptr<Running>> running_;
};

}  // namespace

}  // namespace bd

// C linkage keeps the symbol name plain, so it can be looked up by name in the loaded library. The
// caller owns the returned client.
extern "C" __attribute__((visibility("default"))) bd::HttpClient* busyday_http_client() {
    return new bd::CurlHttpClient();
}
