/*
 * Runs Xvfb as a child process that the object owns. Start spawns it, waits for the display number
 * to come down a pipe, and only then builds the object from the pid and that number. Use must come
 * before the windows that should open there.
 */
#include "platform/backend/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace bd {

std::unique_ptr<VirtualDisplay> VirtualDisplay::Start(int width, int height, std::string* why) {
    // The server writes the display number it took to this pipe: no race with other test programs.
    int fds[2];
    if (pipe(fds) != 0) {
        *why = "cannot make a pipe";
        return nullptr;
    }
    std::string fd = std::to_string(fds[1]);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    // These pointers reach into the strings of args, which must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the write end closed, a server that dies early ends the pipe, and the loop
    // below stops without waiting out its timeout.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        *why = "the virtual display server (Xvfb) is not installed";
        return nullptr;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The 10 s limit applies to each byte, not to the whole number.
    while (poll(&p, 1, 10000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        *why = "the virtual display server did not start";
        return nullptr;
    }
    return std::unique_ptr<VirtualDisplay>(new VirtualDisplay(pid, ":" + number));
}

VirtualDisplay::~VirtualDisplay() {
    kill(pid_, SIGTERM);
    // Reaps the child, so that no zombie stays behind.
    waitpid(pid_, nullptr, 0);
}

void VirtualDisplay::Use() const { setenv("DISPLAY", name_.c_str(), 1); }

}  // namespace bd
