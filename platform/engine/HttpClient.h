#pragma once
// The HTTP client under WebRequest. It lives in a module of its own (libbusyday_web.so, over libcurl
// and the thirty-odd libraries libcurl needs), loaded the first time a world fetches something, so
// that a start that fetches nothing before its first frame does not load and resolve them all.
//
// Everything here is inline or virtual: the module needs nothing from the program that loads it.
#include <cstddef>
#include <memory>
#include <string>

namespace bd {

// One GET. The caller owns it and keeps it where it is from Begin until it is done or cancelled.
struct HttpTransfer {
    // Asked for.
    std::string url;
    size_t maxBytes = 0;            // a longer body ends the transfer as TooLarge
    double connectSeconds = 10;     // to open the connection
    double stallSeconds = 20;       // with no byte received
    double totalSeconds = 30;       // the whole transfer
    std::string* body = nullptr;    // where the body goes as it arrives

    // Told, while it runs and when it has ended.
    enum class End { Ok, TooLarge, TookTooLong, Failed };
    size_t expected = 0;            // Content-Length, 0 when not sent
    bool done = false;
    End end = End::Ok;
    std::string failure;            // with Failed: what went wrong, in the client's words
    int status = 0;                 // the HTTP status, 0 before the headers
    std::string statusLine;         // the last response's ("HTTP/1.1 404 Not Found"), redirects followed
};

// Made on whichever thread loads the module (WebRequest loads it on a thread of its own), then used
// from one thread at a time: the main thread, between frames. Poll never waits.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts `t`: only http and https, redirects followed (at most five).
    virtual void Begin(HttpTransfer& t) = 0;
    // Moves every running transfer on as far as it can without waiting; those that ended are done.
    virtual void Poll() = 0;
    // Stops a transfer that is not done; it is forgotten and never becomes done.
    virtual void Cancel(HttpTransfer& t) = 0;
};

// The module's entry point: a new client, owned by the caller.
using HttpClientEntry = HttpClient* (*)();
inline constexpr const char* kHttpClientEntry = "busyday_http_client";

// A client from the web module; nullptr with the reason in `why` when the module cannot be loaded.
// The module is looked for beside the program, then in the folder the build put it in. Any thread;
// the first call loads the module (libcurl's libraries take some milliseconds to load and bind).
std::unique_ptr<HttpClient> LoadHttpClient(std::string* why);
// Where the module is (empty: the places above). For clients loaded afterwards.
void SetWebModulePath(const std::string& path);

}  // namespace bd
