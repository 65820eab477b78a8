// feed_server: serves the publisher's feeds, their images and the privacy policy (content/feeds) over
// HTTP on the loopback interface, so that the game's default hosts have something real to talk to.
//
//   feed_server [--port 8765] [--dir content/feeds]
#include <httplib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

httplib::Server* running = nullptr;

void Stop(int) {
    if (running) running->stop();
}

}  // namespace

int main(int argc, char** argv) {
    int port = 8765;
    std::string dir = std::filesystem::exists("content/feeds") ? "content/feeds" : std::string(BUSYDAY_SOURCE_DIR) + "/content/feeds";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (a == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else {
            std::cerr << "usage: feed_server [--port N] [--dir FOLDER]\n";
            return 2;
        }
    }
    if (port <= 0 || port > 65535) {
        std::cerr << "feed_server: the port must be 1..65535\n";
        return 2;
    }
    httplib::Server server;
    // Only the files of the folder are served: the mount refuses paths that leave it.
    if (!server.set_mount_point("/", dir)) {
        std::cerr << "feed_server: cannot serve " << dir << " (not a folder)\n";
        return 1;
    }
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::cout << req.method << " " << req.path << " " << res.status << "\n" << std::flush;
    });
    running = &server;
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    std::cout << "serving " << dir << " on http://127.0.0.1:" << port << "\n" << std::flush;
    if (!server.listen("127.0.0.1", port)) {
        std::cerr << "feed_server: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    return 0;
}
