// Garbage on the driver's input, run in process against the driver fixture's scenes: whatever the
// bytes (not UTF-8, control characters, numbers that are not numbers), it answers and never aborts.
// Commands that run time are cut to a few frames so that one input stays short; the rest goes as it is.
#include <cstdint>
#include <sstream>
#include <string>

#include "app/Driver.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/World.h"

namespace {

// The first word of a line, as the driver reads it.
std::string Command(const std::string& line) {
    size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = line.find_first_of(" \t\r", a);
    return line.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return -1;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string script, line;
    while (std::getline(in, line)) {
        std::string c = Command(line);
        // Time-running commands take real frames (or real seconds): a few of them are enough.
        if (c == "frames" || c == "seconds") line = c + " 2";
        else if (c == "web" || c == "screenshot") continue;
        script += line + "\n";
    }
    static const std::shared_ptr<bd::JsonContent> content =
        bd::JsonContent::Open(std::string(BUSYDAY_TEST_FIXTURES) + "/driver");
    bd::World world;
    world.GetDevice().internetReachable = false;
    world.SetSceneSource(content);
    world.LoadSceneNow(0);
    std::ostringstream out;
    std::istringstream commands(script);
    bd::Driver(world, 1 / 60.0, out).Run(commands);
    return 0;
}
