#pragma once
// Asynchronous HTTP GET of a text or an image. The transfer runs inside the world (polled once per
// frame, before the routines), never blocking a frame; a routine awaits it:
//
//   auto www = WebRequest::Get(url);
//   co_await www->Completion();
//   if (!www->Error().empty()) ...
//
// Only http and https addresses are fetched (redirects included); anything else ends at once with an
// error. Bodies are bounded (a text of a few hundred kilobytes, an image of a few megabytes); a larger
// one ends with an error. A server that stops sending ends with an error after the stall time, and
// one that drips its bytes after the total time. An image's size is read from its header first: one
// beyond the limits is refused and never decoded (a small file can hold a huge image). A
// response status of 400 or more is an error ("HTTP 404 Not Found"). An image body is decoded (PNG,
// JPEG, ...) into RGBA pixels; a body that is not an image ends with an error.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Routine.h"

namespace bd {

class RawImage;
class TransferLoop;
class World;

struct WebRequestLimits {
    size_t maxTextBytes = 512 * 1024;
    size_t maxImageBytes = 4 * 1024 * 1024;
    double connectSeconds = 10;   // to open the connection
    double stallSeconds = 20;     // with no byte received
    double totalSeconds = 30;     // the whole request, however the server paces its bytes
    int maxImageSide = 4096;      // an image wider or taller is refused before it is decoded
    size_t maxImageDecodedBytes = 64 * 1024 * 1024;   // as RGBA; likewise
};
// For requests started afterwards (process-wide; tests shorten the stall time).
void SetWebRequestLimits(const WebRequestLimits& limits);
WebRequestLimits GetWebRequestLimits();

// How many requests of the world are still running (the driver waits for them: downloads take real time).
int WebRequestsInFlight(World& world);

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Kind { Text, Image };

    // Starts a request in the current world (or `world`).
    static std::shared_ptr<WebRequest> Get(const std::string& url);
    static std::shared_ptr<WebRequest> GetImage(const std::string& url);
    static std::shared_ptr<WebRequest> Start(World& world, const std::string& url, Kind kind);

    const std::string& Url() const { return url_; }
    Kind GetKind() const { return kind_; }
    bool Done() const { return done_; }
    // Empty while running and after success; otherwise what went wrong, readable by a player.
    const std::string& Error() const { return error_; }
    bool Succeeded() const { return done_ && error_.empty(); }
    // 0..1 while downloading; exactly 1 only once the request has succeeded.
    float Progress() const;
    int Status() const { return status_; }              // the HTTP status, 0 before the headers
    const std::string& Text() const { return body_; }   // the body so far (text requests)

    // Image requests, after success.
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::shared_ptr<const std::vector<unsigned char>>& Pixels() const { return pixels_; }
    // Gives `image` what the download produced: its pixels, or none after a failure.
    void ApplyTo(RawImage& image) const;

    // Ends a running request with the error "aborted".
    void Abort();

    // co_await www->Completion(): resumes in the routine pass of the frame the request finished.
    WaitUntil Completion();

    // Used by the transfer loop.
    struct Transfer;
    WebRequest(std::string url, Kind kind);
    ~WebRequest();
    void Finish(std::string error);

private:
    friend struct Transfer;
    friend class TransferLoop;
    std::string url_;
    Kind kind_;
    bool done_ = false;
    std::string error_;
    int status_ = 0;
    std::string body_;
    size_t expected_ = 0;   // Content-Length, 0 when not sent
    int width_ = 0, height_ = 0;
    std::shared_ptr<const std::vector<unsigned char>> pixels_;
    Transfer* transfer_ = nullptr;   // while running; owned by the transfer loop
};

}  // namespace bd
